/*
 * Turns one copied RGB frame into a snapshot result on a worker thread. setSaveInfo() records the
 * request, startWithFrame() copies the pixels and starts run(), and run() chooses by type: write
 * the file through writeFinal(), hand a temporary JPEG to the hub, or pass a copy to the hub's
 * composition signals. stamp(), stampRect() and outputSize() shape the saved picture, and
 * snapFailed() reports failed hand-overs. Once run() returns, the finished signal deletes the
 * object, so each instance serves one request, and setSaveInfo() must be called before
 * startWithFrame().
 */
#include "ThreaSaveImg.h"

#include "ErrorBox.h"
#include "ImageConvert.h"
#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryFile>

#include <cstring>

ThreaSaveImg::ThreaSaveImg(QObject* parent)
    : QThread(parent)
{
    // Made on a decoder thread that has no event loop: live on the GUI thread
    // so the self-deletion after the run is really carried out.
    if (!parent && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    // Each instance deletes itself through the event loop of the thread it lives on, once run()
    // has returned.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ThreaSaveImg::~ThreaSaveImg()
{
    // Blocks until run() has returned, so the image is never freed while it is still being saved.
    wait();
}

void ThreaSaveImg::setSaveInfo(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour,
                               int timePos, int imgSize, const QString& cameraType)
{
    MessagePassing* hub = MessagePassing::instance();
    m_strPath = path;
    m_nType = type;
    m_bAutoName = autoName;
    m_bTimeSign = timeSign;
    m_colorTime = colour;
    m_nTimePos = timePos;
    m_nImgSize = imgSize;
    m_strCameraType = cameraType;
    // The image type is read here, on the caller's thread, so a later change in the hub does not
    // alter this request's suffix or encoder.
    m_strImgType = hub->m_strImgType;
}

void ThreaSaveImg::startWithFrame(const uchar* rgb888, int width, int height)
{
    // A missing or empty frame never starts the thread, so finished never fires; the deletion is
    // therefore scheduled here instead.
    if (!rgb888 || width <= 0 || height <= 0) {
        quit();
        deleteLater();
        return;
    }
    // An image of the same size is reused; any other size gets a new RGB888 buffer.
    if (!m_pImage || m_pImage->size() != QSize(width, height))
        m_pImage = std::make_unique<QImage>(width, height, QImage::Format_RGB888);
    // Row by row: QImage pads rows to 4 bytes, the frame does not.
    const int rowBytes = width * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(m_pImage->scanLine(y), rgb888 + std::size_t(y) * rowBytes, std::size_t(rowBytes));
    start();
}

QRect ThreaSaveImg::stampRect(const QSize& frame, const QSize& text, int timePos)
{
    const int w = text.width();
    const int h = text.height();
    // Places the stamp 10 pixels in from a corner: 0 is top-left, 1 bottom-left, 2 top-right, and
    // any other value bottom-right. For a 1920 x 1080 frame and text of 300 x 40, position 3 gives
    // (1610, 1030).
    switch (timePos) {
    case 0:
        return QRect(10, 10, w, h);
    case 1:
        return QRect(10, frame.height() - h - 10, w, h);
    case 2:
        return QRect(frame.width() - w - 10, 10, w, h);
    default:
        return QRect(frame.width() - w - 10, frame.height() - h - 10, w, h);
    }
}

QSize ThreaSaveImg::outputSize(const QString& cameraType, const QSize& frame, int imgSize)
{
    // Only these three camera types are resized; any other type keeps the frame size. imgSize 0
    // asks for 1920 x 1080, 1 for 3840 x 2160 and any other value for 7680 x 4320. For example, a
    // Q73 frame of 3840 x 2160 with imgSize 0 becomes 1920 x 1080.
    if (cameraType != QLatin1String("UVCCamera_Q71") && cameraType != QLatin1String("UVCCamera_Q73")
        && cameraType != QLatin1String("UVCCamera_Q75"))
        return frame;
    if (imgSize == 0)
        return frame.width() == 1920 ? frame : QSize(1920, 1080);
    if (imgSize == 1)
        return frame.width() == 3840 ? frame : QSize(3840, 2160);
    return QSize(7680, 4320);
}

void ThreaSaveImg::applyStitchGain(QImage& frame, const cv::Mat& gain)
{
    // A mismatch in format, gain type or size leaves the frame unchanged.
    if (frame.format() != QImage::Format_RGB888 || gain.empty() || gain.type() != CV_32FC1
        || gain.cols != frame.width() || gain.rows != frame.height())
        return;
    for (int y = 0; y < frame.height(); ++y) {
        uchar* px = frame.scanLine(y);
        const float* g = gain.ptr<float>(y);
        for (int x = 0; x < frame.width(); ++x) {
            for (int c = 0; c < 3; ++c, ++px) {
                const float v = *px;
                // Each channel is scaled by 1 + gain: a gain of 0.5 turns 100 into 150, and turns
                // 200 into 300, which is clamped to 255.
                const float out = g[x] * v + v;
                *px = out > 255.0f ? 255 : uchar(out);
            }
        }
    }
}

void ThreaSaveImg::stamp(QImage& image) const
{
    const QString text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    QFont font(QStringLiteral("FZLanTingHeiS-R-GB"));
    font.setPixelSize(30);
    const QFontMetrics metrics(font);
    // The box takes its size from the text's advance and line height at 30 pixels, so it holds the
    // drawn string.
    const QRect box = stampRect(image.size(), QSize(metrics.horizontalAdvance(text), metrics.height()), m_nTimePos);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(m_colorTime);
    painter.drawText(box, text, QTextOption());
}

void ThreaSaveImg::writeFinal(QImage& image)
{
    MessagePassing* hub = MessagePassing::instance();
    // The stamp is drawn before resizing, so it scales with the picture.
    if (m_bTimeSign)
        stamp(image);
    const QSize size = outputSize(m_strCameraType, image.size(), m_nImgSize);
    if (size != image.size())
        image = smoothScaledImage(image, size);
    image.setDotsPerMeterX(12401);
    image.setDotsPerMeterY(12401);
    const QString path = m_strPath + QLatin1Char('.') + m_strImgType;

    // Type 10 and auto-named requests are written here. The others go to the hub's file-dialog
    // step with a detached copy.
    const bool direct = m_nType == 10 || m_bAutoName;
    if (direct) {
        QString why;
        if (saveImageFile(image, path, m_strImgType.toUtf8(), 100, &why)) {
            hub->addImageHistory(path, image);
        } else {
            // The box belongs on the GUI thread; nothing is recorded.
            qWarning() << "[Snapshot] cannot save" << path << why;
            postSaveFailedBox(path, why);
        }
    } else {
        hub->emitSaveImageByFileDialog(image.copy(), path, false);
    }
    // Every type except 10 asks the hub to remove the camera icon, whether or not the save
    // succeeded.
    if (m_nType != 10)
        hub->emitRemoveIconCamera();
}

void ThreaSaveImg::snapFailed(const QString& reason)
{
    MessagePassing* hub = MessagePassing::instance();
    const QString file = m_strPath + QLatin1Char('.') + (m_nType == 2 ? QStringLiteral("jpg") : m_strImgType);
    qWarning() << "[Snapshot] cannot make" << file << reason;
    if (m_nType == 2) {
        hub->emitExportImageFailed(file, reason);
        return;
    }
    postSaveFailedBox(file, reason);
}

void ThreaSaveImg::run()
{
    MessagePassing* hub = MessagePassing::instance();
    // Without a frame copied by startWithFrame() there is nothing to do.
    if (!m_pImage)
        return;
    QImage& frame = *m_pImage;
    switch (m_nType) {
    case 0:
    case 1:
    case 10:
        writeFinal(frame);
        break;
    case 2:
    case 8:
    case 9: {
        // A private hand-over file, never a guessed name beside the user's
        // pictures. Encoded first: an encoder whose file fills up gives no reason.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zeltora_snap_XXXXXX.jpg"));
        QString why;
        const QByteArray bytes = encodePicture(frame, "jpg", 100, &why);
        if (bytes.isEmpty() || !file.open() || !writeWhole(file, bytes, &why)) {
            // When neither the encoder nor the writer gave a reason, the temporary file's error
            // string stands in.
            if (why.isEmpty())
                why = file.errorString();
            snapFailed(why);
            break;
        }
        // The file stays on disk after this QTemporaryFile goes out of scope, so the hub can read
        // it. It is removed below only if the hub refuses it.
        file.setAutoRemove(false);
        const QString written = file.fileName();
        file.close();
        QString path = m_strPath;
        if (!hub->postProcessSnapshot(path, m_nType, written)) {
            QFile::remove(written);
            snapFailed(QStringLiteral("The picture cannot be read back."));
        }
        break;
    }
    case 3:
        // Taken under the hub's lock, shared and never changed in place.
        applyStitchGain(frame, hub->yinYingFor(frame.size()));
        // Each signal gets a copy, so receivers never share pixels with the buffer that is freed
        // along with this object.
        hub->emitPinJieImage(frame.copy());
        break;
    case 4:
        hub->emitPinJieYinYingImage(frame.copy());
        break;
    case 6:
        hub->emitJingShenImage(frame.copy());
        break;
    default: // 5, 7: nothing to do
        break;
    }
}

#include "moc_ThreaSaveImg.cpp"
