#pragma once

#include <QImage>
#include <QWidget>

// What a camera and the composition pages need of the picture area they show
// the live picture in. The picture area implements it above the camera
// library, so cameras never depend on the window.
class LiveView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Any thread: takes the newest frame to show. The caller keeps the frame
    // unchanged until this returns.
    virtual void setCameraImage(const QImage& frame, bool rgbSwapped) = 0;
    // A one-shot size for the next camera-mode paint; a newer request replaces it.
    virtual void setPendingSize(int width, int height) = 0;
    // GUI thread: the picture as shown now, for the edge snap.
    virtual QImage grabShown() { return grab().toImage(); }
};
