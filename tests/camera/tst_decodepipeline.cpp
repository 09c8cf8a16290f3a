#include "CameraRig.h"
#include "CaptureDevices.h"
#include "CaptureModes.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "MessagePassing.h"
#include "TargetPicture.h"
#include "TestDataFolder.h"
#include "ThreaFFmpeg.h"
#include "ThreadAVPacket.h"

#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <memory>
#include <mutex>

using Format = FakeCaptureDevice::Format;

namespace {
// Generous: the same tests also run under ThreadSanitizer. They return as
// soon as the condition holds.
constexpr int kWaitMs = 30000;

// The index of the virtual camera among the listed devices, -1 when none.
int virtualIndex()
{
    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i).backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    }
    return index;
}

cv::Mat bgrOf(const QImage& picture)
{
    const QImage rgb = convertedImage(picture, QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       std::size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// Snapshots served, from whichever thread served them.
struct ServedFrames
{
    void add(const uchar* rgb, int width, int height)
    {
        std::lock_guard<std::mutex> lock(mutex);
        sizes.append(QSize(width, height));
        bands.append(FakeCaptureDevice::showsBands(rgb, width, height, width * 3));
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sizes.size();
    }
    mutable std::mutex mutex;
    QList<QSize> sizes;
    QList<bool> bands;
};
} // namespace

// The decode loop and its decoders, driven by a fake device: every raw format,
// the pool limits, pause, failing reads, size changes, corrupt input, teardown.
class tst_DecodePipeline : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup()
    {
        MessagePassing::instance()->setCamera(nullptr);
        m_data.reset();
    }

    void declaredInput_data();
    void declaredInput();
    void decodesEveryFormatToThePictureArea_data();
    void decodesEveryFormatToThePictureArea();
    void poolHoldsAtMostFourDecodersPerWidth_data();
    void poolHoldsAtMostFourDecodersPerWidth();
    void pausedCameraReadsNothing();
    void failingReadsLeaveThePoolAlone();
    void sizeChangeAndBackReusesDecoders();
    void stopThenStartRunsAgainWithThePool();
    void corruptFramesAreDroppedAndTheStreamGoesOn_data();
    void corruptFramesAreDroppedAndTheStreamGoesOn();
    void decoderAsksItsOwnCameraForTheType();
    void teardownWhileStreaming_data();
    void teardownWhileStreaming();
    void virtualCameraEndToEnd_data();
    void virtualCameraEndToEnd();
    void snapshotsWhileStreamingAndPausedGetTheWholeFrame();
    void resizeAndZoomWhileStreamingShowTheRightPicture_data();
    void resizeAndZoomWhileStreamingShowTheRightPicture();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void tst_DecodePipeline::declaredInput_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("declared");

    const int mjpeg = AV_CODEC_ID_MJPEG;
    const int raw = AV_CODEC_ID_RAWVIDEO;
    const int yuvj420 = AV_PIX_FMT_YUVJ420P;
    QTest::newRow("Q73 4K on 10") << "UVCCamera_Q73" << 10 << QSize(3840, 2160) << mjpeg << yuvj420 << QSize(3840, 2160);
    QTest::newRow("Q73 4K on 7 scales up") << "UVCCamera_Q73" << 7 << QSize(3840, 2160) << mjpeg << yuvj420
                                           << QSize(1920, 1080);
    QTest::newRow("Q73 1080p on 10") << "UVCCamera_Q73" << 10 << QSize(1920, 1080) << mjpeg << yuvj420
                                     << QSize(1920, 1080);
    QTest::newRow("Q73 1080p on 7") << "UVCCamera_Q73" << 7 << QSize(1920, 1080) << mjpeg << yuvj420
                                    << QSize(1920, 1080);
    QTest::newRow("Q71") << "UVCCamera_Q71" << 10 << QSize(1920, 1080) << raw << int(AV_PIX_FMT_YUYV422)
                         << QSize(1920, 1080);
    QTest::newRow("Q75") << "UVCCamera_Q75" << 10 << QSize(3840, 2160) << raw << int(AV_PIX_FMT_YUYV422)
                         << QSize(3840, 2160);
    QTest::newRow("Q71LZ") << "UVCCamera_Q71LZ" << 10 << QSize(3840, 2160) << raw << int(AV_PIX_FMT_YUYV422)
                           << QSize(3840, 2160);
    QTest::newRow("Q31 any size") << "UVCCamera_Q31" << 10 << QSize(1280, 720) << mjpeg << yuvj420
                                  << QSize(1920, 1080);
    QTest::newRow("Q57") << "UVCCamera_Q57" << 10 << QSize(2480, 2048) << raw << int(AV_PIX_FMT_NV12)
                         << QSize(2480, 2048);
    QTest::newRow("other") << "UVCCamera_Q53" << 10 << QSize(5472, 3648) << mjpeg << yuvj420 << QSize(3840, 2160);
    QTest::newRow("case matters") << "uvccamera_q71" << 10 << QSize(1920, 1080) << mjpeg << yuvj420
                                  << QSize(3840, 2160);
}

void tst_DecodePipeline::declaredInput()
{
    QFETCH(QString, type);
    QFETCH(int, windows);
    QFETCH(QSize, requested);
    QFETCH(int, codec);
    QFETCH(int, format);
    QFETCH(QSize, declared);
    const DecoderInput in = decoderInputFor(type, requested.width(), requested.height(), windows);
    QCOMPARE(int(in.codec), codec);
    QCOMPARE(int(in.pixelFormat), format);
    QCOMPARE(in.size, declared);
}

void tst_DecodePipeline::decodesEveryFormatToThePictureArea_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("format");
    QTest::newRow("MJPEG") << "UVCCamera_Q33" << int(Format::Mjpeg);
    QTest::newRow("YUYV") << "UVCCamera_Q71" << int(Format::Yuyv);
    QTest::newRow("NV12") << "UVCCamera_Q57" << int(Format::Nv12);
}

void tst_DecodePipeline::decodesEveryFormatToThePictureArea()
{
    QFETCH(QString, type);
    QFETCH(int, format);
    // The rate's clock stands still until the frames below have come.
    std::atomic<qint64> rateNow{0};
    CameraRig rig(type, Format(format), 640, 480);
    rig.camera->setRateClock([&rateNow] { return rateNow.load(); });
    const auto realClock = qScopeGuard([&rig] { rig.camera->setRateClock(nullptr); });
    rig.start();

    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= 5, kWaitMs);
    QCOMPARE(rig.probe.m_nBad.load(), 0);
    QCOMPARE(rig.probe.m_nLastWidth.load(), 640);

    // The cache holds the frame at its own size; the picture area at its size.
    const QImage cached = rig.camera->cachedFrame(640);
    QCOMPARE(cached.size(), QSize(640, 480));
    QVERIFY(FakeCaptureDevice::showsBands(cached.constBits(), 640, 480, cached.bytesPerLine()));
    const QImage shown = rig.frameForm->frameCopy();
    QCOMPARE(shown.size(), QSize(320, 180));
    QVERIFY(FakeCaptureDevice::showsBands(shown.constBits(), shown.width(), shown.height(), shown.bytesPerLine()));

    // Frames are counted for the rate, measured once a second has passed: two
    // on the rate's clock, over every frame the probe saw before, the one
    // that measures it and none the device did not deliver.
    QCOMPARE(rig.camera->getFps(), 0.0f);
    const int seen = rig.probe.m_nFrames.load();
    rateNow = 2000;
    QTRY_VERIFY_WITH_TIMEOUT(rig.camera->getFps() > 0.0f, kWaitMs);
    const int read = rig.fake->m_nReads.load();
    const float counted = rig.camera->getFps() * 2.0f;
    QVERIFY2(counted >= float(seen + 1) && counted <= float(read),
             qPrintable(QStringLiteral("%1 frames counted, %2 seen before, %3 read").arg(counted).arg(seen).arg(read)));
    QVERIFY(rig.camera->decoder()->decoderCount(640) >= 1);
}

void tst_DecodePipeline::poolHoldsAtMostFourDecodersPerWidth_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("copyMs");
    QTest::addColumn<int>("grown");

    QTest::newRow("MJPEG") << "UVCCamera_Q33" << int(Format::Mjpeg) << QSize(1280, 720) << 0
                           << ThreaFFmpeg::kMaxDecodersPerWidth;
    // Each read of a five-megapixel raw frame takes milliseconds to copy, as
    // on a busy machine, though the frame was waiting. Two cores busy with
    // three decoders may copy too slowly to see the loop still behind.
    QTest::newRow("raw frames slow to copy") << "UVCCamera_Q57" << int(Format::Nv12) << QSize(2480, 2048) << 3 << 2;
}

void tst_DecodePipeline::poolHoldsAtMostFourDecodersPerWidth()
{
    QFETCH(QString, type);
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, copyMs);
    QFETCH(int, grown);

    // No pacing: the device hands out frames as fast as they are asked for, so
    // decoding falls behind for as long as the stream runs, however fast the
    // machine. The pool grows while it does, one decoder after a run of late
    // frames (which a busy machine may take a while to string together), up to
    // the four and no further.
    CameraRig rig(type, Format(format), size.width(), size.height(), 0);
    rig.fake->m_nCopyMs.store(copyMs);
    rig.start();
    ThreaFFmpeg* loop = rig.camera->decoder();
    QTRY_VERIFY_WITH_TIMEOUT(loop->decoderCount(size.width()) >= grown, kWaitMs);
    const int frames = rig.probe.m_nFrames.load();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= frames + 60, kWaitMs);
    QVERIFY(loop->decoderCount(size.width()) >= grown);
    QVERIFY(loop->decoderCount(size.width()) <= ThreaFFmpeg::kMaxDecodersPerWidth);
    QCOMPARE(rig.probe.m_nBad.load(), 0);
}

void tst_DecodePipeline::pausedCameraReadsNothing()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q71"), Format::Yuyv, 320, 240, 5);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.fake->m_nReads.load() >= 3, kWaitMs);

    rig.camera->pause();
    QCOMPARE(rig.fake->writes().last(), qMakePair(int(CaptureDevice::Pan), -1.0));
    // The loop looks at the pause before each read: only a read it had begun
    // may still end, however slowly a loaded machine lets it; then nothing.
    const int atPause = rig.fake->m_nReads.load();
    QTest::qWait(300);
    const int reads = rig.fake->m_nReads.load();
    QVERIFY2(reads <= atPause + 1, qPrintable(QStringLiteral("%1 reads while paused").arg(reads - atPause)));

    rig.camera->play();
    QCOMPARE(rig.fake->writes().last(), qMakePair(int(CaptureDevice::Pan), 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(rig.fake->m_nReads.load() > reads, kWaitMs);
}

void tst_DecodePipeline::failingReadsLeaveThePoolAlone()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 320, 240, 1);
    rig.fake->m_bFailing.store(true);
    rig.start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.camera->decoder()->decoderCount(320), 1, kWaitMs);
    QTest::qWait(200);
    QCOMPARE(rig.camera->decoder()->decoderCount(320), 1);
    QCOMPARE(rig.camera->decoder()->framesRead(), 0);
    QCOMPARE(rig.probe.m_nFrames.load(), 0);

    // The device comes back and the frames flow again.
    rig.fake->m_bFailing.store(false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= 3, kWaitMs);
    QVERIFY(rig.camera->decoder()->decoderCount(320) <= ThreaFFmpeg::kMaxDecodersPerWidth);
}

void tst_DecodePipeline::sizeChangeAndBackReusesDecoders()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q71"), Format::Yuyv, 640, 480, 20);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= 3, kWaitMs);
    const int before = rig.camera->decoder()->decoderCount(640);

    rig.camera->switchSize(320, 240, 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.probe.m_nLastWidth.load(), 320, kWaitMs);
    QVERIFY(!rig.camera->cachedFrame(320).isNull());
    QVERIFY(!rig.camera->cachedFrame(640).isNull());  // the old width's picture stays

    rig.camera->switchSize(640, 480, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.probe.m_nLastWidth.load(), 640, kWaitMs);
    const int frames = rig.probe.m_nFrames.load();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= frames + 3, kWaitMs);
    QCOMPARE(rig.camera->decoder()->decoderCount(640), before);
    // Frames of the old size still in flight at a switch were dropped, not shown.
    QCOMPARE(rig.probe.m_nBad.load(), 0);
}

void tst_DecodePipeline::stopThenStartRunsAgainWithThePool()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q57"), Format::Nv12, 320, 240, 10);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= 3, kWaitMs);
    const int pool = rig.camera->decoder()->decoderCount(320);

    rig.camera->stopCapture();
    QVERIFY(rig.camera->decoder()->wait(2000));
    const int reads = rig.fake->m_nReads.load();
    QTest::qWait(100);
    QCOMPARE(rig.fake->m_nReads.load(), reads);

    // Stop and restart at once: the restart must not be lost.
    rig.camera->switchSize(320, 240, 0);
    rig.camera->stopCapture();
    rig.camera->switchSize(320, 240, 0);
    const int frames = rig.probe.m_nFrames.load();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= frames + 3, kWaitMs);
    QCOMPARE(rig.camera->decoder()->decoderCount(320), pool);
}

void tst_DecodePipeline::corruptFramesAreDroppedAndTheStreamGoesOn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("damage");
    QTest::newRow("MJPEG truncated") << "UVCCamera_Q33" << int(Format::Mjpeg) << "truncated";
    QTest::newRow("MJPEG garbage") << "UVCCamera_Q33" << int(Format::Mjpeg) << "garbage";
    QTest::newRow("MJPEG huge header") << "UVCCamera_Q33" << int(Format::Mjpeg) << "huge";
    QTest::newRow("YUYV short") << "UVCCamera_Q71" << int(Format::Yuyv) << "truncated";
    QTest::newRow("YUYV other size") << "UVCCamera_Q71" << int(Format::Yuyv) << "size";
    QTest::newRow("NV12 long") << "UVCCamera_Q57" << int(Format::Nv12) << "size";
}

void tst_DecodePipeline::corruptFramesAreDroppedAndTheStreamGoesOn()
{
    QFETCH(QString, type);
    QFETCH(int, format);
    QFETCH(QString, damage);
    CameraRig rig(type, Format(format), 320, 240, 5);
    const QByteArray good = rig.fake->encode(320, 240);
    QList<QByteArray> bad;
    for (int i = 0; i < 6; ++i) {
        if (damage == QLatin1String("truncated")) {
            bad << good.left(good.size() * (i + 2) / 10);
        } else if (damage == QLatin1String("garbage")) {
            QByteArray junk = good;
            for (int k = 0; k < junk.size(); k += 7)
                junk[k] = char(k * 31 + i);
            bad << junk << QByteArray(500 + i, char(0xFF));
        } else if (damage == QLatin1String("huge")) {
            // Same data, but the frame header claims 60000 x 60000 pixels.
            QByteArray jpeg = good;
            const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
            QVERIFY(sof > 0);
            jpeg[sof + 5] = char(0xEA);
            jpeg[sof + 6] = char(0x60);
            jpeg[sof + 7] = char(0xEA);
            jpeg[sof + 8] = char(0x60);
            bad << jpeg;
        } else {
            bad << rig.fake->encode(i % 2 ? 640 : 160, i % 2 ? 480 : 120);
        }
    }
    rig.fake->queueFrames(bad);
    rig.start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.fake->queuedLeft(), 0, kWaitMs);
    const int frames = rig.probe.m_nFrames.load();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= frames + 5, kWaitMs);
    QCOMPARE(rig.probe.m_nBad.load(), 0);
    QCOMPARE(rig.probe.m_nLastWidth.load(), 320);
}

void tst_DecodePipeline::decoderAsksItsOwnCameraForTheType()
{
    // The current camera of the hub is another model with another format.
    TestCamera other(QStringLiteral("UVCCamera_Q71"), nullptr);
    MessagePassing::instance()->setCamera(&other);
    CameraRig rig(QStringLiteral("UVCCamera_Q57"), Format::Nv12, 320, 240);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probe.m_nFrames.load() >= 3, kWaitMs);
    QCOMPARE(rig.probe.m_nBad.load(), 0);
}

void tst_DecodePipeline::teardownWhileStreaming_data()
{
    QTest::addColumn<bool>("throughPictureArea");
    QTest::newRow("camera deleted") << false;
    QTest::newRow("picture area deleted") << true;
}

void tst_DecodePipeline::teardownWhileStreaming()
{
    QFETCH(bool, throughPictureArea);
    for (int round = 0; round < 3; ++round) {
        auto rig = std::make_unique<CameraRig>(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 640, 480, 0);
        rig->start();
        QTRY_VERIFY_WITH_TIMEOUT(rig->probe.m_nFrames.load() >= 2 + round, kWaitMs);
        if (throughPictureArea) {
            rig.reset();
        } else {
            delete rig->camera;
            QVERIFY(rig->frameForm->findChildren<BaseCamera*>().isEmpty());
            const int frames = rig->probe.m_nFrames.load();
            QTest::qWait(30);
            QCOMPARE(rig->probe.m_nFrames.load(), frames);
            rig.reset();
        }
    }
}

void tst_DecodePipeline::virtualCameraEndToEnd_data()
{
    QTest::addColumn<QString>("designation");
    QTest::newRow("Q71 YUYV 4K") << "Q71";
    QTest::newRow("Q31 MJPEG") << "Q31";
    QTest::newRow("Q57 NV12") << "Q57";
}

void tst_DecodePipeline::virtualCameraEndToEnd()
{
    QFETCH(QString, designation);
    qputenv("ZELTORA_VIRTUAL_CAMERA", designation.toLatin1());
    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i).backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    }
    QVERIFY(index >= 0);
    const QList<CaptureMode> modes = captureModesFor(designation);
    const CaptureMode mode = modes.first();

    FrameProbe probe;  // outlives the camera
    QWidget view;
    view.resize(800, 450);
    auto* frameForm = new FrameForm(&view);
    frameForm->resize(800, 450);
    view.show();
    auto* camera = new TestCamera(QStringLiteral("UVCCamera_") + designation, frameForm);
    QVERIFY(camera->open(index, mode.width, mode.height, mode.format == RawFormat::Mjpeg));
    camera->m_pJingShenHigh.store(&probe);
    camera->snap(QString(), 7, true, false, QColor(), 0, 0);
    camera->startCapture();

    QTRY_VERIFY_WITH_TIMEOUT(probe.m_nFrames.load() >= 5, kWaitMs);
    QCOMPARE(probe.m_nLastWidth.load(), mode.width);
    // The specimen shows: the picture area is not one flat colour.
    const QImage shown = frameForm->frameCopy();
    QCOMPARE(shown.size(), QSize(800, 450));
    cv::Scalar mean, deviation;
    cv::meanStdDev(cv::Mat(shown.height(), shown.width(), CV_8UC3, const_cast<uchar*>(shown.constBits()),
                           std::size_t(shown.bytesPerLine())),
                   mean, deviation);
    QVERIFY2(deviation[0] > 10.0, qPrintable(QString::number(deviation[0])));
    // Counted for the rate once a second has passed, paced by the device: a
    // busy machine shows fewer frames, never more than the device's rate
    // (with the few a stall lets arrive together). How many a machine keeps
    // up with is for bench_live to say.
    QTRY_VERIFY_WITH_TIMEOUT(camera->getFps() > 0.0f, kWaitMs);
    QVERIFY2(camera->getFps() < float(mode.fps) * 1.5f, qPrintable(QString::number(camera->getFps())));

    if (modes.size() > 1) {
        const CaptureMode second = modes.at(1);
        camera->switchSize(second.width, second.height, 1);
        QTRY_COMPARE_WITH_TIMEOUT(probe.m_nLastWidth.load(), second.width, kWaitMs);
    }

    camera->pause();
    // A frame read before the pause may still be on its way through the
    // decoder, longer than any fixed wait on a busy machine: paused, the count
    // comes to rest and stays there for 300 ms; streaming, it never does.
    int frames = -1;
    QElapsedTimer settling;
    settling.start();
    while (probe.m_nFrames.load() != frames && settling.elapsed() < kWaitMs) {
        frames = probe.m_nFrames.load();
        QTest::qWait(300);
    }
    QCOMPARE(probe.m_nFrames.load(), frames);
    camera->play();
    QTRY_VERIFY_WITH_TIMEOUT(probe.m_nFrames.load() > frames, kWaitMs);
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
}

void tst_DecodePipeline::snapshotsWhileStreamingAndPausedGetTheWholeFrame()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 640, 480, 10);
    // Nothing but the picture area and the snapshots takes the frames here:
    // none is converted whole until a snapshot asks.
    rig.camera->clearFusionSink();
    ServedFrames served;
    UVCCamera::setSnapshotWriter([&served](const SnapRequest&, const uchar* rgb, int width, int height) {
        served.add(rgb, width, height);
    });
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frameForm->picturesMade() >= 3, kWaitMs);
    const QImage shown = rig.frameForm->frameCopy();
    QCOMPARE(shown.size(), QSize(320, 180));
    QVERIFY(FakeCaptureDevice::showsBands(shown.constBits(), shown.width(), shown.height(), shown.bytesPerLine()));

    rig.camera->snap(QStringLiteral("/a/streaming"), 0, true, false, Qt::red, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(served.count(), 1, kWaitMs);
    // Paused: the frozen frame is made whole by the decode loop.
    rig.camera->pause();
    rig.camera->snap(QStringLiteral("/a/paused"), 0, true, false, Qt::red, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(served.count(), 2, kWaitMs);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(served.sizes.at(i), QSize(640, 480));
        QVERIFY(served.bands.at(i));
    }
    UVCCamera::setSnapshotWriter(nullptr);
}

void tst_DecodePipeline::resizeAndZoomWhileStreamingShowTheRightPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("smaller, all of it seen") << QSize(640, 360) << QPoint(80, 45);
    QTest::newRow("70 %, a part seen") << QSize(1344, 756) << QPoint(-301, -157);
    QTest::newRow("130 %, grown, a part seen") << QSize(2496, 1404) << QPoint(-900, -501);
}

void tst_DecodePipeline::resizeAndZoomWhileStreamingShowTheRightPicture()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q31");
    const int index = virtualIndex();
    QVERIFY(index >= 0);
    QWidget view;
    view.resize(800, 450);
    auto* frameForm = new FrameForm(&view);
    frameForm->resize(800, 450);
    view.show();
    auto* camera = new TestCamera(QStringLiteral("UVCCamera_Q31"), frameForm);
    QVERIFY(camera->open(index, 1920, 1080, true));
    camera->startCapture();
    QTRY_VERIFY_WITH_TIMEOUT(frameForm->picturesMade() >= 2, kWaitMs);

    // Resized and moved while frames keep coming, as a zoom does.
    frameForm->resize(size);
    frameForm->move(position);
    const int made = frameForm->picturesMade();
    QTRY_VERIFY_WITH_TIMEOUT(frameForm->picturesMade() >= made + 3, kWaitMs);
    QVERIFY(!frameForm->frameCopy().isNull());
    const QImage painted = frameForm->grab().toImage();
    QCOMPARE(painted.size(), size);

    // The part in view against the target scaled by OpenCV.
    const QRect seen = QRect(-position, view.size()) & QRect(QPoint(0, 0), size);
    cv::Mat reference;
    cv::resize(specimen::render(1920, 1080), reference, cv::Size(size.width(), size.height()), 0, 0,
               size.width() > 1920 ? cv::INTER_LINEAR : cv::INTER_AREA);
    const cv::Rect part(seen.x(), seen.y(), seen.width(), seen.height());
    const double psnr = cv::PSNR(bgrOf(painted)(part), reference(part));
    QVERIFY2(psnr >= 30.0, qPrintable(QString::number(psnr)));
    delete camera;
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
}

QTEST_MAIN(tst_DecodePipeline)
#include "tst_decodepipeline.moc"
