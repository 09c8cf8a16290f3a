/*
 * Tests V4l2CaptureDevice at two levels. Its static helpers (controlRoute, toControlValue and
 * fromControlValue, acceptFrame, isCaptureNode) are checked on their own through data-driven rows.
 * Device instances are built on a shared FakeV4l2Driver that the test first fills with offered
 * formats, controls and queued frames. Each device test runs openNode, then any set calls, then
 * readRawFrame, and reads the driver's counters (polls, mapped buffers, open descriptors, buffers
 * held by the user, format and control writes) to see what the device did underneath.
 * releaseDuringRead adds threads to show that release can finish while another thread keeps
 * calling readRawFrame.
 */
#include "FakeV4l2Driver.h"
#include "V4l2CaptureDevice.h"

#include <QElapsedTimer>
#include <QtTest>

#include <linux/videodev2.h>

#include <atomic>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
// Registering both types lets QTest data columns and QFETCH carry byte vectors and RawFormat
// values.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(RawFormat)

namespace {

// Needs size of at least 2, since the last two bytes are indexed. For example, jpegLike(1000, 24)
// gives 1024 bytes: FF D8 at bytes 0 and 1, FF D9 at bytes 998 and 999, then 24 zero bytes.
Bytes jpegLike(std::size_t size, std::size_t padding = 0)
{
    Bytes b(size, 0x11);
    b[0] = 0xFF;
    b[1] = 0xD8;
    b[size - 2] = 0xFF;
    b[size - 1] = 0xD9;
    // The padding goes after the end marker and is zero-filled, so the frame still ends in a valid
    // JPEG end marker followed only by zeros.
    b.resize(size + padding, 0);
    return b;
}

// A Q71 on the fake driver: YUYV at both sizes, the mailbox controls 16 bits wide.
std::shared_ptr<FakeV4l2Driver> q71Driver()
{
    auto driver = std::make_shared<FakeV4l2Driver>();
    driver->offer(fourccOf(RawFormat::Yuyv), 3840, 2160);
    driver->offer(fourccOf(RawFormat::Yuyv), 1920, 1080);
    // A range of 0..65535 lets full 16-bit mailbox commands such as 63745 through without the
    // driver clamping them.
    for (std::uint32_t cid : {V4L2_CID_CONTRAST, V4L2_CID_SATURATION, V4L2_CID_BACKLIGHT_COMPENSATION})
        driver->addControl(cid, 0, 65535);
    // With the pan range at ±36000, the -3600 written for a pause value of -1 fits inside the
    // range.
    driver->addControl(V4L2_CID_PAN_ABSOLUTE, -36000, 36000);
    driver->addControl(V4L2_CID_AUTO_WHITE_BALANCE, 0, 1);
    return driver;
}

// Two bytes per pixel, multiplied in size_t: 1920×1080 gives 4147200 bytes. The false marks the
// frame as not flagged with a driver error.
FakeV4l2Driver::Frame yuyvFrame(int width, int height, std::uint8_t fill)
{
    return {Bytes(std::size_t(width) * height * 2, fill), false};
}

} // namespace

class TestV4l2CaptureDevice : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void controlValues_data();
    void controlValues();
    void frames_data();
    void frames();
    void closedDevice();
    void streamsTheModelFormat();
    void badFramesDroppedBuffersRequeued();
    void sizeChangeRestartsStream();
    void refusedFormatNotRetried();
    void noFrameTimesOut();
    void unplugEndsCleanly();
    void releaseDuringRead();
    void mailboxPassedExactly();
    void oneShotWhiteBalance();
};

// Each row maps a designation and property number to the expected route. The same property can
// give the same control id with a different exact flag: property 11 is exact on Q71 but not on
// Q31. An empty designation also gives a non-exact route. Properties 3 and 6 route to the format
// with cid 0, and 5 is unsupported.
void TestV4l2CaptureDevice::routes_data()
{
    using Kind = V4l2CaptureDevice::ControlRoute::Kind;
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("cid");
    QTest::addColumn<bool>("exact");
    QTest::newRow("Q71 11 mailbox") << "Q71" << 11 << int(Kind::Control) << quint32(V4L2_CID_CONTRAST) << true;
    QTest::newRow("Q71 32 mailbox") << "Q71" << 32 << int(Kind::Control) << quint32(V4L2_CID_BACKLIGHT_COMPENSATION) << true;
    QTest::newRow("Q57 12 exposure") << "Q57" << 12 << int(Kind::Control) << quint32(V4L2_CID_SATURATION) << true;
    QTest::newRow("Q73 33 stream") << "Q73" << 33 << int(Kind::Control) << quint32(V4L2_CID_PAN_ABSOLUTE) << true;
    QTest::newRow("Q31 11 contrast") << "Q31" << 11 << int(Kind::Control) << quint32(V4L2_CID_CONTRAST) << false;
    QTest::newRow("unknown 32") << "" << 32 << int(Kind::Control) << quint32(V4L2_CID_BACKLIGHT_COMPENSATION) << false;
    QTest::newRow("Q71 10") << "Q71" << 10 << int(Kind::Control) << quint32(V4L2_CID_BRIGHTNESS) << false;
    QTest::newRow("14") << "Q31" << 14 << int(Kind::Control) << quint32(V4L2_CID_GAIN) << false;
    QTest::newRow("17") << "Q31" << 17 << int(Kind::Control) << quint32(V4L2_CID_BLUE_BALANCE) << false;
    QTest::newRow("20") << "Q31" << 20 << int(Kind::Control) << quint32(V4L2_CID_SHARPNESS) << false;
    QTest::newRow("21") << "Q31" << 21 << int(Kind::Control) << quint32(V4L2_CID_EXPOSURE_AUTO) << false;
    QTest::newRow("22") << "Q31" << 22 << int(Kind::Control) << quint32(V4L2_CID_GAMMA) << false;
    QTest::newRow("55") << "Q31" << 55 << int(Kind::Control) << quint32(V4L2_CID_DO_WHITE_BALANCE) << false;
    QTest::newRow("57") << "Q31" << 57 << int(Kind::Control) << quint32(V4L2_CID_EXPOSURE_AUTO) << false;
    QTest::newRow("58") << "Q31" << 58 << int(Kind::Control) << quint32(V4L2_CID_EXPOSURE_AUTO) << false;
    QTest::newRow("3") << "Q71" << 3 << int(Kind::Format) << quint32(0) << false;
    QTest::newRow("6") << "Q71" << 6 << int(Kind::Format) << quint32(0) << false;
    QTest::newRow("unsupported") << "Q71" << 5 << int(Kind::Unsupported) << quint32(0) << false;
}

// controlRoute is static, so routing is checked with no device or driver at all. kind is compared
// as an int because the column stores it that way.
void TestV4l2CaptureDevice::routes()
{
    QFETCH(QString, designation);
    QFETCH(int, property);
    QFETCH(int, kind);
    QFETCH(quint32, cid);
    QFETCH(bool, exact);
    const V4l2CaptureDevice::ControlRoute route = V4l2CaptureDevice::controlRoute(designation, property);
    QCOMPARE(int(route.kind), kind);
    QCOMPARE(route.cid, cid);
    QCOMPARE(route.exact, exact);
}

// For property 21, 0.25 maps to manual exposure and 0.75 to aperture priority, and each reads back
// as given. Properties 57 and 58 ignore the value 123 and read back as the mode constant. 1e12 is
// beyond the 32-bit range and NaN has no integer value, so both are refused.
void TestV4l2CaptureDevice::controlValues_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("control");
    QTest::addColumn<double>("back");
    QTest::newRow("manual exposure") << 21 << 0.25 << true << int(V4L2_EXPOSURE_MANUAL) << 0.25;
    QTest::newRow("auto exposure") << 21 << 0.75 << true << int(V4L2_EXPOSURE_APERTURE_PRIORITY) << 0.75;
    QTest::newRow("auto on") << 57 << 123.0 << true << int(V4L2_EXPOSURE_APERTURE_PRIORITY) << double(V4L2_EXPOSURE_APERTURE_PRIORITY);
    QTest::newRow("auto off") << 58 << 123.0 << true << int(V4L2_EXPOSURE_MANUAL) << double(V4L2_EXPOSURE_MANUAL);
    // Pause is -1 and resume is 1. Each is scaled by kPanArcSecondsPerUnit on the way out and
    // divided back on the way in.
    QTest::newRow("pause") << 33 << -1.0 << true << -V4l2CaptureDevice::kPanArcSecondsPerUnit << -1.0;
    QTest::newRow("resume") << 33 << 1.0 << true << V4l2CaptureDevice::kPanArcSecondsPerUnit << 1.0;
    QTest::newRow("8-bit command") << 11 << 63745.0 << true << 63745 << 63745.0;
    // The fraction is dropped rather than rounded: 16630.9 is sent as 16630.
    QTest::newRow("fraction truncated") << 12 << 16630.9 << true << 16630 << 16630.0;
    QTest::newRow("not a number") << 11 << std::nan("") << false << 0 << 0.0;
    QTest::newRow("too large") << 10 << 1e12 << false << 0 << 0.0;
}

// When a conversion is refused the test returns before looking at out, so out is not checked after
// a failure.
void TestV4l2CaptureDevice::controlValues()
{
    QFETCH(int, property);
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(int, control);
    QFETCH(double, back);
    std::int32_t out = 0;
    QCOMPARE(V4l2CaptureDevice::toControlValue(property, value, out), ok);
    if (!ok)
        return;
    QCOMPARE(out, control);
    QCOMPARE(V4l2CaptureDevice::fromControlValue(property, out), back);
}

void TestV4l2CaptureDevice::frames_data()
{
    QTest::addColumn<RawFormat>("format");
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("copied"); // -1: dropped
    // The frames are 64×8: YUYV needs 64*8*2 = 1024 bytes and NV12 needs 64*8*3/2 = 768 bytes.
    const int yuyv = 64 * 8 * 2, nv12 = 64 * 8 * 3 / 2;
    QTest::newRow("jpeg") << RawFormat::Mjpeg << jpegLike(1000) << 4096 << 1000;
    // Zero bytes after the end marker are kept, so 1000 + 24 = 1024 bytes are copied.
    QTest::newRow("jpeg zero padded") << RawFormat::Mjpeg << jpegLike(1000, 24) << 4096 << 1024;
    QTest::newRow("jpeg without start") << RawFormat::Mjpeg << Bytes(1000, 0x11) << 4096 << -1;
    Bytes cut = jpegLike(1000);
    cut.resize(600);
    QTest::newRow("jpeg cut short") << RawFormat::Mjpeg << cut << 4096 << -1;
    // A 5000-byte frame against a capacity of 4096 is rejected whole, not truncated.
    QTest::newRow("jpeg over capacity") << RawFormat::Mjpeg << jpegLike(5000) << 4096 << -1;
    QTest::newRow("yuyv whole") << RawFormat::Yuyv << Bytes(yuyv, 0x80) << yuyv << yuyv;
    // Raw data longer than the frame copies exactly the frame size, 1024 bytes, into a capacity of
    // exactly 1024.
    QTest::newRow("yuyv padded") << RawFormat::Yuyv << Bytes(yuyv + 100, 0x80) << yuyv << yuyv;
    QTest::newRow("yuyv short") << RawFormat::Yuyv << Bytes(yuyv - 1, 0x80) << 4096 << -1;
    // One byte less capacity than the 1024-byte frame rejects it.
    QTest::newRow("yuyv over capacity") << RawFormat::Yuyv << Bytes(yuyv, 0x80) << yuyv - 1 << -1;
    QTest::newRow("nv12 whole") << RawFormat::Nv12 << Bytes(nv12, 0x80) << 4096 << nv12;
    QTest::newRow("empty") << RawFormat::Nv12 << Bytes() << 4096 << -1;
}

void TestV4l2CaptureDevice::frames()
{
    QFETCH(RawFormat, format);
    QFETCH(Bytes, data);
    QFETCH(int, capacity);
    QFETCH(int, copied);
    // bytes starts at 1, so the final comparison proves that a rejection resets it to 0.
    std::size_t bytes = 1;
    // An empty vector is passed as an explicit null pointer with size 0.
    const bool ok = V4l2CaptureDevice::acceptFrame(format, 64, 8, data.empty() ? nullptr : data.data(), data.size(),
                                                   std::size_t(capacity), bytes);
    QCOMPARE(ok, copied >= 0);
    QCOMPARE(bytes, ok ? std::size_t(copied) : std::size_t(0));
}

// isCaptureNode rejects both a node that is not a video device and a path that does not exist.
void TestV4l2CaptureDevice::closedDevice()
{
    QVERIFY(!V4l2CaptureDevice::isCaptureNode(QStringLiteral("/dev/null")));
    QVERIFY(!V4l2CaptureDevice::isCaptureNode(QStringLiteral("/dev/video-none")));

    V4l2CaptureDevice device;
    QVERIFY(!device.openNode(QStringLiteral("/dev/video-none"), QStringLiteral("Q71")));
    // Not a video device: refused at the format query.
    QVERIFY(!device.openNode(QStringLiteral("/dev/null"), QStringLiteral("Q71")));
    QVERIFY(!device.isOpened());
    // Once opening has failed, get returns 0, set fails, and readRawFrame reports a length of 0.
    // release on a device that never opened still has to return.
    QCOMPARE(device.get(CaptureDevice::Contrast), 0.0);
    QVERIFY(!device.set(CaptureDevice::Contrast, 2049));
    std::vector<std::uint8_t> buffer(64);
    int length = -1;
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    device.release();

    // A device that did not open never waits on the driver for a frame.
    auto driver = q71Driver();
    // With the driver unplugged before open, opening fails, and a zero poll count shows the later
    // read never waited on it.
    driver->unplug();
    V4l2CaptureDevice gone(driver);
    QVERIFY(!gone.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    length = -1;
    QVERIFY(!gone.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    QCOMPARE(driver->polls(), 0);
}

// Width and height set before the first read show up in the driver's format once streaming starts.
void TestV4l2CaptureDevice::streamsTheModelFormat()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    QVERIFY(device.isOpened());
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    QVERIFY(device.set(CaptureDevice::FrameHeight, 1080));
    // The MJPG code is refused because the Q71 model streams YUYV, as the driver format checked
    // below confirms.
    QVERIFY(!device.set(CaptureDevice::FourCC, makeFourcc('M', 'J', 'P', 'G')));
    driver->pushFrame(yuyvFrame(1920, 1080, 0x5A));

    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = 0;
    QVERIFY(device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 1920 * 1080 * 2);
    QCOMPARE(buffer[0], std::uint8_t(0x5A));
    QCOMPARE(buffer[std::size_t(length) - 1], std::uint8_t(0x5A));
    QCOMPARE(driver->format().pixelformat, fourccOf(RawFormat::Yuyv));
    QCOMPARE(driver->format().width, 1920u);
    // No buffer remains dequeued after the copy, so each one went back to the driver.
    QCOMPARE(driver->heldByUser(), 0);
}

// Four frames are queued and each failed read consumes exactly one. The first fails on its error
// flag, the second on its 1000-byte length against 4147200, and the third on a capacity one byte
// short. The fourth frame is then read whole, as its fill value of 4 shows.
void TestV4l2CaptureDevice::badFramesDroppedBuffersRequeued()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    QVERIFY(device.set(CaptureDevice::FrameHeight, 1080));
    FakeV4l2Driver::Frame flagged = yuyvFrame(1920, 1080, 1);
    flagged.error = true;
    driver->pushFrame(flagged);
    driver->pushFrame({Bytes(1000, 2), false}); // cut short
    driver->pushFrame(yuyvFrame(1920, 1080, 3));
    driver->pushFrame(yuyvFrame(1920, 1080, 4));

    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes, 0);
    int length = -1;
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    QCOMPARE(driver->heldByUser(), 0);
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(driver->heldByUser(), 0);
    // A buffer too small for the frame: dropped, not cut.
    QVERIFY(!device.readRawFrame(buffer.data(), 1920 * 1080 * 2 - 1, length));
    QCOMPARE(driver->heldByUser(), 0);
    // The third frame's fill of 3 never reached the buffer, so nothing was written for the dropped
    // frame.
    QCOMPARE(buffer[0], std::uint8_t(0));
    QVERIFY(device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(buffer[0], std::uint8_t(4));
    QCOMPARE(driver->heldByUser(), 0);
}

// Opened without a size, the stream starts at 3840×2160, as the first length shows.
void TestV4l2CaptureDevice::sizeChangeRestartsStream()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = 0;
    driver->pushFrame(yuyvFrame(3840, 2160, 7));
    QVERIFY(device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 3840 * 2160 * 2);
    const int mappedBefore = driver->mapped();
    QVERIFY(mappedBefore > 0);

    // Set while streaming: taken up by the reading thread at its next read.
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    QVERIFY(device.set(CaptureDevice::FrameHeight, 1080));
    // Setting the size does not touch the driver while streaming. The change is applied only at
    // the next read.
    QCOMPARE(driver->format().width, 3840u);
    driver->pushFrame(yuyvFrame(1920, 1080, 8));
    QVERIFY(device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 1920 * 1080 * 2);
    QCOMPARE(driver->format().width, 1920u);
    // The restart maps the same number of buffers as before.
    QCOMPARE(driver->mapped(), mappedBefore);
    QCOMPARE(device.get(CaptureDevice::FrameWidth), 1920.0);
}

// Only MJPEG is offered, so the format request fails. The three failing reads make a single
// setFormat call between them and leave the stream off.
void TestV4l2CaptureDevice::refusedFormatNotRetried()
{
    // A camera that only offers MJPEG, opened as a YUYV model.
    auto driver = std::make_shared<FakeV4l2Driver>();
    driver->offer(fourccOf(RawFormat::Mjpeg), 1920, 1080);
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q75")));
    driver->pushFrame({jpegLike(5000), false});
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = 0;
    for (int i = 0; i < 3; ++i)
        QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(driver->setFormatCalls(), 1);
    QVERIFY(!driver->streaming());
    // A new size is worth another try.
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(driver->setFormatCalls(), 2);
}

void TestV4l2CaptureDevice::noFrameTimesOut()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = -1;
    // No frame is queued, so this first read only starts streaming and then fails.
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length)); // starts the stream
    const int polls = driver->polls();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    // The 5 ms slack allows for timer granularity.
    QVERIFY(timer.elapsed() >= V4l2CaptureDevice::kReadTimeoutMs - 5);
    // One wait for a frame, bounded by the read timeout.
    QCOMPARE(driver->polls(), polls + 1);
    // The device is still open after the timeout; only the one frame wait failed.
    QCOMPARE(driver->longestPollTimeoutMs(), V4l2CaptureDevice::kReadTimeoutMs);
    QVERIFY(device.isOpened());
}

void TestV4l2CaptureDevice::unplugEndsCleanly()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = 0;
    driver->pushFrame(yuyvFrame(3840, 2160, 1));
    QVERIFY(device.readRawFrame(buffer.data(), buffer.size(), length));

    // After the unplug, the failing read closes the device. It unmaps every buffer and closes
    // every descriptor, and afterwards get and set act as on a never-opened device.
    driver->unplug();
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    QVERIFY(!device.isOpened());
    QCOMPARE(driver->mapped(), 0);
    QCOMPARE(driver->openDescriptors(), 0);
    QCOMPARE(device.get(CaptureDevice::Contrast), 0.0);
    QVERIFY(!device.set(CaptureDevice::Contrast, 2049));
    // Gone: a read no longer waits on the driver for a frame.
    const int polls = driver->polls();
    QVERIFY(!device.readRawFrame(buffer.data(), buffer.size(), length));
    QCOMPARE(length, 0);
    QCOMPARE(driver->polls(), polls);
}

void TestV4l2CaptureDevice::releaseDuringRead()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    // These flags are shared between the test thread and the reader thread, so they are atomics.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // No frames are queued, so each read ends at its timeout. reads counts completed attempts, not
    // frames.
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
        while (!stop) {
            int n = 0;
            device.readRawFrame(buffer.data(), buffer.size(), n);
            ++reads;
        }
    });
    std::thread releaser;
    // A failed check returns early: the threads still have to end, or their
    // std::thread aborts the whole program. A reader that kept the release
    // out lets it in once it stops.
    const auto joinThreads = qScopeGuard([&] {
        stop = true;
        reader.join();
        if (releaser.joinable())
            releaser.join();
    });
    // A loaded sanitizer build may take seconds for the first read.
    QTRY_VERIFY_WITH_TIMEOUT(reads > 0, 60000);
    // The release waits for the read under way, not for the reader to stop
    // reading: it ends while the reader goes on.
    std::atomic<bool> released{false};
    // release is called on its own thread so that the test can tell whether it finishes while the
    // reader keeps going.
    releaser = std::thread([&] {
        device.release();
        released = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(released.load(), 60000);
    QVERIFY(!device.isOpened());
    // Every descriptor is closed even though the reader thread may still be calling readRawFrame.
    QCOMPARE(driver->openDescriptors(), 0);
}

void TestV4l2CaptureDevice::mailboxPassedExactly()
{
    auto driver = q71Driver();
    driver->addControl(V4L2_CID_GAIN, 0, 100);
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    // 63745 reaches the contrast control unchanged because the control's range covers 16 bits.
    QVERIFY(device.set(CaptureDevice::Contrast, 63745));
    QCOMPARE(driver->controlValue(V4L2_CID_CONTRAST), 63745);
    QCOMPARE(device.get(CaptureDevice::Contrast), 63745.0);
    // This driver keeps what was set, as uvcvideo does for most controls: a
    // read marker comes back as sent, and that is said once.
    QVERIFY(device.set(CaptureDevice::Contrast, 0x0BFF));
    QTest::ignoreMessage(QtWarningMsg,
                         "[Camera] register reads return the command sent: the driver does not ask the camera");
    QCOMPARE(device.get(CaptureDevice::Contrast), double(0x0BFF));
    QCOMPARE(device.get(CaptureDevice::Contrast), double(0x0BFF));
    QVERIFY(device.set(CaptureDevice::Pan, -1));
    // A pan of -1 is written as -3600, so one unit here is 3600 arc seconds.
    QCOMPARE(driver->controlValue(V4L2_CID_PAN_ABSOLUTE), -3600);
    QCOMPARE(device.get(CaptureDevice::Pan), -1.0);
    // A plain control is the driver's to clamp.
    QVERIFY(device.set(CaptureDevice::Gain, 500));
    QCOMPARE(driver->controlValue(V4L2_CID_GAIN), 100);
    // Gamma was never added to this driver, so there is no control to write.
    QVERIFY(!device.set(CaptureDevice::Gamma, 1)); // not offered

    // A camera advertising 0..255: a 12-bit command would be clamped into a
    // write of 255 to register 0, so it is not sent at all.
    auto narrow = std::make_shared<FakeV4l2Driver>();
    narrow->offer(fourccOf(RawFormat::Yuyv), 3840, 2160);
    narrow->addControl(V4L2_CID_BACKLIGHT_COMPENSATION, 0, 255);
    V4l2CaptureDevice narrowDevice(narrow);
    QVERIFY(narrowDevice.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q71")));
    // 2*4096 + 512 = 8704 is above the advertised maximum of 255. It is refused before any write,
    // while 200 fits and passes.
    QVERIFY(!narrowDevice.set(CaptureDevice::Backlight, 2 * 4096 + 512));
    QVERIFY(narrow->controlWrites().isEmpty());
    QVERIFY(narrowDevice.set(CaptureDevice::Backlight, 200));
    QCOMPARE(narrow->controlValue(V4L2_CID_BACKLIGHT_COMPENSATION), 200);
}

void TestV4l2CaptureDevice::oneShotWhiteBalance()
{
    auto driver = q71Driver();
    V4l2CaptureDevice device(driver);
    QVERIFY(device.openNode(QStringLiteral("/dev/video0"), QStringLiteral("Q31")));
    // Opened as Q31, a one-push white balance request with value 512 sets the auto white balance
    // control to 1.
    QVERIFY(device.set(CaptureDevice::OnePushWhiteBalance, 512));
    QCOMPARE(driver->controlValue(V4L2_CID_AUTO_WHITE_BALANCE), 1);
}

// The test runs under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestV4l2CaptureDevice)
#include "tst_v4l2capturedevice.moc"
