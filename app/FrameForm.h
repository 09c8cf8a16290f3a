#pragma once

#include "LivePicture.h"
#include "LiveView.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

class QTimer;

namespace Ui {
class FrameForm;
}

// The picture area: shows the live camera picture in camera mode, the still
// picture being edited otherwise. Frames arrive on any thread and are only
// kept; its LivePicture makes the picture of the newest one off the GUI
// thread, at this widget's size and for its visible part only, and the 35 ms
// tick swaps it in and repaints. Cameras are its QObject children.
class FrameForm : public LiveView
{
    Q_OBJECT

public:
    explicit FrameForm(QWidget* parent = nullptr);
    // Deletes the cameras first: their decoders hand frames to this widget.
    ~FrameForm() override;

    void takeFrame(LiveFrameRef frame) override;
    // Any thread: shows a copy of a packed 24-bit picture (blue first when
    // rgbSwapped). The caller keeps the picture unchanged until this returns.
    void setCameraImage(const QImage& frame, bool rgbSwapped);
    // Shows the edit image at the factor at index of the zoom list; (-10000,
    // -10000) centres it. Returns the factor.
    float zoomEditImage(int index, QPoint anchor);
    int fitScaleIndex() const { return m_nFitIndex; }
    bool isEditImageLoaded() const { return m_bEditLoaded; }
    QSize editImageSize() const { return m_imgEdit.size(); }
    QList<float> zoomList() const { return m_listZoom; }
    // A one-shot size for the next camera-mode paint; a newer request replaces it.
    void setPendingSize(int width, int height) override;
    // The picture the next camera-mode paint shows (RGB888, the visible part),
    // once the newest frame has been made at the current size. Inspection
    // and tests: it waits for the picture maker.
    QImage frameCopy();
    // Pictures made from frames so far.
    int picturesMade() const { return m_live.picturesMade(); }

public slots:
    void setEditImageSLOT(QString path);
    void snapImageModeSLOT(QString path, QString suffix, int type);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tell the picture maker the size and visible part (it must not read the geometry).
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The repaint tick: the newest picture in, then a repaint.
    void tick();
    // The widget's size and its part inside every ancestor, to the picture maker.
    void updateLiveGeometry();
    // Whether camera-mode paints cover every visible pixel with the picture,
    // so that nothing beneath needs painting first.
    bool pictureCoversView() const;

    Ui::FrameForm* ui = nullptr;
    LivePicture m_live;
    // What camera-mode paints draw; GUI thread only.
    LivePicture::Shown m_shown;
    // The part of the widget inside every ancestor, as last told to m_live.
    QRect m_rectVisible;
    QList<float> m_listZoom;
    int m_nFitIndex = 0;
    QImage m_imgEdit;
    bool m_bEditLoaded = false;
    QTimer* m_pTimer = nullptr;
    std::optional<QSize> m_pendingSize;
    // The edit image scaled to the widget, redone only when the size changes.
    QImage m_imgEditScaled;
};
