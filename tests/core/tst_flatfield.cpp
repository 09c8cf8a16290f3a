/*
 * Tests the flat-field correction. blendMask gives a float weight per pixel, 1 inside a centred
 * ellipse and falling linearly to 0 at the frame border, and halfMask subsamples it. gainBytes
 * turns an RGB reference into one byte per pixel, measured against the mean of an 11 x 11 centre
 * window; gainFromGrey turns those bytes into float gains, and applyGain raises an RGB888 image by
 * them. Gain bytes are stored and read as an 8-bit BMP, and the MessagePassing hub arms a gain map
 * and hands out maps resampled for frame sizes of the same aspect. initTestCase writes the stored
 * picture the hub is expected to have loaded.
 */
#include "FailingFolder.h"
#include "FlatField.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <memory>
#include <thread>

class TestFlatField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_hubFolder.reset(); }

    void blendWeights_data();
    void blendWeights();
    void maskIsFiniteAndBounded();
    void halfMaskTakesEvenSamples();
    void ellipseCoveringFrameGivesOnes();
    void gain_data();
    void gain();

    void gainBytes_data();
    void gainBytes();
    void gainBytesOfNothing();
    void storedGainsReArmAfterRestart();
    void hostileGainPictureIsRefusedUnread_data();
    void hostileGainPictureIsRefusedUnread();
    void failedWriteKeepsEarlierPicture_data();
    void failedWriteKeepsEarlierPicture();
    void mapForFramesOfTheSameAspect();
    void readersSeeWholeMapsWhileArming();

private:
    // A reference of grey value `outer`, its 11 x 11 centre of `centre`.
    static cv::Mat reference(int centre, int outer);

    // Mask of a 1920 x 1080 frame with half-axes 800 and 500, made once and shared by every weight
    // row.
    cv::Mat m_mask;
    // Lives for the whole run, so the stored gain picture stays in place for the tests that read
    // it.
    std::unique_ptr<TestDataFolder> m_hubFolder;
    // Bytes of the stored reference, the standard that the hub's loaded map and the read-back
    // checks compare against.
    cv::Mat m_storedBytes;
};

cv::Mat TestFlatField::reference(int centre, int outer)
{
    // A tenth of 1080p; the centre block starts at column 91, row 49, so it is centred on column
    // 96, row 54.
    cv::Mat rgb(108, 192, CV_8UC3, cv::Scalar::all(outer));
    rgb(cv::Rect(96 - 5, 54 - 5, 11, 11)).setTo(cv::Scalar::all(centre));
    return rgb;
}

void TestFlatField::initTestCase()
{
    m_mask = FlatField::blendMask(1920, 1080, 800, 500);
    // The gains a flat-field reference stored before the program started.
    m_hubFolder = std::make_unique<TestDataFolder>();
    cv::Mat rgb = reference(200, 100);
    // The 40 leftmost columns become grey 80: 200 / 80 - 1 = 1.5, a stored byte of 150.
    rgb.colRange(0, 40).setTo(cv::Scalar::all(80));
    m_storedBytes = FlatField::gainBytes(rgb);
    QString reason;
    QVERIFY2(FlatField::writeGainPicture(m_storedBytes, m_hubFolder->file("pinjie/YinYingData.bmp"), &reason),
             qPrintable(reason));
}

void TestFlatField::blendWeights_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("weight");
    QTest::newRow("centre") << 0 << 0 << 1.0;
    QTest::newRow("end of major axis") << 800 << 0 << 1.0;
    QTest::newRow("end of minor axis") << 0 << 500 << 1.0;
    QTest::newRow("left border") << -960 << 0 << 0.0;
    QTest::newRow("top border") << 0 << -540 << 0.0;
    // Linear along the axis between ellipse and border: (960 - 900) / (960 - 800) = 0.375.
    QTest::newRow("between ellipse and right border") << 900 << 0 << 0.375;
    // (540 - 539) / (540 - 500) = 0.025, because the last row lies one pixel inside the border.
    QTest::newRow("bottom row") << 0 << 539 << 0.025;
    // On the diagonal to the top-left corner two border lines meet: q is the
    // corner distance either way, so the weight there is 0.
    QTest::newRow("top-left corner") << -960 << -540 << 0.0;
}

void TestFlatField::blendWeights()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(double, weight);
    QCOMPARE(m_mask.rows, 1080);
    QCOMPARE(m_mask.cols, 1920);
    // Offsets count from row 540, column 960, and the 1e-5 margin allows for float rounding.
    QVERIFY(qAbs(double(m_mask.at<float>(540 + dy, 960 + dx)) - weight) < 1e-5);
}

void TestFlatField::maskIsFiniteAndBounded()
{
    // Also a 641 x 479 frame that the ellipse covers entirely, and a 100 x 60 frame whose ellipse
    // has half-axes of 10 and 500.
    for (const cv::Mat& mask : {m_mask, FlatField::blendMask(641, 479, 800, 500), FlatField::blendMask(100, 60, 10, 500)}) {
        for (int i = 0; i < mask.rows; ++i) {
            for (int j = 0; j < mask.cols; ++j) {
                const float w = mask.at<float>(i, j);
                // Rounding may take a weight up to 1e-5 below 0, but never above 1, and never to
                // NaN or infinity.
                QVERIFY2(std::isfinite(w) && w >= -1e-5f && w <= 1.0f, qPrintable(QStringLiteral("%1,%2").arg(i).arg(j)));
            }
        }
    }
}

void TestFlatField::halfMaskTakesEvenSamples()
{
    const cv::Mat small = FlatField::blendMask(101, 61, 20, 10);
    const cv::Mat half = FlatField::halfMask(small);
    // Odd sizes round down, 61 rows to 30 and 101 columns to 50; each weight is the one at the
    // even row and column, with no averaging.
    QCOMPARE(half.rows, 30);
    QCOMPARE(half.cols, 50);
    for (int i = 0; i < half.rows; ++i)
        for (int j = 0; j < half.cols; ++j)
            QCOMPARE(half.at<float>(i, j), small.at<float>(2 * i, 2 * j));
}

void TestFlatField::ellipseCoveringFrameGivesOnes()
{
    const cv::Mat mask = FlatField::blendMask(640, 480, 800, 500);
    // Both half-axes reach past the 320 x 240 half-frame, so no pixel lies outside the ellipse.
    QCOMPARE(cv::countNonZero(mask != 1.0f), 0);
}

void TestFlatField::gain_data()
{
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // The gain is grey / 100, and a value becomes value * (1 + gain), cut at 255: 60 * 2 = 120,
    // 200 * 2 is capped to 255, and grey 0 leaves 77 as it is.
    QTest::newRow("gain 1 doubles") << 100 << 60 << 120;
    QTest::newRow("limited to 255") << 100 << 200 << 255;
    QTest::newRow("gain 0 keeps") << 0 << 77 << 77;
    QTest::newRow("truncated") << 33 << 10 << 13; // 10 + 3.3
}

void TestFlatField::gain()
{
    QFETCH(int, grey);
    QFETCH(int, value);
    QFETCH(int, expected);
    // A matrix of 4 rows by 6 columns matches a 6 x 4 QImage, which is sized width first.
    const cv::Mat gain = FlatField::gainFromGrey(cv::Mat(4, 6, CV_8UC1, cv::Scalar(grey)));
    QImage img(6, 4, QImage::Format_RGB888);
    img.fill(QColor(value, value, value));
    QVERIFY(FlatField::applyGain(img, gain));
    QCOMPARE(img.pixelColor(3, 2), QColor(expected, expected, expected));

    QImage other(7, 4, QImage::Format_RGB888); // calibrated for another size: unchanged
    other.fill(QColor(value, value, value));
    QVERIFY(!FlatField::applyGain(other, gain));
    QCOMPARE(other.pixelColor(0, 0), QColor(value, value, value));
    QVERIFY(!FlatField::applyGain(img, cv::Mat()));
}

void TestFlatField::gainBytes_data()
{
    QTest::addColumn<int>("centre");
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<int>("byte");
    // The byte is (centre mean / grey - 1) * 100, truncated and cut at 255, and 0 where the pixel
    // is at least as bright as the centre: 200 / 100 - 1 = 1 gives 100.
    QTest::newRow("as bright as the centre") << 200 << QColor(200, 200, 200) << 0;
    QTest::newRow("brighter") << 200 << QColor(250, 250, 250) << 0;
    QTest::newRow("half the centre") << 200 << QColor(100, 100, 100) << 100;
    QTest::newRow("just above 28 %") << 200 << QColor(57, 57, 57) << 250; // 200 / 57 - 1
    // 200 / 56 - 1 = 2.57 would give 257, more than a byte holds.
    QTest::newRow("below 28 %: limited") << 200 << QColor(56, 56, 56) << 255;
    // A black pixel or a black centre gives 0 instead of a division by zero.
    QTest::newRow("grey 0") << 200 << QColor(0, 0, 0) << 0;
    QTest::newRow("centre mean 0") << 0 << QColor(100, 100, 100) << 0;
    // Red alone is grey 76 in RGB order (it would be 29 read as BGR).
    QTest::newRow("red reads as grey 76") << 200 << QColor(255, 0, 0) << 163;
}

void TestFlatField::gainBytes()
{
    QFETCH(int, centre);
    QFETCH(QColor, pixel);
    QFETCH(int, byte);
    cv::Mat rgb = reference(centre, 150);
    // cv::Vec3b is filled red, green, blue in that order, because gainBytes reads the picture as
    // RGB.
    rgb.at<cv::Vec3b>(10, 20) = cv::Vec3b(uchar(pixel.red()), uchar(pixel.green()), uchar(pixel.blue()));
    const cv::Mat bytes = FlatField::gainBytes(rgb);
    QCOMPARE(bytes.type(), CV_8UC1);
    QCOMPARE(bytes.size(), rgb.size());
    QCOMPARE(int(bytes.at<uchar>(10, 20)), byte);
    QCOMPARE(int(bytes.at<uchar>(54, 96)), 0); // the centre itself
    if (centre == 0)
        QCOMPARE(cv::countNonZero(bytes), 0);

    // The mean is an integer: 12220 / 121 is 100, so grey 50 gets 100, not 101.
    cv::Mat uneven = reference(100, 50);
    // One centre pixel of 100 becomes 220, raising the window sum from 12100 to 12220; an exact
    // mean of about 100.99 would give 101 at the corner instead.
    uneven.at<cv::Vec3b>(54, 96) = cv::Vec3b(220, 220, 220);
    QCOMPARE(int(FlatField::gainBytes(uneven).at<uchar>(0, 0)), 100);
}

void TestFlatField::gainBytesOfNothing()
{
    QVERIFY(FlatField::gainBytes(cv::Mat()).empty());
    // Smaller than the centre window: the window is clipped, nothing read beyond.
    const cv::Mat tiny = FlatField::gainBytes(cv::Mat(3, 4, CV_8UC3, cv::Scalar::all(9)));
    QCOMPARE(tiny.size(), cv::Size(4, 3));
    // Every pixel, the clipped window included, is grey 9, so every byte is 0.
    QCOMPARE(cv::countNonZero(tiny), 0);
}

void TestFlatField::storedGainsReArmAfterRestart()
{
    // The hub started in initTestCase's data folder: the picture written there re-arms.
    const QString file = m_hubFolder->file("pinjie/YinYingData.bmp");
    QFile bmp(file);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // Offset 28 holds the bits-per-pixel field of the BMP info header, which follows the 14-byte
    // file header that begins with the BM signature.
    const QByteArray head = bmp.read(30);
    QVERIFY(head.startsWith("BM"));
    QCOMPARE(int(uchar(head.at(28))), 8); // bits per pixel: one grey byte

    MessagePassing* hub = MessagePassing::instance();
    // This test runs before any test that arms the hub, so a loaded flag here can only come from
    // the stored picture.
    QVERIFY(hub->m_bYinYingLoaded);
    // At the stored size, the map must equal gainFromGrey of the stored bytes exactly.
    const cv::Mat map = hub->yinYingFor(QSize(192, 108));
    QCOMPARE(map.type(), CV_32FC1);
    QCOMPARE(map.at<float>(50, 10), 1.5f); // grey 80 against a centre of 200: byte 150
    QCOMPARE(map.at<float>(50, 100), 0.0f); // the centre
    const cv::Mat expected = FlatField::gainFromGrey(m_storedBytes);
    QCOMPARE(cv::countNonZero(map != expected), 0);

    // A stitched pixel of 100 under a byte of 100 becomes 200.
    QImage frame(192, 108, QImage::Format_RGB888);
    frame.fill(QColor(100, 100, 100));
    QVERIFY(FlatField::applyGain(frame, hub->yinYingFor(frame.size())));
    QCOMPARE(frame.pixelColor(150, 100), QColor(200, 200, 200)); // grey 100 against 200: byte 100
    QCOMPARE(frame.pixelColor(96, 54), QColor(100, 100, 100));
}

void TestFlatField::hostileGainPictureIsRefusedUnread_data()
{
    hostile::addColumns();
    hostile::addRows();
}

void TestFlatField::hostileGainPictureIsRefusedUnread()
{
    QFETCH(QString, kind);
    TestDataFolder folder;
    const QString path = folder.file("pinjie/YinYingData.bmp");
    QVERIFY(hostile::make(kind, path));
    // Memory growth is measured from here on, so the picture has to be refused before a large
    // buffer is made for it.
    const hostile::PeakGrowth peak;
    QVERIFY(FlatField::readGainPicture(path).empty());
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    // What the program wrote itself reads back byte for byte.
    QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
    QString reason;
    QVERIFY(FlatField::writeGainPicture(m_storedBytes, path, &reason));
    const cv::Mat back = FlatField::readGainPicture(path);
    QCOMPARE(back.size(), m_storedBytes.size());
    QCOMPARE(cv::countNonZero(back != m_storedBytes), 0);
}

void TestFlatField::failedWriteKeepsEarlierPicture_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("a file where the folder should be") << QStringLiteral("blocked/YinYingData.bmp");
    QTest::newRow("a folder where the picture should be") << QStringLiteral("taken");
    QTest::newRow("a folder nobody may write") << QStringLiteral("/proc/zeltora/YinYingData.bmp");
    QTest::newRow("a disk that fills part-way") << QStringLiteral("nearly/YinYingData.bmp");
}

void TestFlatField::failedWriteKeepsEarlierPicture()
{
    QFETCH(QString, where);
    TestDataFolder folder;
    QVERIFY(folder.write("blocked", "not a folder"));
    QVERIFY(QDir().mkpath(folder.file("taken/inside")));
    QVERIFY(QDir().mkpath(folder.file("nearly")));
    FailingFolder nearly(FailingFolder::NearlyFull, folder.file("nearly"));
    const bool partWay = where.startsWith(QLatin1String("nearly"));
    if (partWay && !nearly.arm())
        QSKIP(qPrintable(nearly.why()));
    // An absolute path is used as it stands; every other row's path goes into the test's data
    // folder.
    const QString path = where.startsWith('/') ? where : folder.file(where);
    QString reason;
    // 120 KB of gains where 32 KB are left.
    QVERIFY(!FlatField::writeGainPicture(cv::Mat(300, 400, CV_8UC1, cv::Scalar(7)), path, &reason));
    QVERIFY2(!reason.isEmpty(), qPrintable(path));
    if (partWay) {
        QCOMPARE(reason, nearly.reason());
        // No partial or temporary file may be left in the nearly full folder.
        QCOMPARE(QDir(folder.file("nearly")).entryList(QDir::Files), QStringList());
    }
    // The obstacles survive: the file keeps its 12 bytes of not a folder, and the folder keeps its
    // contents.
    QCOMPARE(QFile(folder.file("blocked")).size(), qint64(12));
    QVERIFY(QDir(folder.file("taken/inside")).exists());

    // Nothing to write: reported, and the picture written before stays.
    const QString kept = folder.file("pinjie/YinYingData.bmp");
    QVERIFY(FlatField::writeGainPicture(cv::Mat(4, 4, CV_8UC1, cv::Scalar(7)), kept, &reason));
    // After the empty write is refused, the 4 x 4 picture written just before must stay readable
    // and unchanged.
    QVERIFY(!FlatField::writeGainPicture(cv::Mat(), kept, &reason));
    QVERIFY(!reason.isEmpty());
    // The picture is read back with OpenCV's own decoder, independent of readGainPicture.
    const cv::Mat back = cv::imread(kept.toUtf8().toStdString(), cv::IMREAD_GRAYSCALE);
    QCOMPARE(back.size(), cv::Size(4, 4));
    QCOMPARE(int(back.at<uchar>(3, 3)), 7);
}

void TestFlatField::mapForFramesOfTheSameAspect()
{
    MessagePassing* hub = MessagePassing::instance();
    // A 4K reference: left half gain 1, right half 0.5.
    cv::Mat gain(2160, 3840, CV_32FC1, cv::Scalar(1.0f));
    gain.colRange(1920, 3840).setTo(0.5f);
    hub->armYinYing(gain);
    gain.setTo(9.0f); // the hub holds its own copy
    QVERIFY(hub->m_bYinYingLoaded);

    const cv::Mat own = hub->yinYingFor(QSize(3840, 2160));
    QCOMPARE(own.size(), cv::Size(3840, 2160));
    QCOMPARE(own.at<float>(0, 0), 1.0f);

    const cv::Mat hd = hub->yinYingFor(QSize(1920, 1080));
    QCOMPARE(hd.size(), cv::Size(1920, 1080));
    // Halved, column 100 still lies in the gain-1 half, and column 1800 (3600 at 4K) lies in the
    // gain-0.5 half.
    QCOMPARE(hd.at<float>(500, 100), 1.0f);
    QCOMPARE(hd.at<float>(500, 1800), 0.5f);
    // Resampled once: the next 1080p frame gets the same map.
    QCOMPARE(hub->yinYingFor(QSize(1920, 1080)).data, hd.data);
    // Another aspect: frames stay uncorrected.
    QVERIFY(hub->yinYingFor(QSize(640, 480)).empty());
    QVERIFY(hub->yinYingFor(QSize(1920, 1081)).empty());
    QVERIFY(hub->yinYingFor(QSize()).empty());

    // A new reference replaces both; maps already handed out stay as they were.
    hub->armYinYing(cv::Mat(1080, 1920, CV_32FC1, cv::Scalar(0.25f)));
    QCOMPARE(hub->yinYingFor(QSize(1920, 1080)).at<float>(0, 0), 0.25f);
    QVERIFY(hub->yinYingFor(QSize(3840, 2160)).data != own.data);
    QCOMPARE(hd.at<float>(500, 100), 1.0f);
    QCOMPARE(own.at<float>(0, 0), 1.0f);
    // Nothing usable to arm: the armed map stays.
    hub->armYinYing(cv::Mat());
    QCOMPARE(hub->yinYingFor(QSize(1920, 1080)).at<float>(0, 0), 0.25f);
}

void TestFlatField::readersSeeWholeMapsWhileArming()
{
    // Writer threads take the map while the page arms new ones: each map a
    // reader gets is one of the armed maps, complete.
    MessagePassing* hub = MessagePassing::instance();
    // The armed map is 128 x 72 and each read asks for 64 x 36, so every read gets a map resampled
    // from whichever reference is armed at that moment.
    hub->armYinYing(cv::Mat(72, 128, CV_32FC1, cv::Scalar(0.5f)));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const cv::Mat map = hub->yinYingFor(QSize(64, 36));
            if (map.empty())
                continue;
            double lo = 0, hi = 0;
            cv::minMaxLoc(map, &lo, &hi);
            // Each armed map holds one value throughout, so any spread between lowest and highest
            // means parts of two references were mixed.
            if (lo != hi)
                ++torn;
            ++reads;
        }
    });
    // The loop arms at least 200 times, and keeps going until the reader has made 50 non-empty
    // reads, so the two threads overlap for a while.
    for (int i = 0; i < 200 || reads.load() < 50; ++i)
        hub->armYinYing(cv::Mat(72, 128, CV_32FC1, cv::Scalar(float(i % 7) / 4.0f)));
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
}

QTEST_MAIN(TestFlatField)
#include "tst_flatfield.moc"
