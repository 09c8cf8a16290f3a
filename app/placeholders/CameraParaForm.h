#pragma once

#include <QWidget>

// Stand-in for the camera parameter panel until the camera-panel subsystem
// provides it; its existence tells that a camera was opened.
class CameraParaForm : public QWidget
{
    Q_OBJECT

public:
    explicit CameraParaForm(QWidget* parent = nullptr);
    void syncOnce() {}
};
