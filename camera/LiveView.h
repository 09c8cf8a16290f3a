#pragma once

#include "LiveFrame.h"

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

    // Any thread, without the camera's frame lock held: the newest frame to
    // show, shared rather than copied. The area makes its picture from it off
    // the GUI thread when it is about to repaint, so frames that arrive
    // between two repaints cost nothing; an older frame than the one held is
    // ignored.
    virtual void takeFrame(LiveFrameRef frame) = 0;
    // A one-shot size for the next camera-mode paint; a newer request replaces it.
    virtual void setPendingSize(int width, int height) = 0;
    // GUI thread: the picture as shown now, for the edge snap.
    virtual QImage grabShown() { return grab().toImage(); }
};
