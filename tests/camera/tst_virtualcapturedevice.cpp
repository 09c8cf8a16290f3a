#include "CaptureModes.h"
#include "TargetPicture.h"
#include "V4l2CaptureDevice.h"
#include "VirtualCaptureDevice.h"

#include <QElapsedTimer>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = VirtualCaptureDevice::Clock;

// Generous: these tests also run under ThreadSanitizer. They return as soon
// as the condition holds.
constexpr int kWaitMs = 30000;

// Device time driven by the test. Jumping, a wait of the device moves the
// clock to the time waited for at once. Holding, the clock stands still and a
// wait lasts until the device itself wakes it (a resume, a release), or until
// the clock jumps again.
class TestClock
{
public:
    enum class Mode { Jump, Hold };

    explicit TestClock(Mode mode)
        : m_mode(mode)
    {
    }
    // Before the device opens.
    void attach(VirtualCaptureDevice& device)
    {
        device.setClock([this] { return now(); },
                        [this](std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                               Clock::time_point until) { wait(wake, lock, until); });
    }
    Clock::time_point now() const { return Clock::time_point(Clock::duration(m_nNow.load())); }
    void advance(Clock::duration by) { m_nNow += by.count(); }
    void hold() { m_mode = Mode::Hold; }
    // Ends a hold, a wait under it too: under the device's lock, so that a
    // wait about to begin sees the change.
    void jump()
    {
        if (std::mutex* mutex = m_pMutex.load()) {
            std::lock_guard<std::mutex> lock(*mutex);
            m_mode = Mode::Jump;
            m_pWake.load()->notify_all();
        } else {
            m_mode = Mode::Jump;
        }
    }
    // Waits the device has begun.
    int waits() const { return m_nWaits.load(); }

private:
    void wait(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, Clock::time_point until)
    {
        ++m_nWaits;
        if (m_mode.load() == Mode::Hold) {
            m_pWake = &wake;
            m_pMutex = lock.mutex();
            // One wake-up, no time limit: only a notification ends it.
            wake.wait(lock);
            return;
        }
        if (until > now())
            m_nNow = until.time_since_epoch().count();
    }

    std::atomic<Mode> m_mode;
    // Well away from the clock's zero.
    std::atomic<Clock::rep> m_nNow{std::chrono::duration_cast<Clock::duration>(std::chrono::hours(1)).count()};
    std::atomic<int> m_nWaits{0};
    // The device's wake condition and lock, once it waited under a hold.
    std::atomic<std::condition_variable*> m_pWake{nullptr};
    std::atomic<std::mutex*> m_pMutex{nullptr};
};

// The decode loop's buffer: one per process, as big as the loop gives.
std::vector<std::uint8_t>& frameBuffer()
{
    static std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    return buffer;
}

bool readFrame(VirtualCaptureDevice& device, int& length)
{
    return device.readRawFrame(frameBuffer().data(), frameBuffer().size(), length);
}

// Luma of a frame pixel of a YUYV or NV12 frame in the buffer.
int lumaAt(RawFormat format, int width, int x, int y)
{
    const std::uint8_t* p = frameBuffer().data();
    return format == RawFormat::Yuyv ? p[(std::size_t(y) * width + x) * 2] : p[std::size_t(y) * width + x];
}

int read8(VirtualCaptureDevice& d, int reg)
{
    d.set(CaptureDevice::Contrast, reg * 256 + 255);
    return int(d.get(CaptureDevice::Contrast)) & 0xFF;
}

int read12(VirtualCaptureDevice& d, int reg)
{
    d.set(CaptureDevice::Backlight, reg * 4096 + 4095);
    return int(d.get(CaptureDevice::Backlight)) & 0xFFF;
}

} // namespace

class TestVirtualCaptureDevice : public QObject
{
    Q_OBJECT

private slots:
    void framesOfEveryModel_data();
    void framesOfEveryModel();
    void specimenGeometry();
    void rawSpecimenLevels();
    void pacing_data();
    void pacing();
    void boundedByCapacity();
    void pauseAndResume();
    void registerCommands_data();
    void registerCommands();
    void registerEffects();
    void badCommandsRefused();
    void plainControlsOnQ31();
    void concurrentControlsDuringReads();
    void releaseAndUnplugEndReads();
    void unknownDesignation();
};

void TestVirtualCaptureDevice::framesOfEveryModel_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("modeIndex");
    for (const char* d : {"Q31", "Q33", "Q41", "Q43", "Q47", "Q53", "Q57", "Q61", "Q71", "Q71LZ", "Q73", "Q75"}) {
        const QList<CaptureMode> modes = captureModesFor(QLatin1String(d));
        for (int i = 0; i < modes.size(); ++i)
            QTest::addRow("%s %dx%d", d, modes[i].width, modes[i].height) << QString::fromLatin1(d) << i;
    }
}

void TestVirtualCaptureDevice::framesOfEveryModel()
{
    QFETCH(QString, designation);
    QFETCH(int, modeIndex);
    const CaptureMode mode = captureModesFor(designation).at(modeIndex);
    QCOMPARE(mode.format, rawFormatFor(designation));

    VirtualCaptureDevice device;
    QVERIFY(device.openModel(designation));
    QVERIFY(device.isOpened());
    // As the open routines do: size, then the MJPG code where they ask for it.
    QVERIFY(device.set(CaptureDevice::FrameWidth, mode.width));
    QVERIFY(device.set(CaptureDevice::FrameHeight, mode.height));
    QCOMPARE(device.get(CaptureDevice::FrameWidth), double(mode.width));
    QCOMPARE(device.get(CaptureDevice::FrameHeight), double(mode.height));
    QCOMPARE(device.get(CaptureDevice::FourCC), double(fourccOf(mode.format)));
    QCOMPARE(device.set(CaptureDevice::FourCC, makeFourcc('M', 'J', 'P', 'G')), mode.format == RawFormat::Mjpeg);

    int length = 0;
    QVERIFY(readFrame(device, length));
    // Whole by the rule a real camera's frames are checked with.
    std::size_t whole = 0;
    QVERIFY(V4l2CaptureDevice::acceptFrame(mode.format, mode.width, mode.height, frameBuffer().data(),
                                           std::size_t(length), std::size_t(length), whole));
    QCOMPARE(whole, std::size_t(length));
    if (mode.format == RawFormat::Mjpeg) {
        const cv::Mat decoded = cv::imdecode(cv::Mat(1, length, CV_8UC1, frameBuffer().data()), cv::IMREAD_COLOR);
        QCOMPARE(decoded.cols, mode.width);
        QCOMPARE(decoded.rows, mode.height);
    } else {
        QCOMPARE(std::size_t(length), rawFrameBytes(mode.format, mode.width, mode.height));
        // The ring's hole is background, the ring is ink.
        const int cx = mode.width / 2, cy = mode.height / 2;
        QVERIFY(lumaAt(mode.format, mode.width, cx, cy) > 200);
        QVERIFY(lumaAt(mode.format, mode.width, cx + 150, cy) < 50);
    }
}

void TestVirtualCaptureDevice::specimenGeometry()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q33")));
    int length = 0;
    QVERIFY(readFrame(device, length));
    const cv::Mat img = cv::imdecode(cv::Mat(1, length, CV_8UC1, frameBuffer().data()), cv::IMREAD_GRAYSCALE);
    QCOMPARE(img.cols, 1920);
    const int cx = 960, cy = 540;
    auto at = [&](int x, int y) { return int(img.at<std::uint8_t>(y, x)); };
    auto dark = [&](int x, int y) { return at(x, y) < 60; };
    auto light = [&](int x, int y) { return at(x, y) > 200; };

    // Ring: hole radius 100, outer radius 200 (edges within two pixels).
    QVERIFY(light(cx, cy));
    QVERIFY(light(cx + specimen::kRingInnerRadius - 3, cy));
    QVERIFY(dark(cx + specimen::kRingInnerRadius + 3, cy));
    QVERIFY(dark(cx, cy - specimen::kRingOuterRadius + 3));
    QVERIFY(light(cx, cy - specimen::kRingOuterRadius - 3));
    // Dots.
    QVERIFY(dark(cx - specimen::kDotOffsetX, cy + specimen::kDotOffsetY));
    QVERIFY(dark(cx + specimen::kDotOffsetX + specimen::kDotRadius - 3, cy - specimen::kDotOffsetY));
    QVERIFY(light(cx + specimen::kDotOffsetX + specimen::kDotRadius + 3, cy - specimen::kDotOffsetY + 20));
    // Square with sharp edges from column cx + 300.
    QVERIFY(light(cx + 297, cy + 50));
    QVERIFY(dark(cx + 302, cy + 50));
    QVERIFY(dark(cx + 497, cy - 97));
    QVERIFY(light(cx + 502, cy));
    // Grid line on column 100, background halfway between lines.
    QVERIFY(qAbs(at(100, 650) - specimen::kGridGrey) < 40);
    QVERIFY(light(150, 650));
    QVERIFY(qAbs(at(150, 700) - specimen::kGridGrey) < 40);
    // The turned square's centre is ink.
    QVERIFY(dark(cx - 400, cy));

    const cv::Mat colour = cv::imdecode(cv::Mat(1, length, CV_8UC1, frameBuffer().data()), cv::IMREAD_COLOR);
    const cv::Vec3b red = colour.at<cv::Vec3b>(cy + 300, cx - 150);
    QVERIFY(red[2] > 200 && red[1] < 60 && red[0] < 60);
}

void TestVirtualCaptureDevice::rawSpecimenLevels()
{
    // Limited-range BT.601, as the decoder reads raw frames.
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q71")));
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    int length = 0;
    QVERIFY(readFrame(device, length));
    QCOMPARE(length, 1920 * 1080 * 2);
    const int background = 16 + 219 * specimen::kBackground / 255;
    const int ink = 16 + 219 * specimen::kInk / 255;
    QVERIFY(qAbs(lumaAt(RawFormat::Yuyv, 1920, 960, 540) - background) <= 2);
    QVERIFY(qAbs(lumaAt(RawFormat::Yuyv, 1920, 960 + 150, 540) - ink) <= 2);
}

void TestVirtualCaptureDevice::pacing_data()
{
    QTest::addColumn<QString>("designation");
    QTest::newRow("Q33 30 fps MJPEG") << "Q33";
    QTest::newRow("Q57 50 fps NV12") << "Q57";
    QTest::newRow("Q71 25 fps YUYV 4K") << "Q71";
}

void TestVirtualCaptureDevice::pacing()
{
    QFETCH(QString, designation);
    const double fps = captureModesFor(designation).first().fps;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    int length = 0;
    {
        // On the device's time: a frame is due one period after the last one,
        // never sooner and never later.
        TestClock clock(TestClock::Mode::Jump);
        VirtualCaptureDevice device;
        clock.attach(device);
        QVERIFY(device.openModel(designation));
        const Clock::time_point opened = clock.now();
        QVERIFY(readFrame(device, length));
        QCOMPARE(clock.now(), opened);
        for (int i = 0; i < 5; ++i) {
            const Clock::time_point last = clock.now();
            QVERIFY(readFrame(device, length));
            QCOMPARE(clock.now() - last, period);
        }
        // After a stall of the reader no burst makes up for the ten periods
        // missed: what fell due comes at once, two frames at most, and the
        // next one a period after them.
        clock.advance(10 * period + period / 2);
        const Clock::time_point stalled = clock.now();
        int atOnce = 0;
        for (int i = 0; i < 20 && clock.now() == stalled; ++i) {
            QVERIFY(readFrame(device, length));
            if (clock.now() == stalled)
                ++atOnce;
        }
        QVERIFY2(atOnce >= 1 && atOnce <= 2, qPrintable(QStringLiteral("%1 frames at once").arg(atOnce)));
        QCOMPARE(clock.now() - stalled, period);
    }

    // On the steady clock, over a second: never faster than the mode. The
    // span holds no more than its periods plus two (the frame due at its
    // start and the one handed over at once after a stall); a busy machine
    // only makes it fewer.
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(designation));
    QVERIFY(readFrame(device, length)); // renders the target once
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    while (timer.elapsed() < 1000) {
        if (readFrame(device, length))
            ++frames;
    }
    const qint64 elapsed = timer.elapsed();
    const double rate = frames * 1000.0 / double(elapsed);
    const QString text =
        QStringLiteral("%1 frames in %2 ms, %3 fps, expected %4").arg(frames).arg(elapsed).arg(rate).arg(fps);
    QVERIFY2(frames <= int(double(elapsed) * fps / 1000.0) + 2, qPrintable(text));
}

void TestVirtualCaptureDevice::boundedByCapacity()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q71")));
    QVERIFY(device.set(CaptureDevice::FrameWidth, 1920));
    const int frameBytes = 1920 * 1080 * 2;
    std::vector<std::uint8_t> buffer(std::size_t(frameBytes) + 64, 0xAB);
    int length = -1;
    // Too small: dropped whole, nothing written.
    QVERIFY(!device.readRawFrame(buffer.data(), std::size_t(frameBytes) - 1, length));
    QCOMPARE(length, 0);
    QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xAB; }));
    // Exactly big enough: filled, and not a byte beyond.
    QVERIFY(device.readRawFrame(buffer.data(), std::size_t(frameBytes), length));
    QCOMPARE(length, frameBytes);
    QVERIFY(std::all_of(buffer.begin() + frameBytes, buffer.end(), [](std::uint8_t b) { return b == 0xAB; }));
}

void TestVirtualCaptureDevice::pauseAndResume()
{
    int length = 0;
    {
        // On the steady clock: a paused read gives up once its timeout has
        // passed, not before.
        VirtualCaptureDevice device;
        QVERIFY(device.openModel(QStringLiteral("Q61")));
        QVERIFY(readFrame(device, length));
        QVERIFY(device.set(CaptureDevice::Pan, -1));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!readFrame(device, length));
        QCOMPARE(length, 0);
        QVERIFY2(timer.elapsed() >= VirtualCaptureDevice::kReadTimeoutMs - 10,
                 qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }

    // On the device's time: exactly its timeout.
    TestClock clock(TestClock::Mode::Jump);
    VirtualCaptureDevice device;
    clock.attach(device);
    QVERIFY(device.openModel(QStringLiteral("Q61")));
    QVERIFY(readFrame(device, length));
    QVERIFY(device.set(CaptureDevice::Pan, -1));
    const Clock::time_point paused = clock.now();
    QVERIFY(!readFrame(device, length));
    QCOMPARE(length, 0);
    QCOMPARE(clock.now() - paused, std::chrono::milliseconds(VirtualCaptureDevice::kReadTimeoutMs));

    // A read waiting in the pause gets the first frame after the resume at
    // once: the clock stands still, so only the resume can end its wait.
    clock.hold();
    const Clock::time_point held = clock.now();
    const int waitsBefore = clock.waits();
    std::atomic<bool> done{false};
    std::atomic<bool> got{false};
    std::thread reader([&] {
        int n = 0;
        got = readFrame(device, n);
        done = true;
    });
    // A failed check returns early: the read must still end.
    auto joinReader = qScopeGuard([&] {
        clock.jump();
        reader.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(clock.waits() > waitsBefore, kWaitMs);
    QVERIFY(device.set(CaptureDevice::Pan, 1));
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), kWaitMs);
    QVERIFY(got);
    QCOMPARE(clock.now(), held);
    joinReader.dismiss();
    reader.join();

    // The stream goes on, a period later.
    clock.jump();
    QVERIFY(readFrame(device, length));
    QVERIFY(length > 0);
}

void TestVirtualCaptureDevice::registerCommands_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("twelveBit");
    QTest::newRow("Q71 gain") << "Q71" << 0x00 << 80 << false;
    QTest::newRow("Q71 contrast") << "Q71" << 0x05 << 254 << false;
    QTest::newRow("Q57 camera mode") << "Q57" << 0x0B << 2 << false;
    QTest::newRow("Q71LZ focus mode") << "Q71LZ" << 0x15 << 1 << false;
    QTest::newRow("Q73 red gain") << "Q73" << 0 << 2047 << true;
    QTest::newRow("Q53 green gain") << "Q53" << 2 << 512 << true;
    QTest::newRow("Q71LZ AF x") << "Q71LZ" << 3 << 4094 << true;
}

void TestVirtualCaptureDevice::registerCommands()
{
    QFETCH(QString, designation);
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(bool, twelveBit);
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(designation));
    if (twelveBit) {
        QVERIFY(device.set(CaptureDevice::Backlight, reg * 4096 + value));
        QCOMPARE(device.register12(reg), value);
        QCOMPARE(read12(device, reg), value);
    } else {
        QVERIFY(device.set(CaptureDevice::Contrast, reg * 256 + value));
        QCOMPARE(device.register8(reg), value);
        QCOMPARE(read8(device, reg), value);
        // The answer sits in the low bits; the register number above them.
        QCOMPARE(int(device.get(CaptureDevice::Contrast)) >> 8, reg);
    }
    // Exposure travels on property 12 unchanged.
    QVERIFY(device.set(CaptureDevice::Saturation, 16630));
    QCOMPARE(device.get(CaptureDevice::Saturation), 16630.0);
}

void TestVirtualCaptureDevice::registerEffects()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q75")));
    // Firmware version registers: read only, 0xFC the version number.
    QCOMPARE(read8(device, 0xFC), VirtualCaptureDevice::kFirmwareVersion);
    QVERIFY(device.set(CaptureDevice::Contrast, 0xFC00 + 3));
    QCOMPARE(read8(device, 0xFC), VirtualCaptureDevice::kFirmwareVersion);
    device.presetRegister8(0xFC, 4);
    QCOMPARE(read8(device, 0xFC), 4);

    // Mirror and flip both on: 1795.
    QVERIFY(device.set(CaptureDevice::Contrast, 1795));
    QCOMPARE(read8(device, 0x07), 3);

    // One-push white balance (2049) sets the colour gains.
    QVERIFY(device.set(CaptureDevice::Backlight, 2 * 4096 + 900));
    QVERIFY(device.set(CaptureDevice::Contrast, 2049));
    QCOMPARE(read12(device, 2), 256);
    QCOMPARE(read12(device, 0), 610);

    // The factory reset (63745) restores the settings, not the version.
    QVERIFY(device.set(CaptureDevice::Contrast, 0x0500 + 3));
    QVERIFY(device.set(CaptureDevice::Saturation, 500));
    QVERIFY(device.set(CaptureDevice::Contrast, 63745));
    QCOMPARE(read8(device, 0x05), 125);
    QCOMPARE(read8(device, 0x07), 0);
    QCOMPARE(read8(device, 0xFC), 4);
    QVERIFY(device.get(CaptureDevice::Saturation) != 500.0);
}

void TestVirtualCaptureDevice::badCommandsRefused()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q71")));
    const int before = read8(device, 0x00);
    for (double bad : {-1.0, 65536.0, 1e12, std::nan("")})
        QVERIFY(!device.set(CaptureDevice::Contrast, bad));
    QVERIFY(!device.set(CaptureDevice::Backlight, -4096.0));
    QCOMPARE(read8(device, 0x00), before);
    QVERIFY(!device.set(CaptureDevice::FrameWidth, 1234));
    QCOMPARE(device.get(CaptureDevice::FrameWidth), 3840.0);
    QVERIFY(!device.set(99, 1.0));
}

void TestVirtualCaptureDevice::plainControlsOnQ31()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q31")));
    QVERIFY(device.set(CaptureDevice::Contrast, 2049));
    QCOMPARE(device.get(CaptureDevice::Contrast), 2049.0);
    QCOMPARE(device.register8(0x08), 0);
    QVERIFY(device.set(CaptureDevice::Brightness, 33329));
    QCOMPARE(device.get(CaptureDevice::Brightness), 33329.0);
    QVERIFY(device.set(CaptureDevice::AutoExposureOn, 0));
    QCOMPARE(device.get(CaptureDevice::AutoExposure), 0.75);
    QVERIFY(device.set(CaptureDevice::AutoExposureOff, 0));
    QCOMPARE(device.get(CaptureDevice::AutoExposure), 0.25);
}

void TestVirtualCaptureDevice::concurrentControlsDuringReads()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q47")));
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
        while (!stop) {
            int n = 0;
            if (device.readRawFrame(buffer.data(), buffer.size(), n) && n > 0)
                ++frames;
        }
    });
    std::thread pauser([&] {
        for (int i = 0; i < 20 && !stop; ++i) {
            device.set(CaptureDevice::Pan, i % 2 ? 1 : -1);
            QThread::msleep(10);
        }
        device.set(CaptureDevice::Pan, 1);
    });
    // Register writes and read-backs from this thread meanwhile; this thread
    // is the only one using the mailbox, so every read-back must hold.
    QElapsedTimer timer;
    timer.start();
    int round = 0;
    while (timer.elapsed() < 600) {
        const int value = round % 255;
        QVERIFY(device.set(CaptureDevice::Contrast, 0x02 * 256 + value));
        QCOMPARE(read8(device, 0x02), value);
        QVERIFY(device.set(CaptureDevice::Backlight, 1 * 4096 + round % 4095));
        QCOMPARE(read12(device, 1), round % 4095);
        ++round;
    }
    pauser.join();
    QTRY_VERIFY_WITH_TIMEOUT(frames > 5, 30000);
    stop = true;
    reader.join();
}

void TestVirtualCaptureDevice::releaseAndUnplugEndReads()
{
    for (bool unplug : {false, true}) {
        // The read waits in a pause on a clock that stands still: only the
        // release or the unplugging can end it, never its timeout.
        TestClock clock(TestClock::Mode::Hold);
        VirtualCaptureDevice device;
        clock.attach(device);
        QVERIFY(device.openModel(QStringLiteral("Q33")));
        QVERIFY(device.set(CaptureDevice::Pan, -1));
        const Clock::time_point held = clock.now();
        std::atomic<bool> done{false};
        std::atomic<bool> got{true};
        std::thread reader([&] {
            int n = 0;
            got = device.readRawFrame(frameBuffer().data(), frameBuffer().size(), n);
            done = true;
        });
        auto joinReader = qScopeGuard([&] {
            clock.jump();
            reader.join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(clock.waits() > 0, kWaitMs);
        if (unplug)
            device.unplug();
        else
            device.release();
        QTRY_VERIFY2_WITH_TIMEOUT(done.load(),
                                  unplug ? "read not ended by the unplugging" : "read not ended by the release", kWaitMs);
        QVERIFY(!got);
        QCOMPARE(clock.now(), held);
        joinReader.dismiss();
        reader.join();

        QVERIFY(!device.isOpened());
        QCOMPARE(device.get(CaptureDevice::FrameWidth), 0.0);
        QVERIFY(!device.set(CaptureDevice::Contrast, 2049));
        // Nothing left to wait for: a read returns without a moment of the
        // device's time passing.
        clock.jump();
        const Clock::time_point ended = clock.now();
        int length = -1;
        QVERIFY(!readFrame(device, length));
        QCOMPARE(length, 0);
        QCOMPARE(clock.now(), ended);
    }
}

void TestVirtualCaptureDevice::unknownDesignation()
{
    VirtualCaptureDevice device;
    QVERIFY(!device.openModel(QStringLiteral("Q99")));
    QVERIFY(!device.isOpened());
    QVERIFY(specimen::frame(RawFormat::Mjpeg, 0, 0)->empty());
}

QTEST_GUILESS_MAIN(TestVirtualCaptureDevice)
#include "tst_virtualcapturedevice.moc"
