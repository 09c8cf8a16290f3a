/*
 * Drives the frame writer ThreaSaveImg and its network counterpart ThreaSaveImgNet through the
 * shared MessagePassing hub. It checks both the static helpers (stamp placement, output size,
 * stitch gain) and full saves. Each save test builds a one-colour frame and starts a writer that
 * deletes itself when done. It then inspects the files, thumbnails, history entries and hub
 * signals the writer left. The hub is a single process-wide instance, so its image type is reset
 * before every test, and the test that arms the gain map runs last so earlier composition tests
 * see uncorrected frames.
 */
#include "FailingFolder.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "ThreaSaveImg.h"
#include "ThreaSaveImgNet.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <vector>

class TestThreaSaveImg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_hubFolder.reset(); }
    void init();

    void stampCorners_data();
    void stampCorners();
    void outputSizes_data();
    void outputSizes();
    void stitchGain_data();
    void stitchGain();

    void directSaveWritesFileThumbnailAndHistory_data();
    void directSaveWritesFileThumbnailAndHistory();
    void askedNameGoesToSaveDialog();
    void stampIsDrawnInTheChosenCorner();
    void overlayTypesUsePrivateHandOverFile();
    void compositionTypesEmitTheirSignals();
    void failedSaveRecordsNothing_data();
    void failedSaveRecordsNothing();
    void networkReSaver_data();
    void networkReSaver();
    void networkReSaverLeavesHostilePicturesAlone_data();
    void networkReSaverLeavesHostilePicturesAlone();
    // Arms the hub's gain map: last.
    void stitchFramesTakeTheArmedMap();

private:
    // Starts a writer on a frame of one colour and waits until it has deleted itself.
    void runWriter(const QString& path, int type, bool autoName, bool timeSign = false, int timePos = 0,
                   const QString& camera = QStringLiteral("UVCCamera_Q41"), QSize size = QSize(640, 480));

    std::unique_ptr<TestDataFolder> m_hubFolder;
    MessagePassing* m_hub = nullptr;
    std::vector<uchar> m_frame;
};

void TestThreaSaveImg::initTestCase()
{
    // The data folder is made before the hub is first fetched; the save tests build their target
    // paths from it.
    m_hubFolder = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
}

void TestThreaSaveImg::init()
{
    // Several tests change the hub's image type; resetting it to png before each test keeps one
    // test's choice from leaking into the next.
    m_hub->m_strImgType = QStringLiteral("png");
}

void TestThreaSaveImg::runWriter(const QString& path, int type, bool autoName, bool timeSign, int timePos,
                                 const QString& camera, QSize size)
{
    // Three bytes per pixel, set to 20, 40, 200; the tests later read these back as QColor(20, 40,
    // 200), so the first byte of each pixel lands in the red channel.
    m_frame.assign(std::size_t(size.width()) * size.height() * 3, 0);
    for (std::size_t i = 0; i < m_frame.size(); i += 3) {
        m_frame[i] = 20;
        m_frame[i + 1] = 40;
        m_frame[i + 2] = 200;
    }
    // The writer deletes itself when finished, so it is held in a QPointer, which turns null at
    // that moment; the wait below polls for that for up to ten seconds.
    QPointer<ThreaSaveImg> writer = new ThreaSaveImg;
    writer->setSaveInfo(path, type, autoName, timeSign, QColor(Qt::yellow), timePos, 0, camera);
    writer->startWithFrame(m_frame.data(), size.width(), size.height());
    QTRY_VERIFY_WITH_TIMEOUT(writer.isNull(), 10000);
}

void TestThreaSaveImg::stampCorners_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QRect>("rect");
    // With a 1920x1080 frame and a 300x40 stamp the margin is 10 pixels: bottom y = 1080 - 40 - 10
    // = 1030, right x = 1920 - 300 - 10 = 1610. Positions above 2, such as 3 and 9, both land
    // bottom right.
    QTest::newRow("top left") << 0 << QRect(10, 10, 300, 40);
    QTest::newRow("bottom left") << 1 << QRect(10, 1030, 300, 40);
    QTest::newRow("top right") << 2 << QRect(1610, 10, 300, 40);
    QTest::newRow("3 is bottom right") << 3 << QRect(1610, 1030, 300, 40);
    QTest::newRow("9 is bottom right") << 9 << QRect(1610, 1030, 300, 40);
}

void TestThreaSaveImg::stampCorners()
{
    QFETCH(int, pos);
    QFETCH(QRect, rect);
    const QRect box = ThreaSaveImg::stampRect(QSize(1920, 1080), QSize(300, 40), pos);
    QCOMPARE(box, rect);
}

void TestThreaSaveImg::outputSizes_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QSize>("out");
    // The choice picks a target per camera type: for Q73, 0, 1 and 2 give 1080p, the frame as is,
    // and 8K. Q75 keeps 1080p at 0, and Q71 goes to 4K at 1. Q41 ignores the choice, and Q71LZ is
    // not treated as Q71 because the type name must match exactly.
    QTest::newRow("Q73 4K to 1080p") << "UVCCamera_Q73" << QSize(3840, 2160) << 0 << QSize(1920, 1080);
    QTest::newRow("Q73 4K kept") << "UVCCamera_Q73" << QSize(3840, 2160) << 1 << QSize(3840, 2160);
    QTest::newRow("Q73 4K to 8K") << "UVCCamera_Q73" << QSize(3840, 2160) << 2 << QSize(7680, 4320);
    QTest::newRow("Q75 1080p kept") << "UVCCamera_Q75" << QSize(1920, 1080) << 0 << QSize(1920, 1080);
    QTest::newRow("Q71 1080p to 4K") << "UVCCamera_Q71" << QSize(1920, 1080) << 1 << QSize(3840, 2160);
    QTest::newRow("Q41 never resized") << "UVCCamera_Q41" << QSize(4000, 3000) << 2 << QSize(4000, 3000);
    QTest::newRow("type name compared exactly") << "UVCCamera_Q71LZ" << QSize(1920, 1080) << 1 << QSize(1920, 1080);
}

void TestThreaSaveImg::outputSizes()
{
    QFETCH(QString, camera);
    QFETCH(QSize, frame);
    QFETCH(int, choice);
    QFETCH(QSize, out);
    QCOMPARE(ThreaSaveImg::outputSize(camera, frame, choice), out);
}

void TestThreaSaveImg::stitchGain_data()
{
    QTest::addColumn<float>("gain");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // The gain adds that fraction of the value: 200 × 1.5 = 300 clips to 255, 100 × 1.5 = 150, and
    // 101 × 1.37 = 138.37 truncates to 138.
    QTest::newRow("0.5 saturates 200") << 0.5f << 200 << 255;
    QTest::newRow("0.5 on 100") << 0.5f << 100 << 150;
    QTest::newRow("0.37 on 101 truncates") << 0.37f << 101 << 138;
}

void TestThreaSaveImg::stitchGain()
{
    QFETCH(float, gain);
    QFETCH(int, in);
    QFETCH(int, out);
    // The map is 4 rows by 8 columns, matching this 8x4 image; the 9x4 image below does not match,
    // and the check shows it is left unchanged.
    QImage frame(8, 4, QImage::Format_RGB888);
    frame.fill(QColor(in, in, in));
    ThreaSaveImg::applyStitchGain(frame, cv::Mat(4, 8, CV_32FC1, cv::Scalar(gain)));
    QCOMPARE(frame.pixelColor(5, 3), QColor(out, out, out));
    QImage other(9, 4, QImage::Format_RGB888);
    other.fill(QColor(in, in, in));
    ThreaSaveImg::applyStitchGain(other, cv::Mat(4, 8, CV_32FC1, cv::Scalar(gain)));
    QCOMPARE(other.pixelColor(0, 0), QColor(in, in, in));
}

void TestThreaSaveImg::directSaveWritesFileThumbnailAndHistory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<int>("iconSignals");
    QTest::addColumn<QString>("imgType");
    // Types 0 and 1 raise removeIconCameraSIGNAL once; time-lapse type 10 raises none and is still
    // saved under the given name with autoName false.
    QTest::newRow("snap button, auto name") << 0 << true << 1 << "png";
    QTest::newRow("barcode name") << 1 << true << 1 << "bmp";
    QTest::newRow("time-lapse ignores the name flag") << 10 << false << 0 << "jpg";
    QTest::newRow("tiff") << 0 << true << 1 << "tiff";
}

void TestThreaSaveImg::directSaveWritesFileThumbnailAndHistory()
{
    QFETCH(int, type);
    QFETCH(bool, autoName);
    QFETCH(int, iconSignals);
    QFETCH(QString, imgType);
    m_hub->m_strImgType = imgType;
    const QString base = m_hubFolder->file(QStringLiteral("shots/%1_%2").arg(type).arg(imgType));
    QDir().mkpath(m_hubFolder->file("shots"));
    const int number = m_hub->imageHistoryCount();
    QSignalSpy icon(m_hub, &MessagePassing::removeIconCameraSIGNAL);
    QSignalSpy added(m_hub, &MessagePassing::addImageHistorySIGNAL);
    runWriter(base, type, autoName);
    const QString file = base + QLatin1Char('.') + imgType;
    QImageReader reader(file);
    QCOMPARE(reader.size(), QSize(640, 480));
    // QImageReader names JPEG files "jpeg", so the jpg row is compared against that; the other
    // types report their own suffix.
    QCOMPARE(QString::fromLatin1(reader.format()), imgType == QLatin1String("jpg") ? QStringLiteral("jpeg") : imgType == QLatin1String("tiff") ? QStringLiteral("tiff") : imgType);
    QTRY_COMPARE(added.count(), 1);
    // The new history entry takes the index equal to the count before the save, and its thumbnail
    // is written under ./.scaleImage with that index at 528x297.
    QCOMPARE(added.at(0).at(0).toInt(), number);
    QCOMPARE(m_hub->imageHistoryPath(number), file);
    QCOMPARE(QImage(QStringLiteral("./.scaleImage/%1.jpg").arg(number)).size(), QSize(528, 297));
    QTRY_COMPARE(icon.count(), iconSignals);
    // Only the PNG row is checked for the dots-per-metre value stored in the saved file.
    if (imgType == QLatin1String("png"))
        QCOMPARE(QImage(file).dotsPerMeterX(), 12401);
}

void TestThreaSaveImg::askedNameGoesToSaveDialog()
{
    const QString base = m_hubFolder->file("asked");
    QSignalSpy dialog(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL);
    QSignalSpy icon(m_hub, &MessagePassing::removeIconCameraSIGNAL);
    // With autoName false, a type 0 save writes no file. The image goes to
    // saveImageByFileDialogSIGNAL with the suggested path base.png and a false flag, and the
    // camera icon is still removed.
    runWriter(base, 0, false);
    QTRY_COMPARE(dialog.count(), 1);
    QCOMPARE(dialog.at(0).at(1).toString(), base + QStringLiteral(".png"));
    QCOMPARE(dialog.at(0).at(2).toBool(), false);
    QCOMPARE(dialog.at(0).at(0).value<QImage>().size(), QSize(640, 480));
    QTRY_COMPARE(icon.count(), 1);
    QVERIFY(!QFile::exists(base + QStringLiteral(".png")));
}

void TestThreaSaveImg::stampIsDrawnInTheChosenCorner()
{
    const QString base = m_hubFolder->file("stamped");
    // Time stamp on, corner 2 (top right). The expected box is recomputed with the same font,
    // pixel size and a sample timestamp string, so it has the width of a drawn timestamp.
    runWriter(base, 0, true, true, 2);
    const QImage saved(base + QStringLiteral(".png"));
    QFont font(QStringLiteral("FZLanTingHeiS-R-GB"));
    font.setPixelSize(30);
    const QFontMetrics metrics(font);
    const QRect box = ThreaSaveImg::stampRect(saved.size(), QSize(metrics.horizontalAdvance(QStringLiteral("2026/12/14 05:31:00")), metrics.height()), 2);
    int yellow = 0, outside = 0;
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x) {
            const QColor c = saved.pixelColor(x, y);
            // Yellowish means high red and green with low blue. The frame colour (20, 40, 200)
            // never passes, so every hit comes from the stamp; pixels within 2 pixels of the box
            // count as inside.
            if (c.red() > 150 && c.green() > 150 && c.blue() < 100)
                (box.adjusted(-2, -2, 2, 2).contains(x, y) ? yellow : outside)++;
        }
    }
    QVERIFY2(yellow > 50, qPrintable(QString::number(yellow)));
    QCOMPARE(outside, 0);
}

void TestThreaSaveImg::overlayTypesUsePrivateHandOverFile()
{
    QDir().mkpath(m_hubFolder->file("xls"));
    const QString base = m_hubFolder->file("xls/book");
    QSignalSpy item(m_hub, &MessagePassing::saveItemSIGNAL);
    // A private temporary folder is set up for the hand-over file while this test runs.
    const PrivateTempFolder temp(m_hubFolder->file(QStringLiteral("tmp")));
    // Type 2 with a time stamp: the writer does not write base.jpg itself. It passes that path in
    // saveItemSIGNAL and leaves a 1920-wide image on the hub; the file only appears once
    // saveItemImage is called below.
    runWriter(base, 2, true, true);
    QTRY_COMPARE(item.count(), 1);
    QCOMPARE(item.at(0).at(2).toString(), base + QStringLiteral(".jpg"));
    QCOMPARE(m_hub->m_image.width(), 1920);
    // Nothing was left beside the user's files, and the hand-over file is gone.
    QVERIFY(QDir(m_hubFolder->file("xls")).entryList(QDir::Files).isEmpty());
    // The pattern matches hand-over files in the system temp folder; none may remain after the
    // save.
    QVERIFY(QDir::temp().entryList({QStringLiteral("zeltora_snap_*")}, QDir::Files).isEmpty());
    m_hub->saveItemImage(2, base + QStringLiteral(".jpg"));
    QVERIFY(QFile::exists(base + QStringLiteral(".jpg")));
}

void TestThreaSaveImg::compositionTypesEmitTheirSignals()
{
    QSignalSpy pinJie(m_hub, &MessagePassing::pinJieImageSIGNAL);
    QSignalSpy yinYing(m_hub, &MessagePassing::pinJieYinYingImageSIGNAL);
    QSignalSpy jingShen(m_hub, &MessagePassing::jingShenImageSIGNAL);
    QSignalSpy item(m_hub, &MessagePassing::saveItemSIGNAL);
    QSignalSpy dialog(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL);
    const QString base = m_hubFolder->file("none");
    // Types 3 to 7 are composition frames. Together they raise each of the three composition
    // signals once, and the stitching image keeps the frame colour because no gain map is armed
    // yet. None of them writes a file or asks for a name.
    for (int type : {3, 4, 5, 6, 7})
        runWriter(base, type, true);
    QTRY_COMPARE(pinJie.count(), 1);
    QTRY_COMPARE(yinYing.count(), 1);
    QTRY_COMPARE(jingShen.count(), 1);
    QCOMPARE(pinJie.at(0).at(0).value<QImage>().pixelColor(1, 1), QColor(20, 40, 200));
    QCOMPARE(item.count() + dialog.count(), 0);
    QVERIFY(QDir(m_hubFolder->path()).entryList({QStringLiteral("none*")}).isEmpty());
}

void TestThreaSaveImg::failedSaveRecordsNothing_data()
{
    QTest::addColumn<int>("disk"); // -1: the folder is missing
    QTest::addColumn<QString>("type");
    QTest::newRow("folder missing") << -1 << "png";
    QTest::newRow("full disk") << int(FailingFolder::Full) << "png";
    // 900 KB of BMP where 32 KB are left: the write stops part-way.
    QTest::newRow("disk full part-way") << int(FailingFolder::NearlyFull) << "bmp";
    QTest::newRow("read-only disk") << int(FailingFolder::ReadOnly) << "png";
}

void TestThreaSaveImg::failedSaveRecordsNothing()
{
    QFETCH(int, disk);
    QFETCH(QString, type);
    m_hub->m_strImgType = type;
    QTemporaryDir place;
    // Default row: a path inside folders that do not exist, which fails with the system's text for
    // ENOENT.
    QString path = m_hubFolder->file("no/such/folder/x");
    QString reason = qt_error_string(ENOENT);
    std::unique_ptr<FailingFolder> failing;
    if (disk >= 0) {
        path = place.filePath(QStringLiteral("x"));
        // Other rows put the path in a folder that FailingFolder makes full, nearly full or
        // read-only; if that cannot be set up on this machine, the row is skipped.
        failing = std::make_unique<FailingFolder>(FailingFolder::Kind(disk), place.path());
        if (!failing->arm())
            QSKIP(qPrintable(failing->why()));
        reason = failing->reason();
    }
    const int before = m_hub->imageHistoryCount();
    QSignalSpy added(m_hub, &MessagePassing::addImageHistorySIGNAL);
    QString title;
    QString text;
    QTimer poll;
    // The writer reports the failure in a modal box, which would block the wait; polling every 20
    // ms records its title and text and closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                text = box->text();
            w->close();
        }
    });
    poll.start(20);
    runWriter(path, 0, true);
    QTRY_COMPARE(title, QStringLiteral("Error"));
    // The system's reason, never "Unknown error".
    QVERIFY2(text.contains(reason), qPrintable(text));
    // Nor is a part of the picture left behind.
    if (disk >= 0)
        QCOMPARE(QDir(place.path()).entryList(QDir::Files), QStringList());
    // The failing folder is released before the history checks that follow.
    failing.reset();
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_hub->imageHistoryCount(), before);
    // No thumbnail exists for the index the failed save would have taken.
    QVERIFY(!QFile::exists(QStringLiteral("./.scaleImage/%1.jpg").arg(before)));
}

void TestThreaSaveImg::networkReSaver_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<QString>("sdkName"); // what the SDK wrote beside the path
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("flag");
    // sdkName is the suffix the camera SDK gave the file it wrote next to base. Of these rows only
    // types 3 and 7 get no dialog; the flag is true with autoName or for time-lapse type 10. The
    // dialog offers base.jpg because the hub's type is jpg.
    QTest::newRow("png written, jpg wanted") << 0 << false << ".png" << 1 << false;
    QTest::newRow("at exactly the path") << 1 << true << "" << 1 << true;
    QTest::newRow("time-lapse saved directly") << 10 << false << ".jpg" << 1 << true;
    QTest::newRow("stitching frame dropped") << 3 << true << ".jpg" << 0 << false;
    QTest::newRow("fusion stream dropped") << 7 << true << ".bmp" << 0 << false;
}

void TestThreaSaveImg::networkReSaver()
{
    QFETCH(int, type);
    QFETCH(bool, autoName);
    QFETCH(QString, sdkName);
    QFETCH(int, dialogs);
    QFETCH(bool, flag);
    m_hub->m_strImgType = QStringLiteral("jpg");
    const QString base = m_hubFolder->file(QStringLiteral("net_%1").arg(type));
    QImage shot(64, 32, QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    // With an empty suffix Qt cannot infer the format from the file name, so PNG is given
    // explicitly.
    QVERIFY(shot.save(base + sdkName, sdkName.isEmpty() ? "PNG" : nullptr));
    QSignalSpy dialog(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL);
    QPointer<ThreaSaveImgNet> saver = new ThreaSaveImgNet;
    saver->startSave(base, type, autoName);
    QTRY_VERIFY_WITH_TIMEOUT(saver.isNull(), 10000);
    // In every row the SDK's file is deleted once the saver has finished, whether or not a dialog
    // follows.
    QVERIFY(!QFile::exists(base + sdkName));
    QTRY_COMPARE(dialog.count(), dialogs);
    if (dialogs) {
        QCOMPARE(dialog.at(0).at(1).toString(), base + QStringLiteral(".jpg"));
        QCOMPARE(dialog.at(0).at(2).toBool(), flag);
        QCOMPARE(dialog.at(0).at(0).value<QImage>().dotsPerMeterX(), 12401);
    }
}

void TestThreaSaveImg::networkReSaverLeavesHostilePicturesAlone_data()
{
    // Rows come from the shared hostile-picture set; each names a kind of file the saver must
    // refuse.
    hostile::addColumns();
    hostile::addRows();
}

void TestThreaSaveImg::networkReSaverLeavesHostilePicturesAlone()
{
    QFETCH(QString, kind);
    // What the camera's SDK says it wrote is only read when it is a picture we can hold.
    const QString base = m_hubFolder->file(QStringLiteral("net_hostile"));
    QVERIFY(hostile::make(kind, base + QStringLiteral(".jpg")));
    QSignalSpy dialog(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL);
    // PeakGrowth measures how far memory use rises while the saver runs; staying under the refusal
    // limit shows the file was not decoded in full.
    const hostile::PeakGrowth peak;
    QPointer<ThreaSaveImgNet> saver = new ThreaSaveImgNet;
    saver->startSave(base, 0, true);
    QTRY_VERIFY_WITH_TIMEOUT(saver.isNull(), 10000);
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    // Lets any queued signal be delivered before the dialogs are counted.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.count(), 0);
    // Left where it is: not ours to delete.
    QVERIFY(QFileInfo::exists(base + QStringLiteral(".jpg")));
    // A hostile kind may be a file or a folder, so both removals are tried.
    QFile::remove(base + QStringLiteral(".jpg"));
    QDir(base + QStringLiteral(".jpg")).removeRecursively();
}

void TestThreaSaveImg::stitchFramesTakeTheArmedMap()
{
    // A 4K reference corrects 1080p stitching frames; a 4:3 frame stays as it came.
    QSignalSpy pinJie(m_hub, &MessagePassing::pinJieImageSIGNAL);
    // A 0.5 gain map at 4K. The 1080p stitching frame has the same 16:9 shape and is corrected:
    // (20, 40, 200) × 1.5 = (30, 60, 300), with blue clipping to 255. The 640x480 frame has
    // another shape and keeps its colour.
    m_hub->armYinYing(cv::Mat(2160, 3840, CV_32FC1, cv::Scalar(0.5f)));
    const QString base = m_hubFolder->file("none");
    runWriter(base, 3, true, false, 0, QStringLiteral("UVCCamera_Q71"), QSize(1920, 1080));
    runWriter(base, 3, true, false, 0, QStringLiteral("UVCCamera_Q71"), QSize(640, 480));
    QTRY_COMPARE(pinJie.count(), 2);
    QCOMPARE(pinJie.at(0).at(0).value<QImage>().pixelColor(1900, 1000), QColor(30, 60, 255));
    QCOMPARE(pinJie.at(1).at(0).value<QImage>().pixelColor(600, 400), QColor(20, 40, 200));
    // The reference frame itself is never corrected.
    QSignalSpy yinYing(m_hub, &MessagePassing::pinJieYinYingImageSIGNAL);
    runWriter(base, 4, true, false, 0, QStringLiteral("UVCCamera_Q71"), QSize(1920, 1080));
    QTRY_COMPARE(yinYing.count(), 1);
    QCOMPARE(yinYing.at(0).at(0).value<QImage>().pixelColor(5, 5), QColor(20, 40, 200));
}

QTEST_MAIN(TestThreaSaveImg)
#include "tst_threasaveimg.moc"
