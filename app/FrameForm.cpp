#include "FrameForm.h"
#include "ui_FrameForm.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "ImageConvert.h"
#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCentre = -10000;
constexpr int kRepaintMs = 35;
// frameCopy's wait for the picture maker; generous for the sanitizer builds.
constexpr int kMadeWaitMs = 10000;

} // namespace

FrameForm::FrameForm(QWidget* parent)
    : LiveView(parent)
    , ui(new Ui::FrameForm)
{
    ui->setupUi(this);
    updateLiveGeometry();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::setEditImageSIGNAL, this, &FrameForm::setEditImageSLOT);
    connect(hub, &MessagePassing::snapImageModeSIGNAL, this, &FrameForm::snapImageModeSLOT);

    m_pTimer = new QTimer(this);
    m_pTimer->stop();
    m_pTimer->setInterval(kRepaintMs);
    connect(m_pTimer, &QTimer::timeout, this, &FrameForm::tick);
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

void FrameForm::takeFrame(LiveFrameRef frame) { m_live.takeFrame(std::move(frame)); }

void FrameForm::setCameraImage(const QImage& frame, bool rgbSwapped) { m_live.takeImage(frame, rgbSwapped); }

QImage FrameForm::frameCopy()
{
    updateLiveGeometry();
    m_live.waitUntilMade(kMadeWaitMs);
    m_live.takeShown(m_shown);
    return convertedImage(m_shown.image, QImage::Format_RGB888);
}

void FrameForm::setPendingSize(int width, int height)
{
    m_pendingSize = QSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FrameForm::resizeEvent(QResizeEvent* event)
{
    // Until the picture of the new geometry comes, what lies beneath shows
    // where the old one does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    updateLiveGeometry();
    QWidget::resizeEvent(event);
}

void FrameForm::moveEvent(QMoveEvent* event)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    updateLiveGeometry();
    QWidget::moveEvent(event);
}

void FrameForm::updateLiveGeometry()
{
    // Zoomed in, the picture is larger than the view it lies in: only the part
    // inside every ancestor can be seen, and only that part is made.
    QRect visible = rect();
    QPoint offset(0, 0);
    for (const QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        visible &= QRect(-offset, w->parentWidget()->size());
    }
    m_rectVisible = visible;
    m_live.setGeometry(size(), visible);
}

bool FrameForm::pictureCoversView() const
{
    return MessagePassing::instance()->isCameraMode() && !m_pendingSize && !m_shown.image.isNull()
           && m_shown.picture == size() && m_shown.placed.contains(m_rectVisible);
}

void FrameForm::tick()
{
    if (MessagePassing::instance()->isCameraMode()) {
        // An ancestor may have been resized or the picture moved in it.
        updateLiveGeometry();
        m_live.takeShown(m_shown);
    }
    // Nothing beneath is painted where the picture covers it all.
    setAttribute(Qt::WA_OpaquePaintEvent, pictureCoversView());
    update();
}

void FrameForm::paintEvent(QPaintEvent*)
{
    if (MessagePassing::instance()->isCameraMode()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QRect target = rect();
        if (m_pendingSize) {
            target = QRect(QPoint(0, 0), *m_pendingSize);
            m_pendingSize.reset();
            resize(target.size());
        }
        if (m_shown.image.isNull())
            return;
        if (m_shown.picture == target.size()) {
            // The picture was made for this size: drawn as it is.
            painter.drawImage(m_shown.placed.topLeft(), m_shown.image);
        } else {
            // Made for the size before a resize, until the picture of the new
            // size comes with the next tick: stretched, without filtering.
            const double sx = double(target.width()) / double(std::max(1, m_shown.picture.width()));
            const double sy = double(target.height()) / double(std::max(1, m_shown.picture.height()));
            const QRectF placed(m_shown.placed.x() * sx, m_shown.placed.y() * sy, m_shown.placed.width() * sx,
                                m_shown.placed.height() * sy);
            painter.drawImage(placed, m_shown.image);
        }
        return;
    }

    if (!m_bEditLoaded) {
        // Left from camera mode for this one paint: nothing may stay unpainted.
        if (testAttribute(Qt::WA_OpaquePaintEvent)) {
            QPainter(this).fillRect(rect(), palette().window());
            setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
        return;
    }
    if (m_imgEditScaled.size() != size())
        m_imgEditScaled = smoothScaledImage(m_imgEdit, size());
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
        // Encoded first: an encoder whose file fills up midway gives no reason.
        const auto writeTemp = [&] {
            const QByteArray bytes = encodePicture(m_imgEdit, suffix.toLatin1(), -1, &why);
            if (bytes.isEmpty())
                return false;
            if (!temp.open()) {
                why = temp.errorString();
                return false;
            }
            return writeWhole(temp, bytes, &why);
        };
        if (!writeTemp()) {
            const QString file = QStringLiteral("%1.%2").arg(path, suffix);
            // An export's private picture: the export names its own file.
            if (type == 2)
                MessagePassing::instance()->emitExportImageFailed(file, why);
            else
                showSaveFailedBox(this, file, why);
            return;
        }
        written = temp.fileName();
        temp.close();
    }
    QString target = path;
    MessagePassing::instance()->postProcessSnapshot(target, type, written);
}

#include "moc_FrameForm.cpp"
