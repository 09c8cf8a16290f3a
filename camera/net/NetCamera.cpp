/*
 * Drives a network camera through the SDK's WF_ calls. startCapture stores the camera number, sets
 * the size frames must have, registers frameCallback for that number when needed and starts the
 * live stream. On the SDK's thread, frameCallback checks the reported rate and hands each frame to
 * onFrame, which copies it into a pooled frame under a try-lock, feeds any recorder and passes the
 * frame to the LiveView parent. m_mutexFrame is shared by that frame path, frameImage, resolution
 * changes, recording and the destructor. Zoom levels are rebuilt from the view size on each start
 * and resolution change, and zoomTo and fitToScreen move and resize the LiveView inside its
 * parent.
 */
#include "NetCamera.h"
#include "DebugLog.h"

#include "EdgeSnap.h"
#include "ErrorBox.h"
#include "ImageFiles.h"
#include "LiveView.h"
#include "MessagePassing.h"
#include "NetSdk.h"
#include "ThreaSaveImgNet.h"
#include "VideoRecorder.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A point whose x and y both equal this value asks zoomTo to centre the picture rather than keep a
// point under the cursor.
constexpr int kCentre = -10000;
// At or below this rate the SDK's frames are not shown.
constexpr float kMinFps = 3.0f;

// A function-local static, so it exists whenever first used; it stays empty until
// setRecorderFactory is called.
NetCamera::RecorderFactory& recorderFactory()
{
    static NetCamera::RecorderFactory factory;
    return factory;
}

// Which camera object receives the frames of each camera number. A camera
// that another one has replaced under the same number stays paused and must
// not stop its successor's stream when it goes.
QHash<int, NetCamera*>& numberOwners()
{
    static QHash<int, NetCamera*> owners;
    return owners;
}

// Points into the QString's own UTF-16 buffer, so the result is valid only while that string lives
// unchanged.
const char16_t* utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

} // namespace

void NetCamera::setRecorderFactory(RecorderFactory factory) { recorderFactory() = std::move(factory); }

NetCamera::NetCamera(QObject* parent)
    : BaseCamera(parent)
    , m_pFrameForm(qobject_cast<LiveView*>(parent))
{
}

NetCamera::~NetCamera()
{
    // The stream first: once WF_LiveStop returns no callback runs into this object.
    if (numberOwners().value(m_nCameraNo) == this) {
        WF_LiveStop(m_nCameraNo);
        numberOwners().remove(m_nCameraNo);
    }
    // The recording is finished only after the stream has stopped, so no new frame can reach the
    // recorder while it is being ended.
    m_recorder.end(m_mutexFrame);
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    m_frame.reset();
}

void NetCamera::startCapture(int cameraNo)
{
    m_nCameraNo = cameraNo;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        // Read before replaceFrameImage, which sets m_sizeFrame; after that call the size would
        // never be empty and the callback would never be registered on the first start.
        first = m_sizeFrame.isEmpty();
    }
    replaceFrameImage();
    // A camera whose number went to another camera meanwhile takes it back.
    if (first || numberOwners().value(cameraNo) != this) {
        WF_SetFrameCallBack(cameraNo, frameCallback, this);
        numberOwners().insert(cameraNo, this);
    }
    // Sent before the stream starts, so it starts at the size replaceFrameImage has just set and
    // frames pass onFrame's length check.
    WF_SetResolution(cameraNo, m_nResolution);
    WF_LiveStart(cameraNo);
    initZoomList();
    // Only the first start announces the zoom index; a restart keeps the zoom the user has chosen.
    if (first)
        MessagePassing::instance()->emitInitImageScaleIndex(m_nZoomIndex);
}

void NetCamera::replaceFrameImage()
{
    // Declared before the lock, so it is destroyed after the lock is released and a frame of the
    // old size goes back outside the frame lock.
    LiveFrameRef stale;
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    m_sizeFrame = QSize(m_nWidth, m_nHeight);
    if (m_frame && QSize(m_frame->width(), m_frame->height()) != m_sizeFrame)
        stale = std::move(m_frame);
}

QString NetCamera::typeName() { return QStringLiteral("NetCamera"); }
bool NetCamera::isNetCamera() { return true; }

float NetCamera::getFps() { return frameRate(); }

float NetCamera::frameRate()
{
    float fps = 0.0f;
    // fps starts at 0, so if the SDK writes nothing the rate is 0, which frameCallback treats as
    // too slow.
    WF_GetCameraFrameRate(m_nCameraNo, &fps);
    return fps;
}

void NetCamera::setResolution(int index)
{
    // The unsigned cast also rejects negatives: -1 becomes a huge value above 2.
    if (unsigned(index) > 2u)
        return;
    m_nWidth = index == 2 ? 3840 : 1920;
    m_nHeight = index == 2 ? 2160 : 1080;
    m_nResolution = index;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        started = !m_sizeFrame.isEmpty();
    }
    // Before the first start the size is left to startCapture, whose first-start test needs
    // m_sizeFrame still empty.
    if (started)
        replaceFrameImage();
    initZoomList();
    // The SDK is told last; frames of the old size arriving meanwhile fail onFrame's length check
    // and are dropped.
    WF_SetResolution(m_nCameraNo, index);
}

QSize NetCamera::getFrameSize() { return QSize(1920, 1080); }

void NetCamera::initZoomList()
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    // Without a view or a usable size the previous list and index are kept.
    if (!view || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    m_listZoom.clear();
    for (int i = 1; i <= 10; ++i)
        m_listZoom.append(float(i) / 10.0f);
    const float sx = float(view->width()) / float(m_nWidth);
    const float sy = float(view->height()) / float(m_nHeight);
    // The fit level is the smaller ratio, so the whole frame fits the view; e.g. a 960 x 540 view
    // and a 1920 x 1080 frame give 0.5, the same as the 0.5 step, and indexOf then finds the first
    // of the two, index 4.
    const float fit = sy > sx ? sx : sy;
    m_listZoom.append(fit);
    std::sort(m_listZoom.begin(), m_listZoom.end());
    m_nZoomIndex = m_listZoom.indexOf(fit);
}

int NetCamera::getZoomIndex() { return m_nZoomIndex; }
void NetCamera::play() { WF_LiveStart(m_nCameraNo); }
void NetCamera::pause() { WF_LiveStop(m_nCameraNo); }
void NetCamera::doAWB() { WF_SetDoAWB(m_nCameraNo, 0, 1, 0, 0); }
void NetCamera::setAutoExposure(bool on) { WF_SetDoAE(m_nCameraNo, 0, on ? 1 : 0, 0, 0); }

float NetCamera::zoomTo(int index, QPoint point)
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    if (!view || index < 0 || index >= m_listZoom.size())
        return 1.0f;
    const float scale = m_listZoom.at(index);
    const int w = int(float(m_nWidth) * scale);
    const int h = int(float(m_nHeight) * scale);
    // Falls back to the chosen scale when the index is out of range, which makes scale <= fit true
    // and centres the picture.
    const float fit = m_listZoom.value(m_nZoomIndex, scale);
    int x = 0;
    int y = 0;
    // The picture is centred for the sentinel point, for any level no larger than the fit, and
    // when the form has no size, which also avoids dividing by zero below.
    if ((point.x() == kCentre && point.y() == kCentre) || scale <= fit || m_pFrameForm->width() <= 0
        || m_pFrameForm->height() <= 0) {
        x = (view->width() - w) / 2;
        y = (view->height() - h) / 2;
    } else {
        const float rx = float(point.x()) / float(m_pFrameForm->width());
        const float ry = float(point.y()) / float(m_pFrameForm->height());
        const QPoint pos = m_pFrameForm->pos();
        // Keeps the picture point under the cursor: a form 1000 wide at x 0, cursor at 500 (rx
        // 0.5), grown to 2000 wide, moves to x = 0 - (1000 - 500) = -500, putting form point 1000
        // back at view x 500.
        x = int(float(pos.x()) - (float(w) * rx - float(point.x())));
        y = int(float(pos.y()) - (float(h) * ry - float(point.y())));
    }
    m_pFrameForm->move(x, y);
    m_pFrameForm->resize(w, h);
    return scale;
}

void NetCamera::fitToScreen()
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!view || !screen || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    // Fits the frame to the primary screen's size, not the view's, then centres it in the view.
    const QRect geometry = screen->geometry();
    const float sx = float(geometry.width()) / float(m_nWidth);
    const float sy = float(geometry.height()) / float(m_nHeight);
    const float s = sy > sx ? sx : sy;
    const int w = int(float(m_nWidth) * s);
    const int h = int(float(m_nHeight) * s);
    m_pFrameForm->move((view->width() - w) / 2, (view->height() - h) / 2);
    m_pFrameForm->resize(w, h);
}

void NetCamera::snap(const QString& path, int type, bool autoName, bool, const QColor&, int, int)
{
    if (type == 2 || type == 5 || type == 8 || type == 9) {
        // The SDK writes into a private file of ours, never a guessed name
        // beside the user's pictures; the hub reads it back on this thread.
        QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("zeltora-net-XXXXXX.jpg")));
        QString why;
        if (!file.open()) {
            why = file.errorString();
        } else {
            // Closed before the SDK writes, so the SDK can open the file by name; the
            // QTemporaryFile still removes it when it goes out of scope.
            const QString written = file.fileName();
            file.close();
            const int result = WF_GetFrameToImage(m_nCameraNo, utf16(written), 1, 0, 0);
            // A copy, so path stays as given for the failure message below.
            QString target = path;
            if (MessagePassing::instance()->postProcessSnapshot(target, type, written))
                return;
            // The SDK gives a number, not a reason: a full disk is the likely one.
            why = writeFailureReason(written);
            if (why.isEmpty())
                why = QStringLiteral("The camera wrote no picture (%1).").arg(result);
        }
        // The failure names path with .jpg added, not the temporary file.
        const QString shown = path + QStringLiteral(".jpg");
        qWarning() << "[NetCamera] cannot make" << shown << why;
        // An export's private picture: the export names its own file.
        if (type == 2)
            MessagePassing::instance()->emitExportImageFailed(shown, why);
        else
            showSaveFailedBox(nullptr, shown, why);
        return;
    }
    // Type 1 is taken on the camera, every other type grabbed from the stream; both then go to a
    // ThreaSaveImgNet started on the same path.
    if (type == 1)
        WF_GetFrameFromCamera(m_nCameraNo, utf16(path));
    else
        WF_GetFrameToImage(m_nCameraNo, utf16(path), 1, 0, 0);
    auto* writer = new ThreaSaveImgNet;
    writer->startSave(path, type, autoName);
}

void NetCamera::setMirr(int on) { WF_SetHFlip(m_nCameraNo, on); }
void NetCamera::setFilp(int on) { WF_SetVFlip(m_nCameraNo, on); }
void NetCamera::setExposureType(int type) { WF_SetBWMode(m_nCameraNo, type); }

QList<int> NetCamera::getParamList(int key) { return m_mapParams.value(key); }

void NetCamera::setCurrentValue(int key, int value)
{
    auto it = m_mapParams.find(key);
    if (it == m_mapParams.end())
        return;
    // Sliders {minimum, maximum, value}, switches {available, state}.
    const int at = key <= 9 ? 2 : 1;
    if (it->size() > at)
        (*it)[at] = value;
}

void NetCamera::readAllParams()
{
    // The green gain comes from its own call; on a non-zero result key 4 keeps its value and the
    // result is only logged.
    int green = 2;
    const int result = WF_GetParam(m_nCameraNo, &green);
    if (result == 0)
        setCurrentValue(4, green);
    else
        qCDebug(lcZeltora) << "[NetCamera] WF_GetParam:" << result << green;

    // Pairs are {record field, key}: field 8 fills key 1, field 11 key 14.
    static const RecordField kLayout[] = {{0, 0}, {8, 1}, {1, 2}, {2, 3}, {3, 5}, {7, 6}, {4, 7},
                                          {6, 8}, {5, 9}, {9, 10}, {10, 11}, {12, 12}, {11, 14}};
    readRecord(std::begin(kLayout), std::end(kLayout));
    // Key 13's state is always reset to 0 here, whatever the camera reports.
    setCurrentValue(13, 0);
    // Announced only after every value has been stored.
    MessagePassing::instance()->emitInitImgEffect();
}

void NetCamera::readRecord(const RecordField* begin, const RecordField* end)
{
    // Zeroed first, so any field the SDK leaves unwritten reads as 0.
    WF_AllParam record{};
    WF_GetAllParam(m_nCameraNo, &record);
    for (const RecordField* f = begin; f != end; ++f)
        setCurrentValue(f->key, record.nValue[f->field]);
}

void NetCamera::setParam(int key, int value)
{
    switch (key) {
    case 1:
        WF_SetBestAe(m_nCameraNo, value);
        break;
    case 2:
        WF_SetGain_A(m_nCameraNo, value);
        break;
    case 3:
        WF_SetGainR(m_nCameraNo, value);
        break;
    case 4:
        WF_SetGainG(m_nCameraNo, value);
        break;
    case 5:
        WF_SetGainB(m_nCameraNo, value);
        break;
    case 6:
        WF_SetSaturation(m_nCameraNo, value);
        break;
    case 7:
        WF_SetContrast(m_nCameraNo, value);
        break;
    case 8:
        WF_SetSharpness(m_nCameraNo, value);
        break;
    case 9:
        WF_SetHDR(m_nCameraNo, value);
        break;
    // Key 0 and the switch keys 10 to 14 are not sent from here.
    default:
        // Exposure goes through the model's exposureToText.
        break;
    }
}

bool NetCamera::startReceiveFile(QString folder)
{
    if (WF_ReceiveFile(m_nCameraNo, 1, utf16(folder)) == 0)
        return true;
    // On failure receiving is switched off again with the same folder before reporting false.
    WF_ReceiveFile(m_nCameraNo, 0, utf16(folder));
    return false;
}

void NetCamera::stopReceiveFile() { WF_ReceiveFile(m_nCameraNo, 0, nullptr); }

bool NetCamera::startRecord(QString path)
{
    return m_recorder.start(m_mutexFrame, recorderFactory(), path, QSize(m_nWidth, m_nHeight), "[NetCamera]");
}

QString NetCamera::recordRefusal() { return m_recorder.refusal(); }

BaseCamera::RecordRefusal NetCamera::recordRefusalKind() { return m_recorder.refusalKind(); }

void NetCamera::stopRecord() { m_recorder.stop(m_mutexFrame); }

bool NetCamera::resetEffect() { return true; }

void NetCamera::findEdgePoint(int& x, int& y)
{
    // The picture as displayed; the overlay lies above it, not in it.
    if (m_pFrameForm)
        snapToEdge(m_pFrameForm->grabShown(), x, y);
}

void NetCamera::onFrame(const unsigned char* frame, int length)
{
    if (!frame)
        return;
    LiveFrameRef shown;
    LiveFrameRef older;
    {
        // Only tried: while the GUI thread holds the lock this frame is dropped instead of
        // blocking the SDK's thread.
        std::unique_lock<std::mutex> lock(m_mutexFrame, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        const int w = m_sizeFrame.width();
        const int h = m_sizeFrame.height();
        // A frame of another size (sent before a resolution change took hold)
        // is never read past its end nor shown distorted.
        if (w <= 0 || h <= 0 || qint64(length) != qint64(w) * h * 3)
            return;
        // The SDK's buffer is valid during the call only: copied once, into a
        // frame the picture area then shares.
        LiveFrameRef next = m_pFrames->take();
        // The pool's frames may all be in use; the frame is then dropped.
        if (!next)
            return;
        QImage& image = next->packed(w, h, true, LiveFrame::nextNumber());
        if (image.isNull())
            return;
        const std::size_t row = std::size_t(w) * 3;
        // QImage rows are padded to 4 bytes; when w * 3 already is a multiple of 4 (1920 * 3 =
        // 5760) one copy suffices, otherwise each row is copied to its padded line.
        if (std::size_t(image.bytesPerLine()) == row) {
            std::memcpy(image.bits(), frame, row * std::size_t(h));
        } else {
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), frame + row * std::size_t(y), row);
        }
        if (m_recorder.get())
            feedRecorder(next, image);
        // The one before goes once the lock is let go.
        older = std::move(m_frame);
        m_frame = std::move(next);
        shown = m_frame;
    }
    // Handed over after the lock is released, so the picture area never waits on the frame lock.
    if (m_pFrameForm)
        m_pFrameForm->takeFrame(std::move(shown));
    m_nFramesShown.fetch_add(1, std::memory_order_relaxed);
}

void NetCamera::feedRecorder(const LiveFrameRef& shared, const QImage& frame)
{
    // The recorder keeps the shared frame, or else copies the picture as it
    // came, blue first.
    if (!m_recorder.get()->setLiveFrame(shared))
        m_recorder.get()->setFrameImage(frame);
    m_recorder.frameGiven();
}

QImage NetCamera::frameImage()
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    if (m_sizeFrame.isEmpty())
        return QImage();
    // copy() gives the caller its own pixels, independent of the pooled frame.
    if (m_frame && m_frame->image())
        return m_frame->image()->copy();
    QImage black(m_sizeFrame, QImage::Format_RGB888);
    black.fill(Qt::black);
    return black;
}

bool NetCamera::hasRecorder()
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    return m_recorder.get() != nullptr;
}

void frameCallback(const unsigned char* frame, int length, void* context, int)
{
    auto* camera = static_cast<NetCamera*>(context);
    // Not the virtual getFps: a model may be half destroyed while its last
    // frame comes in.
    if (!camera || !(camera->frameRate() > kMinFps))
        return;
    camera->onFrame(frame, length);
}

void releaseNetCameraSdk() { WF_UnInitRes(); }

#include "moc_NetCamera.cpp"
