#include "FrameForm.h"
#include "ui_FrameForm.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCentre = -10000;
constexpr int kRepaintMs = 35;

quint64 packSize(const QSize& size) { return (quint64(quint32(size.width())) << 32) | quint32(size.height()); }
QSize unpackSize(quint64 packed) { return QSize(int(packed >> 32), int(packed & 0xffffffffu)); }

} // namespace

FrameForm::FrameForm(QWidget* parent)
    : LiveView(parent)
    , ui(new Ui::FrameForm)
{
    ui->setupUi(this);
    m_nTargetSize.store(packSize(size()));

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::setEditImageSIGNAL, this, &FrameForm::setEditImageSLOT);
    connect(hub, &MessagePassing::snapImageModeSIGNAL, this, &FrameForm::snapImageModeSLOT);

    m_pTimer = new QTimer(this);
    m_pTimer->stop();
    m_pTimer->setInterval(kRepaintMs);
    connect(m_pTimer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    m_pTimer->start();
}

FrameForm::~FrameForm()
{
    m_pTimer->stop();
    // Each camera stops its decoders before it dies; they must not find this
    // widget half destroyed.
    qDeleteAll(findChildren<BaseCamera*>(QString(), Qt::FindDirectChildrenOnly));
    delete ui;
}

void FrameForm::setCameraImage(const QImage& frame, bool rgbSwapped)
{
    if (frame.isNull())
        return;
    QImage converted;
    const QImage* source = &frame;
    if (frame.format() != QImage::Format_RGB888) {
        converted = frame.convertToFormat(QImage::Format_RGB888);
        source = &converted;
    }

    // Scaled into the back picture, then swapped in: a paint never waits for
    // the scaling, only for the swap.
    std::lock_guard<std::mutex> producer(m_mutexBack);
    const QSize target = unpackSize(m_nTargetSize.load());
    if (target.isEmpty())
        return;
    // Reallocated only when the widget's size changed; the scaler allocates
    // only when a size changed, so a stream allocates nothing per frame.
    if (m_imgBack.size() != target)
        m_imgBack = QImage(target, QImage::Format_RGB888);
    m_scaler.scale(source->constBits(), source->width(), source->height(), source->bytesPerLine(), m_imgBack.bits(),
                   target.width(), target.height(), m_imgBack.bytesPerLine(), rgbSwapped);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_imgFrame.swap(m_imgBack);
}

QImage FrameForm::frameCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_imgFrame.copy();
}

void FrameForm::setPendingSize(int width, int height) { m_pendingSize = QSize(width, height); }

void FrameForm::resizeEvent(QResizeEvent* event)
{
    m_nTargetSize.store(packSize(size()));
    QWidget::resizeEvent(event);
}

void FrameForm::paintEvent(QPaintEvent*)
{
    if (MessagePassing::instance()->isCameraMode()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pendingSize) {
            const QSize pending = *m_pendingSize;
            m_pendingSize.reset();
            resize(pending);
            painter.drawImage(QRect(QPoint(0, 0), pending), m_imgFrame);
        } else if (m_imgFrame.width() == width()) {
            painter.drawImage(0, 0, m_imgFrame);
        } else {
            painter.drawImage(rect(), m_imgFrame);
        }
        return;
    }

    if (!m_bEditLoaded)
        return;
    if (m_imgEditScaled.size() != size())
        m_imgEditScaled = m_imgEdit.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawImage(0, 0, m_imgEditScaled);
}

void FrameForm::setEditImageSLOT(QString path)
{
    QString why;
    m_imgEdit = path.isEmpty() ? QImage() : readPictureFile(path, QSize(), &why);
    m_bEditLoaded = !m_imgEdit.isNull();
    m_imgEditScaled = QImage();
    if (!m_bEditLoaded) {
        // Opened by the operator (a history tile, the open strip, a save that
        // reloads): they learn why nothing shows.
        if (!path.isEmpty())
            showReadFailedBox(this, path, why);
        return;
    }

    m_listZoom.clear();
    for (int i = 1; i <= 10; ++i)
        m_listZoom.append(float(i) / 10.0f);
    const QWidget* area = parentWidget() ? parentWidget() : this;
    const float rw = float(area->width()) / float(m_imgEdit.width());
    const float rh = float(area->height()) / float(m_imgEdit.height());
    const float fit = rh > rw ? rw : rh;
    m_listZoom.append(fit);
    std::sort(m_listZoom.begin(), m_listZoom.end());
    m_nFitIndex = m_listZoom.indexOf(fit);
    MessagePassing::instance()->emitSetEditImageOK();
}

float FrameForm::zoomEditImage(int index, QPoint anchor)
{
    if (index < 0 || index >= m_listZoom.size() || m_imgEdit.isNull())
        return 1.0f;
    const QWidget* area = parentWidget() ? parentWidget() : this;
    const float s = m_listZoom.at(index);
    const int w = int(float(m_imgEdit.width()) * s);
    const int h = int(float(m_imgEdit.height()) * s);
    const float fit = m_listZoom.value(m_nFitIndex, s);
    int x = 0;
    int y = 0;
    if ((anchor.x() == kCentre && anchor.y() == kCentre) || !(s > fit) || width() <= 0 || height() <= 0) {
        x = (area->width() - w) / 2;
        y = (area->height() - h) / 2;
    } else {
        const float ax = float(anchor.x());
        const float ay = float(anchor.y());
        x = int(float(pos().x()) - (float(w) * (ax / float(width())) - ax));
        y = int(float(pos().y()) - (float(h) * (ay / float(height())) - ay));
    }
    move(x, y);
    resize(w, h);
    return s;
}

void FrameForm::snapImageModeSLOT(QString path, QString suffix, int type)
{
    if (!m_bEditLoaded)
        return;
    // The still image under its own (or newly chosen) name, replaced only once
    // the new file is whole; any other type hands over a private temporary file,
    // which the relay removes once loaded.
    QString written;
    QTemporaryFile temp(QDir::temp().filePath(QStringLiteral("zeltora-XXXXXX.") + suffix));
    QString why;
    if (type == 5) {
        written = QStringLiteral("%1.%2").arg(path, suffix);
        if (!saveImageFile(m_imgEdit, written, suffix.toLatin1(), -1, &why)) {
            showSaveFailedBox(this, written, why);
            return;
        }
    } else {
        QImageWriter writer(&temp, suffix.toLatin1());
        if (!temp.open() || !writer.write(m_imgEdit) || !temp.flush()) {
            why = writer.error() != QImageWriter::UnknownError ? writer.errorString() : temp.errorString();
            showSaveFailedBox(this, QStringLiteral("%1.%2").arg(path, suffix), why);
            return;
        }
        written = temp.fileName();
        temp.close();
    }
    QString target = path;
    MessagePassing::instance()->postProcessSnapshot(target, type, written);
}
