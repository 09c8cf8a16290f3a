#pragma once

#include "LiveView.h"
#include "PictureScaler.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <atomic>
#include <mutex>
#include <optional>

class QTimer;

namespace Ui {
class FrameForm;
}

// The picture area: shows the live camera picture in camera mode, the still
// picture being edited otherwise. Frames arrive on any thread and are scaled
// there; a 35 ms tick repaints the newest one. Cameras are its QObject children.
class FrameForm : public LiveView
{
    Q_OBJECT

public:
    explicit FrameForm(QWidget* parent = nullptr);
    // Deletes the cameras first: their decoders hand frames to this widget.
    ~FrameForm() override;

    // Any thread: keeps a copy of the frame scaled to the widget's size. The
    // caller keeps the frame unchanged until this returns.
    void setCameraImage(const QImage& frame, bool rgbSwapped) override;
    // Shows the edit image at the factor at index of the zoom list; (-10000,
    // -10000) centres it. Returns the factor.
    float zoomEditImage(int index, QPoint anchor);
    int fitScaleIndex() const { return m_nFitIndex; }
    bool isEditImageLoaded() const { return m_bEditLoaded; }
    QSize editImageSize() const { return m_imgEdit.size(); }
    QList<float> zoomList() const { return m_listZoom; }
    // A one-shot size for the next camera-mode paint; a newer request replaces it.
    void setPendingSize(int width, int height) override;
    // A copy of the picture the next camera-mode paint shows.
    QImage frameCopy() const;

public slots:
    void setEditImageSLOT(QString path);
    void snapImageModeSLOT(QString path, QString suffix, int type);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keeps the size that frame threads scale to (they must not read the geometry).
    void resizeEvent(QResizeEvent* event) override;

private:
    Ui::FrameForm* ui = nullptr;
    QImage m_imgFrame;
    mutable std::mutex m_mutex;
    // The next frame is scaled here by its producer, then swapped with m_imgFrame.
    QImage m_imgBack;
    PictureScaler m_scaler;
    std::mutex m_mutexBack;
    QList<float> m_listZoom;
    int m_nFitIndex = 0;
    QImage m_imgEdit;
    bool m_bEditLoaded = false;
    QTimer* m_pTimer = nullptr;
    std::optional<QSize> m_pendingSize;
    // Width and height as one value, so a frame never sees half a resize.
    std::atomic<quint64> m_nTargetSize{0};
    // The edit image scaled to the widget, redone only when the size changes.
    QImage m_imgEditScaled;
};
