/*
 * Opens a capture device through a replaceable factory, forwards settings to it, and takes decoded
 * frames from decoder threads in onFrame. Under m_mutexFrame, onFrame counts frames for the fps
 * figure and hands each frame to the fusion sink, the recorder and at most one pending snapshot.
 * It also keeps the newest frame per width in m_mapImage for the view. While paused, snapshots
 * come from that cached picture, whose RGB is made lazily by makeRgb. The capture factory,
 * snapshot writer and recorder factory are process-wide hooks that tests replace. Destruction runs
 * in a fixed order: decoder first, then recorder, then device.
 */
#include "UVCCamera.h"
#include "DebugLog.h"

#include "EdgeSnap.h"
#include "ThreaSaveImg.h"

#include "CaptureDevices.h"
#include "DecodeBuffers.h"
#include "DecodedFrame.h"
#include "LiveView.h"
#include "FusionSink.h"
#include "MessagePassing.h"
#include "ThreaFFmpeg.h"
#include "ThreaSaveImg.h"
#include "VideoRecorder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Process-wide and empty until setCaptureFactory fills it; while it is empty, openDevice falls
// back to createCaptureDevice.
UVCCamera::CaptureFactory& captureFactory()
{
    static UVCCamera::CaptureFactory factory;
    return factory;
}

using SharedSnapshotWriter = std::shared_ptr<const UVCCamera::SnapshotWriter>;

// Replaced on the GUI thread (tests put their own writer in) while decoder
// threads serve snapshots: both go through this lock, and a call keeps the
// writer it took alive until it returns.
std::mutex& snapshotWriterMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A function-local static, so the default writer is built on first use, before any
// setSnapshotWriter swap can replace it; only touched under snapshotWriterMutex.
SharedSnapshotWriter& snapshotWriterSlot()
{
    // One self-deleting writer thread per snapshot; the frame is copied before
    // the handler returns.
    static SharedSnapshotWriter writer = std::make_shared<const UVCCamera::SnapshotWriter>(
        [](const SnapRequest& r, const uchar* rgb888, int width, int height) {
            auto* thread = new ThreaSaveImg;
            thread->setSaveInfo(r.path, r.type, r.autoName, r.timeSign, r.colour, r.timePos, r.imgSize, r.typeName);
            thread->startWithFrame(rgb888, width, height);
        });
    return writer;
}

// Hands back a copy of the shared pointer taken under the lock, so the caller keeps that writer
// alive even if it is replaced meanwhile; null when an empty writer was set.
SharedSnapshotWriter snapshotWriter()
{
    std::lock_guard<std::mutex> lock(snapshotWriterMutex());
    return snapshotWriterSlot();
}

// Process-wide; m_recorder.start receives it on every startRecord.
UVCCamera::RecorderFactory& recorderFactory()
{
    static UVCCamera::RecorderFactory factory;
    return factory;
}

// Stands in for a device when no backend could be created: never opens,
// answers 0, ignores every setting.
class ClosedCaptureDevice : public CaptureDevice
{
public:
    bool open(int) override { return false; }
    bool isOpened() const override { return false; }
    bool set(int, double) override { return false; }
    double get(int) override { return 0.0; }
    // The length is zeroed so a caller reading it after the failed read sees no data.
    bool readRawFrame(std::uint8_t*, std::size_t, int& length) override
    {
        length = 0;
        return false;
    }
    void release() override {}
};

// A point of (-10000, -10000) stands for the centre of the picture.
constexpr int kCentreOfPicture = -10000;
// 'M','J','P','G' packed as OpenCV's fourcc() packs it.
constexpr double kFourccMjpg = double('M' | ('J' << 8) | ('P' << 16) | ('G' << 24));

// A packed RGB24 frame handed in whole: its own picture is the full one,
// and sharing it takes one copy into a frame of the pool.
class PackedFrame final : public DecodedFrame
{
public:
    PackedFrame(const uchar* rgb888, int width, int height, LiveFramePool& pool)
        : DecodedFrame(width, height)
        , m_pRgb(rgb888)
        , m_pool(pool)
    {
    }
    const uchar* rgb() override { return m_pRgb; }
    // Copies at most once per PackedFrame and returns the same reference on later calls. If the
    // pool has no free frame or the packed image comes out null, it returns an empty reference and
    // tries again on the next call.
    LiveFrameRef share() override
    {
        if (m_shared)
            return m_shared;
        LiveFrameRef frame = m_pool.take();
        if (!frame)
            return m_shared;
        // The frame takes its number from LiveFrame::nextNumber; onFrame compares these numbers to
        // decide whether it replaces the cached frame.
        QImage& image = frame->packed(width(), height(), false, LiveFrame::nextNumber());
        if (image.isNull())
            return m_shared;
        // The source rows are width*3 bytes with no gaps, but QImage rows may be padded, so rows
        // are copied one by one: width 1918 gives 5754-byte source rows into 5756-byte image rows.
        const std::size_t row = std::size_t(width()) * 3;
        for (int y = 0; y < height(); ++y)
            std::memcpy(image.scanLine(y), m_pRgb + row * std::size_t(y), row);
        m_shared = std::move(frame);
        return m_shared;
    }

private:
    const uchar* m_pRgb;
    LiveFramePool& m_pool;
    LiveFrameRef m_shared;
};

// The rows of a picture without gaps, as snapshot writers take them. QImage
// pads each row to four bytes: a width whose rows need that is laid out again.
const uchar* packedRows(const QImage& picture, std::vector<uchar>& packed)
{
    // Width 1920 gives 5760 bytes, already a multiple of four, so the image's own bits come back
    // uncopied. Width 1918 gives 5754 against 5756 bytesPerLine, so the rows are repacked into
    // packed, which must outlive the returned pointer.
    const std::size_t row = std::size_t(picture.width()) * 3;
    if (std::size_t(picture.bytesPerLine()) == row)
        return picture.constBits();
    packed.resize(row * std::size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(packed.data() + row * std::size_t(y), picture.constScanLine(y), row);
    return packed.data();
}

} // namespace

void UVCCamera::setCaptureFactory(CaptureFactory factory) { captureFactory() = std::move(factory); }
void UVCCamera::setSnapshotWriter(SnapshotWriter writer)
{
    // Built before the lock is taken; an empty writer stores null, which sends serveSnapshot down
    // its own ThreaSaveImg path.
    SharedSnapshotWriter next = writer ? std::make_shared<const SnapshotWriter>(std::move(writer)) : nullptr;
    std::lock_guard<std::mutex> lock(snapshotWriterMutex());
    // The one replaced goes when its last call returns, never under the lock.
    snapshotWriterSlot().swap(next);
}
void UVCCamera::setRecorderFactory(RecorderFactory factory) { recorderFactory() = std::move(factory); }

// m_pFrameForm is the parent only when that parent is a LiveView; otherwise it is null, and
// zooming, fitting and showing frames do nothing. setRateClock(nullptr) installs the steady-clock
// default.
UVCCamera::UVCCamera(QObject* parent)
    : BaseCamera(parent)
    , m_pFrameForm(qobject_cast<LiveView*>(parent))
    , m_pBuffers(std::make_shared<DecodeBuffers>())
{
    setRateClock(nullptr);
}

UVCCamera::~UVCCamera()
{
    qCDebug(lcZeltora) << "UVCCamera------001-";
    // The loop and its decoders call back into this object: they end first,
    // while everything they touch is still whole.
    m_pDecoder.reset();
    // The recorder is ended with the frame mutex, and the device is released only after the
    // decoder that reads from it is gone.
    m_recorder.end(m_mutexFrame);
    if (m_pCapture) {
        m_pCapture->release();
        m_pCapture.reset();
    }
    // Every other access to m_mapImage takes this lock, so the cached frames are dropped under it
    // too.
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    m_mapImage.clear();
    qCDebug(lcZeltora) << "UVCCamera------003-";
}

QString UVCCamera::typeName() { return QStringLiteral("UVCCamera"); }
bool UVCCamera::isNetCamera() { return false; }
float UVCCamera::getFps() { return m_fFps.load(); }
// Reports a fixed 1920x1080, not m_nWidth x m_nHeight.
QSize UVCCamera::getFrameSize() { return QSize(1920, 1080); }
int UVCCamera::getZoomIndex() { return m_nZoomIndex; }
bool UVCCamera::resetEffect() { return true; }
bool UVCCamera::isAutoExposure() { return false; }
void UVCCamera::initAfterOpen() {}

// If neither the factory nor the default backend yields a device, ClosedCaptureDevice makes open
// fail, so the call warns and returns false. Width and height are stored only on success; the
// results of set() are ignored, so the device may run at another size.
bool UVCCamera::openDevice(int index, int width, int height, bool forceMjpg, int resolutionIndex)
{
    const CaptureFactory& factory = captureFactory();
    m_pCapture = factory ? factory() : createCaptureDevice();
    if (!m_pCapture)
        m_pCapture = std::make_unique<ClosedCaptureDevice>();
    m_pCapture->open(index);
    if (!m_pCapture->isOpened()) {
        qWarning() << "[Camera] device" << index << "did not open";
        return false;
    }
    m_pCapture->set(CaptureDevice::FrameWidth, width);
    m_pCapture->set(CaptureDevice::FrameHeight, height);
    if (forceMjpg)
        m_pCapture->set(CaptureDevice::FourCC, kFourccMjpg);
    m_nResolutionIndex = resolutionIndex;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void UVCCamera::play()
{
    // m_bPlaying gates onFrame. Pan is set to 1.0 here and to -1.0 in pause; what that does is up
    // to the device.
    m_bPlaying.store(true);
    if (m_pCapture)
        m_pCapture->set(CaptureDevice::Pan, 1.0);
}

void UVCCamera::pause()
{
    m_bPlaying.store(false);
    if (m_pCapture)
        m_pCapture->set(CaptureDevice::Pan, -1.0);
}

void UVCCamera::doAWB()
{
    if (!m_pCapture)
        return;
    // One-push white balance is triggered with the current WhiteBalanceBlueU reading as its value.
    const double v = m_pCapture->get(CaptureDevice::WhiteBalanceBlueU);
    m_pCapture->set(CaptureDevice::OnePushWhiteBalance, v);
}

void UVCCamera::setAutoExposure(bool on)
{
    if (!m_pCapture)
        return;
    const double v = m_pCapture->get(CaptureDevice::Brightness);
    // Exposure mode is switched with the current Brightness reading as its value.
    m_pCapture->set(on ? CaptureDevice::AutoExposureOn : CaptureDevice::AutoExposureOff, v);
}

// Keys 1 to 9, except 4, map to device properties; key 0, key 4 and any other key are ignored. Key
// 1 first sets AutoExposure to 0.25 and then writes Brightness.
void UVCCamera::setParam(int key, int value)
{
    if (!m_pCapture)
        return;
    int property = 0;
    switch (key) {
    case 1:
        m_pCapture->set(CaptureDevice::AutoExposure, 0.25);
        property = CaptureDevice::Brightness;
        break;
    case 2: property = CaptureDevice::Gain; break;
    case 3: property = CaptureDevice::Backlight; break;
    case 5: property = CaptureDevice::WhiteBalanceBlueU; break;
    case 6: property = CaptureDevice::Saturation; break;
    case 7: property = CaptureDevice::Contrast; break;
    case 8: property = CaptureDevice::Sharpness; break;
    case 9: property = CaptureDevice::Gamma; break;
    default: return;
    }
    m_pCapture->set(property, double(value));
}

QList<int> UVCCamera::getParamList(int key) { return m_mapParams.value(key); }

// Writes each reading into element 2 of the lists for keys 0 to 9 and zero into element 1 for keys
// 10 to 14. Keys missing from m_mapParams, or with lists too short, are skipped, so the map never
// grows. Keys 1 and 4 always get 0, and so does every key without a device.
void UVCCamera::readAllParams()
{
    auto store = [this](int key, int element, int value) {
        auto it = m_mapParams.find(key);
        if (it != m_mapParams.end() && it->size() > element)
            (*it)[element] = value;
    };
    auto read = [this](int property) { return m_pCapture ? int(m_pCapture->get(property)) : 0; };
    store(0, 2, read(CaptureDevice::Brightness));
    store(1, 2, 0);
    store(2, 2, read(CaptureDevice::Gain));
    store(3, 2, read(CaptureDevice::Backlight));
    store(4, 2, 0);
    store(5, 2, read(CaptureDevice::WhiteBalanceBlueU));
    store(6, 2, read(CaptureDevice::Saturation));
    store(7, 2, read(CaptureDevice::Contrast));
    store(8, 2, read(CaptureDevice::Sharpness));
    store(9, 2, read(CaptureDevice::Gamma));
    for (int key = 10; key <= 14; ++key)
        store(key, 1, 0);
    MessagePassing::instance()->emitInitImgEffect();
}

// Only the index is stored. The device and the decoder are set again to the current m_nWidth x
// m_nHeight, which this method leaves unchanged.
void UVCCamera::setResolution(int index)
{
    m_nResolutionIndex = index;
    initZoomList();
    if (m_pCapture) {
        m_pCapture->set(CaptureDevice::FrameWidth, m_nWidth);
        m_pCapture->set(CaptureDevice::FrameHeight, m_nHeight);
    }
    if (m_pDecoder)
        m_pDecoder->startGrab(m_nWidth, m_nHeight);
}

// A null clock means steady_clock in milliseconds. m_nRateStartMs goes back to -1, so the next
// frame opens a fresh one-second window.
void UVCCamera::setRateClock(RateClock nowMs)
{
    if (!nowMs) {
        nowMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    }
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    m_fnRateNow = std::move(nowMs);
    m_nRateStartMs = -1;
}

void UVCCamera::startCapture()
{
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        m_nRateStartMs = m_fnRateNow();
        m_nFrameCount.store(0);
    }
    // First start only: a black picture is cached at the current width before any frame arrives,
    // with rgbMade set so makeRgb never tries to convert a frame for it. Later calls only reset
    // the counters and the zoom.
    if (!m_pDecoder) {
        {
            std::lock_guard<std::mutex> lock(m_mutexFrame);
            CachedPicture& black = m_mapImage[m_nWidth];
            black.size = QSize(m_nWidth, m_nHeight);
            black.rgb = QImage(black.size, QImage::Format_RGB888);
            black.rgb.fill(Qt::black);
            black.rgbMade = true;
        }
        m_pDecoder = std::make_unique<ThreaFFmpeg>(this);
        m_pDecoder->startGrab(m_nWidth, m_nHeight);
    }
    initZoomList();
    MessagePassing::instance()->emitInitImageScaleIndex(m_nZoomIndex);
}

void UVCCamera::stopCapture()
{
    if (m_pDecoder)
        m_pDecoder->stopGrab();
}

// The list holds 0.1 to 1.0 plus the fit scale, the smaller of the two view/camera ratios. A
// 1280x720 view over 1920x1080 gives fit 0.667, sorted between 0.6 and 0.7, so the index is 6. A
// 960x540 view gives 0.5; indexOf finds the first equal entry, so the index is 4.
void UVCCamera::initZoomList()
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    if (!view || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    m_listZoomScale.clear();
    for (int i = 1; i <= 10; ++i)
        m_listZoomScale.append(float(i) / 10.0f);
    const float sx = float(view->width()) / float(m_nWidth);
    const float sy = float(view->height()) / float(m_nHeight);
    const float fit = sy > sx ? sx : sy;
    m_listZoomScale.append(fit);
    std::sort(m_listZoomScale.begin(), m_listZoomScale.end());
    m_nZoomIndex = m_listZoomScale.indexOf(fit);
}

// An invalid index returns 1.0 without moving anything. The picture is centred for the centre
// sentinel, at or below the fit scale, or when the form has no size; otherwise the point under the
// cursor stays put. Example: a form 960 wide at x 0, point.x 480, zoomed to width 1920 gives x = 0
// - (960 - 480) = -480, so form-local 960 lands at parent 480 again.
float UVCCamera::zoomTo(int index, QPoint point)
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    if (!view || index < 0 || index >= m_listZoomScale.size())
        return 1.0f;
    const float scale = m_listZoomScale.at(index);
    const int w = int(float(m_nWidth) * scale);
    const int h = int(float(m_nHeight) * scale);
    // If m_nZoomIndex is out of range, fit falls back to scale, which leads to centring.
    const float fit = m_listZoomScale.value(m_nZoomIndex, scale);
    int x = 0;
    int y = 0;
    if ((point.x() == kCentreOfPicture && point.y() == kCentreOfPicture) || fit >= scale || m_pFrameForm->width() <= 0
        || m_pFrameForm->height() <= 0) {
        x = (view->width() - w) / 2;
        y = (view->height() - h) / 2;
    } else {
        const float fx = float(point.x()) / float(m_pFrameForm->width());
        const float fy = float(point.y()) / float(m_pFrameForm->height());
        const QPoint pos = m_pFrameForm->pos();
        x = int(float(pos.x()) - (float(w) * fx - float(point.x())));
        y = int(float(pos.y()) - (float(h) * fy - float(point.y())));
    }
    m_pFrameForm->move(x, y);
    m_pFrameForm->resize(w, h);
    return scale;
}

// Fits the camera size into the primary screen keeping its aspect ratio, then centres it in the
// parent view. Example: 1920x1080 on a 2560x1440 screen gives s = 1.333 and a 2560x1440 form.
void UVCCamera::fitToScreen()
{
    QWidget* view = m_pFrameForm ? m_pFrameForm->parentWidget() : nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!view || !screen || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    const QRect geometry = screen->geometry();
    const float sx = float(geometry.width()) / float(m_nWidth);
    const float sy = float(geometry.height()) / float(m_nHeight);
    const float s = sy > sx ? sx : sy;
    const int w = int(float(m_nWidth) * s);
    const int h = int(float(m_nHeight) * s);
    m_pFrameForm->resize(w, h);
    m_pFrameForm->move((view->width() - w) / 2, (view->height() - h) / 2);
}

// The wrapper lives on the stack, and rgb888 is only valid during this call; share() copies it
// into the pool when needed.
void UVCCamera::onFrame(const uchar* rgb888, int width, int height)
{
    if (!rgb888 || width <= 0 || height <= 0)
        return;
    PackedFrame frame(rgb888, width, height, *m_pFrames);
    onFrame(frame);
}

void UVCCamera::onFrame(DecodedFrame& frame)
{
    const int width = frame.width();
    const int height = frame.height();
    if (width <= 0 || height <= 0)
        return;
    LiveFrameRef shown;
    LiveFrameRef older;
    {
        // A decoder thread never waits on the GUI thread's hold of the frame lock: the frame is
        // dropped, but it still counts toward the fps while playing.
        std::unique_lock<std::mutex> lock(m_mutexFrame, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (m_bPlaying.load())
                ++m_nFrameCount;
            return;
        }
        // Paused: the frozen frame stays; frames still being decoded go.
        if (!m_bPlaying.load())
            return;
        // Frames counted over the seconds elapsed, e.g. 31 frames in 1.03 s gives 30.1 fps; the
        // window restarts once more than one second has passed.
        const int counted = ++m_nFrameCount;
        const qint64 now = m_fnRateNow();
        if (m_nRateStartMs < 0)
            m_nRateStartMs = now;
        const double secs = double(now - m_nRateStartMs) / 1000.0;
        if (secs > 1.0) {
            m_fFps.store(float(counted / secs));
            m_nFrameCount.store(0);
            m_nRateStartMs = now;
        }

        // The full picture only for those that take it.
        FusionSink* sink = m_bFusionStream ? m_pJingShenHigh.load() : nullptr;
        // The flag is dropped once the sink is cleared, so later frames stop looking for a sink.
        if (m_bFusionStream && !sink)
            m_bFusionStream = false;
        // Shared first: the fusion and the recorder keep a reference to it
        // rather than a copy.
        shown = frame.share();
        VideoRecorder* recorder = m_recorder.get();
        // The recorder takes the shared frame; if none was shared or it refuses the frame, it is
        // fed RGB through feedRecorder below.
        bool recorderFed = recorder && shown && recorder->setLiveFrame(shown);
        const bool wanted = sink || !m_listSnapRequests.isEmpty() || (recorder && !recorderFed);
        // rgb() is only asked for when a sink, a snapshot or the recorder needs it. At most one
        // queued snapshot is served per frame.
        if (const uchar* rgb = wanted ? frame.rgb() : nullptr) {
            if (sink)
                sink->feedFrame(rgb, width, height, shown);
            if (!m_listSnapRequests.isEmpty())
                serveSnapshot(m_listSnapRequests.takeFirst(), rgb, width, height);
            if (recorder && !recorderFed) {
                feedRecorder(rgb, width, height);
                recorderFed = true;
            }
        }
        // frameGiven is called once per frame, whichever path fed the recorder.
        if (recorderFed)
            m_recorder.frameGiven();

        // Keyed by width: frames of the old width still being decoded after a
        // switch land beside those of the new one.
        CachedPicture& cached = m_mapImage[width];
        // Only a higher-numbered frame replaces the cached one, so a decoder finishing late cannot
        // overwrite a newer picture. The replaced frame moves into older, which is released at
        // return, after the lock.
        if (shown && (!cached.frame || cached.frame->number() < shown->number())) {
            older = std::move(cached.frame);
            cached.frame = shown;
            cached.size = QSize(width, height);
            cached.rgbMade = false;
        }
    }
    // Outside the frame lock: the picture area's lock is never held with it.
    if (shown && m_pFrameForm)
        m_pFrameForm->takeFrame(std::move(shown));
}

// The caller holds m_mutexFrame. cached.rgb is reused while its size matches, and the frame is
// converted through m_swsCache using the image's bytesPerLine stride. On failure rgbMade stays
// false, so the next call tries again.
bool UVCCamera::makeRgb(CachedPicture& cached)
{
    if (cached.rgbMade)
        return true;
    if (!cached.frame || cached.size.isEmpty())
        return false;
    if (cached.rgb.size() != cached.size)
        cached.rgb = QImage(cached.size, QImage::Format_RGB888);
    if (cached.rgb.isNull()
        || !cached.frame->toRgb(m_swsCache, cached.rgb.bits(), int(cached.rgb.bytesPerLine()), cached.size.width(),
                                cached.size.height()))
        return false;
    cached.rgbMade = true;
    return true;
}

// Does nothing while playing. Every pending request is served from the one picture, and packed
// outlives the loop that uses its rows.
void UVCCamera::freezePicture(int width)
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    if (m_bPlaying.load())
        return;
    auto it = m_mapImage.find(width);
    if (it == m_mapImage.end() || !makeRgb(it->second))
        return;
    std::vector<uchar> packed;
    const uchar* rgb = packedRows(it->second.rgb, packed);
    while (!m_listSnapRequests.isEmpty())
        serveSnapshot(m_listSnapRequests.takeFirst(), rgb, it->second.rgb.width(), it->second.rgb.height());
}

// A snapshot writer hook, when set, takes the request. This is reached under the frame lock from
// onFrame, freezePicture and snap.
void UVCCamera::serveSnapshot(const SnapRequest& request, const uchar* rgb888, int width, int height)
{
    if (const SharedSnapshotWriter hook = snapshotWriter()) {
        (*hook)(request, rgb888, width, height);
        return;
    }
    auto* writer = new ThreaSaveImg;
    // It deletes itself through an event loop: the GUI thread's, since a
    // decoder thread has none.
    if (QCoreApplication::instance())
        writer->moveToThread(QCoreApplication::instance()->thread());
    writer->setSaveInfo(request.path, request.type, request.autoName, request.timeSign, request.colour,
                        request.timePos, request.imgSize, request.typeName);
    writer->startWithFrame(rgb888, width, height);
}

void UVCCamera::feedRecorder(const uchar* rgb888, int width, int height)
{
    // The recorder resizes and converts into its own frame: no copy here.
    const cv::Mat frame(height, width, CV_8UC3, const_cast<uchar*>(rgb888));
    m_recorder.get()->setFrameMat(frame);
}

// Type 7 is never queued; it turns on the fusion stream instead. While playing, queued requests
// are served one per frame by onFrame.
void UVCCamera::snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
                     int imgSize)
{
    SnapRequest request;
    request.path = path;
    request.type = type;
    request.autoName = autoName;
    request.timeSign = timeSign;
    request.colour = colour;
    request.timePos = timePos;
    request.imgSize = imgSize;
    request.typeName = typeName();

    if (m_bPlaying.load()) {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        if (type == 7)
            m_bFusionStream = true;
        else
            m_listSnapRequests.append(request);
        return;
    }

    // Paused: served at once from the frozen picture, or by the decode loop
    // as soon as it has made the frozen frame whole.
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    auto it = m_mapImage.find(m_nWidth);
    // Keyed by width, so a cached picture of the same width but another height is refused.
    if (it == m_mapImage.end() || it->second.size != QSize(m_nWidth, m_nHeight)) {
        qWarning() << "[Camera] no picture of" << m_nWidth << "x" << m_nHeight << "to snap";
        return;
    }
    const CachedPicture& cached = it->second;
    // Prefers the RGB already made, then the frame's own image. Null means the frame needs
    // converting first, so the request waits for freezePicture.
    const QImage* whole = cached.rgbMade ? &cached.rgb : cached.frame ? cached.frame->image() : nullptr;
    if (!whole) {
        m_listSnapRequests.append(request);
        return;
    }
    std::vector<uchar> packed;
    serveSnapshot(request, packedRows(*whole, packed), whole->width(), whole->height());
}

bool UVCCamera::startRecord(QString path)
{
    // The recorder is started with the frame mutex, which orders it against onFrame's use of
    // m_recorder.
    return m_recorder.start(m_mutexFrame, recorderFactory(), path, QSize(m_nWidth, m_nHeight), "[Camera]");
}

QString UVCCamera::recordRefusal() { return m_recorder.refusal(); }

BaseCamera::RecordRefusal UVCCamera::recordRefusalKind() { return m_recorder.refusalKind(); }

void UVCCamera::stopRecord() { m_recorder.stop(m_mutexFrame); }

void UVCCamera::clearFusionSink()
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    // Cleared under the frame lock, so onFrame cannot lose the sink between loading it and feeding
    // it.
    m_pJingShenHigh.store(nullptr);
}

QImage UVCCamera::cachedFrame(int width)
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    auto it = m_mapImage.find(width);
    if (it == m_mapImage.end() || !makeRgb(it->second))
        return QImage();
    // A deep copy, so the caller keeps it after the lock is released and the next makeRgb rewrites
    // the cache.
    return it->second.rgb.copy();
}

bool UVCCamera::hasRecorder()
{
    std::lock_guard<std::mutex> lock(m_mutexFrame);
    return m_recorder.get() != nullptr;
}

void UVCCamera::findEdgePoint(int& x, int& y)
{
    // The picture as displayed; the overlay lies above it, not in it.
    if (m_pFrameForm)
        snapToEdge(m_pFrameForm->grabShown(), x, y);
}

#include "moc_LiveView.cpp"

#include "moc_UVCCamera.cpp"
