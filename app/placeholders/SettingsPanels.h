#pragma once

#include "PlaceholderPanel.h"

// Stand-ins for the capture, recording, time-lapse, receive and other
// settings panels.
class CameraSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit CameraSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("CameraSet"), 300, parent)
    {
    }
    void updateForCamera() {}
};

class ImageReceiveForm : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit ImageReceiveForm(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("ImageReceiveForm"), 100, parent)
    {
    }
};

class CameraTimeSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit CameraTimeSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("CameraTimeSet"), 150, parent)
    {
    }
};

class VideoSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit VideoSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("VideoSet"), 200, parent)
    {
    }
};

// Answers the hub's request to leave the stitching resolution at once: the
// camera here never changes resolution for stitching.
class OtherSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit OtherSet(QWidget* parent = nullptr);
    void goIn() {}
};
