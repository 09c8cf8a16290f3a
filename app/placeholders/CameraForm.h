#pragma once

#include <QWidget>

// Stand-in for the camera tool bar in the camera strip until the camera-panel
// subsystem provides it.
class CameraForm : public QWidget
{
    Q_OBJECT

public:
    explicit CameraForm(QWidget* parent = nullptr);
    void syncAEState() {}
};
