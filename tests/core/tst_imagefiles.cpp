/*
 * Checks the reader and writer of picture files: readPictureFile must refuse hostile files without
 * decoding them, scale pictures within the limits to the size asked, and leave a missing file to
 * its caller. saveImageFile and copyFileWhole must pass on the system's reason when a disk fails.
 * Each case works in a fresh TestDataFolder and catches "[Picture]" log lines in a WarningLog;
 * both are made in init and dropped in cleanup. The reading cases measure memory growth with
 * hostile::PeakGrowth. The failing-disk cases set up their files first and arm the FailingFolder
 * only afterwards.
 */
#include "FailingFolder.h"
#include "HostilePictures.h"
#include "ImageFiles.h"
#include "TestDataFolder.h"
#include "WarningLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <cerrno>
#include <memory>

// The one reader every picture from disk goes through, and the writer's reasons.
class TestImageFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hostilePicturesAreRefusedUndecoded_data();
    void hostilePicturesAreRefusedUndecoded();
    void picturesWithinTheLimitsAreRead_data();
    void picturesWithinTheLimitsAreRead();
    void largePictureIsDecodedAtItsShownSize();
    void missingFileIsLeftToTheCaller();
    void failedSaveGivesTheSystemsReason_data();
    void failedSaveGivesTheSystemsReason();

private:
    std::unique_ptr<TestDataFolder> m_data;
    // Ours only: the decoders have their own say about broken data.
    std::unique_ptr<WarningLog> m_log;
};

void TestImageFiles::init()
{
    m_data = std::make_unique<TestDataFolder>();
    // Only lines tagged "[Picture]" are collected, so each case can count exactly what the reader
    // logged.
    m_log = std::make_unique<WarningLog>(QStringLiteral("[Picture]"));
}

void TestImageFiles::cleanup()
{
    // The log is dropped before the folder, the reverse of the order init makes them in.
    m_log.reset();
    m_data.reset();
}

void TestImageFiles::hostilePicturesAreRefusedUndecoded_data()
{
    hostile::addColumns();
    hostile::addRows();
}

void TestImageFiles::hostilePicturesAreRefusedUndecoded()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString path = m_data->file(QStringLiteral("pics/hostile.jpg"));
    // hostile::make writes the kind of file this row names to the path, and fails the case if it
    // can't.
    QVERIFY(hostile::make(kind, path));

    // Whole, and at a thumbnail's size: neither decodes, neither waits on a FIFO.
    // Nothing ever writes to the FIFO and the device never ends: a read that
    // waited on either would not return at all (the case's time limit says so).
    for (const QSize shown : {QSize(), QSize(264, 0)}) {
        // Cleared on each pass, so the check for a single log line holds separately for the whole
        // read and the thumbnail read.
        m_log->clear();
        // Made inside the loop, so each pass measures only its own read.
        const hostile::PeakGrowth peak;
        QVERIFY(peak.valid());
        QString reason;
        const QImage image = readPictureFile(path, shown, &reason);
        QVERIFY(image.isNull());
        QVERIFY(!reason.isEmpty());
        QVERIFY2(reason.contains(why), qPrintable(reason));
        QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
        // Logged once, with the file and the reason.
        const QStringList logged = m_log->lines();
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(path));
        QVERIFY(logged.first().contains(reason));
    }
}

void TestImageFiles::picturesWithinTheLimitsAreRead_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("JPEG whole") << QByteArray("JPG") << QSize(400, 300) << QSize() << QSize(400, 300);
    // 400 x 300 scaled to a width of 100 keeps the ratio: 300 * 100 / 400 = 75.
    QTest::newRow("PNG to a width") << QByteArray("PNG") << QSize(400, 300) << QSize(100, 0) << QSize(100, 75);
    // To a height of 30: 400 * 30 / 300 = 40.
    QTest::newRow("BMP to a height") << QByteArray("BMP") << QSize(400, 300) << QSize(0, 30) << QSize(40, 30);
    // When both sides are given, the picture is fitted to them exactly and the ratio is not kept.
    QTest::newRow("JPEG to a size") << QByteArray("JPG") << QSize(400, 300) << QSize(50, 50) << QSize(50, 50);
    // 601 * 100 / 1001 = 60.04, so the height comes out as 60.
    QTest::newRow("JPEG of odd sides to a width") << QByteArray("JPG") << QSize(1001, 601) << QSize(100, 0)
                                                  << QSize(100, 60);
    // The sides of the largest stitched picture are still ours.
    QTest::newRow("JPEG 21000 wide") << QByteArray("lying") << QSize(21000, 8) << QSize() << QSize(21000, 8);
}

void TestImageFiles::picturesWithinTheLimitsAreRead()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(QSize, expected);
    // The file's suffix is the format in lower case, for example "JPG" gives picture.jpg.
    const QString path = m_data->file(QStringLiteral("picture.") + QString::fromLatin1(format).toLower());
    if (format == "lying") {
        QVERIFY(m_data->write(QStringLiteral("picture.lying"), hostile::lyingPicture("jpg", size)));
    } else {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 200));
        QVERIFY(picture.save(path, format.constData()));
    }
    QString reason;
    const QImage image = readPictureFile(path, shown, &reason);
    QVERIFY2(!image.isNull(), qPrintable(reason));
    QCOMPARE(image.size(), expected);
    if (format != "lying") {
        const QColor centre = image.pixelColor(expected.width() / 2, expected.height() / 2);
        // A tolerance of 8 on each channel allows for JPEG's loss against the fill colour (30, 60,
        // 200).
        QVERIFY(qAbs(centre.blue() - 200) < 8 && qAbs(centre.red() - 30) < 8);
    }
    // A good read must log nothing at all.
    QVERIFY(m_log->lines().isEmpty());
}

void TestImageFiles::largePictureIsDecodedAtItsShownSize()
{
    const QString path = m_data->file(QStringLiteral("large.jpg"));
    {
        QImage large(6000, 4000, QImage::Format_RGB32);
        large.fill(Qt::darkRed);
        QVERIFY(large.save(path, "JPG"));
    }
    // 6000 x 4000 decoded whole is 94 MB: the measure sees it ...
    {
        const hostile::PeakGrowth peak;
        QCOMPARE(readPictureFile(path).size(), QSize(6000, 4000));
        // 6000 * 4000 * 4 bytes is 93,750 KiB, well above the 81,920 KiB bound, so the measure
        // does see a whole decode.
        QVERIFY2(peak.kib() > 80 * 1024, qPrintable(QString::number(peak.kib())));
    }
    // ... and a thumbnail never comes near it.
    const hostile::PeakGrowth peak;
    // 4000 * 264 / 6000 = 176. The 264 x 176 result at 4 bytes a pixel is about 181 KiB, far under
    // the bound.
    QCOMPARE(readPictureFile(path, QSize(264, 0)).size(), QSize(264, 176));
    QVERIFY2(peak.kib() < 24 * 1024, qPrintable(QString::number(peak.kib())));
}

void TestImageFiles::missingFileIsLeftToTheCaller()
{
    QString reason;
    QVERIFY(readPictureFile(m_data->file(QStringLiteral("gone.png")), QSize(), &reason).isNull());
    // The reason is the system's text for ENOENT, and nothing is logged: reporting a missing file
    // is left to the caller.
    QCOMPARE(reason, qt_error_string(ENOENT));
    QVERIFY(m_log->lines().isEmpty());
}

void TestImageFiles::failedSaveGivesTheSystemsReason_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("full disk") << int(FailingFolder::Full);
    QTest::newRow("disk full part-way") << int(FailingFolder::NearlyFull);
    QTest::newRow("read-only disk") << int(FailingFolder::ReadOnly);
}

void TestImageFiles::failedSaveGivesTheSystemsReason()
{
    QFETCH(int, kind);
    const QString folder = m_data->file(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // Created before any file is written, but it only starts failing when arm is called.
    FailingFolder disk(FailingFolder::Kind(kind), folder);
    QImage old(32, 32, QImage::Format_RGB32);
    old.fill(Qt::green);
    QVERIFY(old.save(folder + QStringLiteral("/shot.png")));
    QFile oldFile(folder + QStringLiteral("/shot.png"));
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    // The old file's bytes are kept, to show at the end that the failed saves left it as it was.
    const QByteArray before = oldFile.readAll();
    oldFile.close();
    // Noise, so that no encoder fits it in a few bytes.
    QImage picture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x + 3 * y) % 256));
    // And a file of it elsewhere, to be copied in.
    const QString elsewhere = m_data->file(QStringLiteral("logo.bmp"));
    QVERIFY(picture.save(elsewhere));
    // Some systems can't provide a failing disk of this kind, so the case is skipped with the
    // reason.
    if (!disk.arm())
        QSKIP(qPrintable(disk.why()));

    for (const char* format : {"png", "jpg", "bmp"}) {
        QString reason;
        // Each save targets shot.<format>, so the png save tries to replace the existing shot.png.
        QVERIFY(!saveImageFile(picture, folder + QStringLiteral("/shot.") + QLatin1String(format), format, 100, &reason));
        QVERIFY2(reason.contains(disk.reason()), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(format), reason)));
    }
    QString reason;
    QVERIFY(!copyFileWhole(elsewhere, folder + QStringLiteral("/logo.bmp"), &reason));
    QVERIFY2(reason.contains(disk.reason()), qPrintable(QStringLiteral("copy: %1").arg(reason)));
    // The picture already there is as it was, and nothing was left beside it.
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    QCOMPARE(oldFile.readAll(), before);
    // Only the old file is in the folder: neither the failed saves nor the failed copy left any
    // partial or temporary file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("shot.png")});
}

QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
