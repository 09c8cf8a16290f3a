/*
 * Tests the hub's snapshot relay. postProcessSnapshot loads a picture from disk into the working
 * image m_image, points the path at where the result will go, and emits saveItemSIGNAL. The test
 * then acts as the overlay with drawOverlayAndSave, whose saveItemImage call finishes the relay
 * according to type. Type 5 saves a still in place in its own format, type 2 rescales to width
 * 1920 as JPEG, and type 8 hands the image to a save dialog. One hub serves every test, and a
 * relay started while another is pending waits for it.
 */
#include "MessagePassing.h"
#include "ModalScript.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QSettings>
#include <QtTest>

#include <memory>

// The overlay's part of the relay is played by the test: it draws a red square
// into the working image and calls saveItemImage.
class TestSnapshotRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_hubFolder.reset(); }
    void init();
    void cleanup();

    void stillImageKeepsNameFormatAndGetsOverlay();
    void workbookPictureIsScaledToWidth1920_data();
    void workbookPictureIsScaledToWidth1920();
    void measurementSnapshotGoesToSaveStep();
    void missingPictureChangesNothing();
    void olderFileBesideTheNewOneIsLeftAlone();
    void secondRelayWaitsForTheFirst();
    void failedSaveIsReportedAndAnnouncesNothing_data();
    void failedSaveIsReportedAndAnnouncesNothing();

private:
    QString writePicture(const QString& base, const char* format, int w, int h, QColor colour = Qt::blue);
    void drawOverlayAndSave(int type, const QString& path);

    std::unique_ptr<TestDataFolder> m_hubFolder;
    std::unique_ptr<TestDataFolder> m_data;
    MessagePassing* m_hub = nullptr;
};

void TestSnapshotRelay::initTestCase()
{
    m_hubFolder = std::make_unique<TestDataFolder>();
    // The hub is one shared instance; m_hubFolder is made before it and kept until the last test.
    m_hub = MessagePassing::instance();
}

void TestSnapshotRelay::init()
{
    m_data = std::make_unique<TestDataFolder>();
    // Some tests change the image type, so every test starts from jpg.
    m_hub->m_strImgType = QStringLiteral("jpg");
}

void TestSnapshotRelay::cleanup()
{
    m_data.reset();
}

// Writes a one-colour picture to base.format at quality 100 and returns the path without the
// extension, the form postProcessSnapshot takes.
QString TestSnapshotRelay::writePicture(const QString& base, const char* format, int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = m_data->file(base);
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path + QLatin1Char('.') + QLatin1String(format), format, 100);
    return path;
}

void TestSnapshotRelay::drawOverlayAndSave(int type, const QString& path)
{
    // The painter must end before saveItemImage, so the red square is in the image that gets
    // saved.
    QPainter p(&m_hub->m_image);
    p.fillRect(0, 0, 10, 10, Qt::red);
    p.end();
    m_hub->saveItemImage(type, path);
}

void TestSnapshotRelay::stillImageKeepsNameFormatAndGetsOverlay()
{
    QString path = writePicture("a/b", "png", 64, 48);
    QSignalSpy item(m_hub, &MessagePassing::saveItemSIGNAL);
    QSignalSpy done(m_hub, &MessagePassing::imageModeSaveSIGNAL);
    // The path comes in without an extension and is updated in place; the third argument names the
    // file actually written.
    QVERIFY(m_hub->postProcessSnapshot(path, 5, path + QStringLiteral(".png")));
    QCOMPARE(path, m_data->file("a/b.png"));
    QCOMPARE(item.count(), 1);
    // The signal's third argument carries the updated path.
    QCOMPARE(item.at(0).at(2).toString(), path);
    QVERIFY(QFile::exists(path)); // the operator's picture stays until replaced
    // Loading sets a resolution value on the working image, and the saved file must keep the same
    // value.
    QCOMPARE(m_hub->m_image.dotsPerMeterX(), 12401);

    drawOverlayAndSave(5, path);
    QCOMPARE(done.count(), 1);
    QImageReader reader(path);
    // Type 5 keeps the picture's own format: PNG in, PNG out, with the overlay square in the
    // corner and blue beyond it.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    QCOMPARE(saved.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(saved.pixelColor(40, 40), QColor(Qt::blue));
    QCOMPARE(saved.dotsPerMeterX(), 12401);
}

void TestSnapshotRelay::workbookPictureIsScaledToWidth1920_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scaledHeight");
    // The width becomes 1920 and the aspect is kept: 2160 × 1920 / 3840 = 1080, and 960 × 1920 /
    // 1280 = 1440.
    QTest::newRow("4K shrunk") << 3840 << 2160 << 1080;
    QTest::newRow("1280 enlarged") << 1280 << 960 << 1440;
}

void TestSnapshotRelay::workbookPictureIsScaledToWidth1920()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, scaledHeight);
    QString path = writePicture("xls/shot", "jpg", width, height);
    QSignalSpy done(m_hub, &MessagePassing::exportImageSIGNAL);
    // Type 2 points the path at the .jpg it will write.
    QVERIFY(m_hub->postProcessSnapshot(path, 2, path + QStringLiteral(".jpg")));
    QCOMPARE(path, m_data->file("xls/shot.jpg"));
    QVERIFY(!QFile::exists(path)); // the hand-over file is gone
    drawOverlayAndSave(2, path);
    QCOMPARE(done.count(), 1);
    QImageReader reader(path);
    // QImageReader names the format "jpeg", not "jpg".
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(1920, scaledHeight));
}

void TestSnapshotRelay::measurementSnapshotGoesToSaveStep()
{
    // This row asks for bmp, and isAutoName is set to false in ./CameraSet.ini; the dialog signal
    // below must carry that false.
    m_hub->m_strImgType = QStringLiteral("bmp");
    QSettings(QStringLiteral("./CameraSet.ini"), QSettings::IniFormat).setValue("isAutoName", false);
    QString path = writePicture("m/snap", "jpg", 32, 32);
    QSignalSpy dialog(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL);
    QSignalSpy icon(m_hub, &MessagePassing::removeIconCameraSIGNAL);
    QVERIFY(m_hub->postProcessSnapshot(path, 8, path + QStringLiteral(".jpg")));
    // The path takes the hub's bmp extension, not the written file's jpg.
    QCOMPARE(path, m_data->file("m/snap.bmp"));
    drawOverlayAndSave(8, path);
    QCOMPARE(dialog.count(), 1);
    QCOMPARE(dialog.at(0).at(1).toString(), path);
    QCOMPARE(dialog.at(0).at(2).toBool(), false);
    // The image handed to the dialog already holds the overlay.
    QCOMPARE(dialog.at(0).at(0).value<QImage>().pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(icon.count(), 1);
    QVERIFY(QDir(m_data->file("m")).entryList(QDir::Files).isEmpty()); // no file at the end of this relay
}

void TestSnapshotRelay::missingPictureChangesNothing()
{
    QSignalSpy item(m_hub, &MessagePassing::saveItemSIGNAL);
    QString path = m_data->file("never");
    // None of these start a relay: a missing file for either type, or an empty written path.
    QVERIFY(!m_hub->postProcessSnapshot(path, 2, path + QStringLiteral(".jpg")));
    QVERIFY(!m_hub->postProcessSnapshot(path, 5, path + QStringLiteral(".png")));
    QVERIFY(!m_hub->postProcessSnapshot(path, 2, QString()));
    m_data->write("broken.jpg", "not a picture");
    path = m_data->file("broken");
    // A file that is not a picture also fails; it stays on disk, and the path is not rewritten.
    QVERIFY(!m_hub->postProcessSnapshot(path, 9, path + QStringLiteral(".jpg")));
    QVERIFY(QFile::exists(m_data->file("broken.jpg")));
    QCOMPARE(path, m_data->file("broken"));
    QCOMPARE(item.count(), 0);
}

void TestSnapshotRelay::olderFileBesideTheNewOneIsLeftAlone()
{
    writePicture("s/still", "jpg", 20, 20, Qt::green); // an older picture of the same name
    QString path = writePicture("s/still", "png", 30, 30, Qt::blue);
    QVERIFY(m_hub->postProcessSnapshot(path, 5, path + QStringLiteral(".png")));
    // The PNG named in the call is the one loaded, not the older JPEG of the same base.
    QCOMPARE(m_hub->m_image.size(), QSize(30, 30));
    drawOverlayAndSave(5, path);
    // The older JPEG keeps its size, so it was not overwritten.
    QCOMPARE(QImage(m_data->file("s/still.jpg")).size(), QSize(20, 20));
}

void TestSnapshotRelay::secondRelayWaitsForTheFirst()
{
    QString first = writePicture("q/one", "jpg", 100, 50, Qt::blue);
    QString second = writePicture("q/two", "jpg", 200, 100, Qt::green);
    QSignalSpy item(m_hub, &MessagePassing::saveItemSIGNAL);
    QVERIFY(m_hub->postProcessSnapshot(first, 2, first + QStringLiteral(".jpg")));
    // The second call is accepted but waits: there is no second saveItemSIGNAL until the first
    // picture is saved.
    QVERIFY(m_hub->postProcessSnapshot(second, 2, second + QStringLiteral(".jpg")));
    QCOMPARE(item.count(), 1); // the working image still holds the first picture
    QVERIFY(m_hub->m_image.pixelColor(50, 50).blue() > 240); // JPEG: nearly exact
    drawOverlayAndSave(2, first);
    // Saving the first starts the second, with the second's path and its green picture in the
    // working image.
    QCOMPARE(item.count(), 2);
    QCOMPARE(item.at(1).at(2).toString(), second);
    QVERIFY(m_hub->m_image.pixelColor(50, 50).green() > 240);
    drawOverlayAndSave(2, second);
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(second));
}

void TestSnapshotRelay::failedSaveIsReportedAndAnnouncesNothing_data()
{
    QTest::addColumn<int>("type");
    // An export's private picture goes back to the export, which names its own file.
    QTest::newRow("export picture") << 2;
    QTest::newRow("still image") << 5;
}

void TestSnapshotRelay::failedSaveIsReportedAndAnnouncesNothing()
{
    QFETCH(int, type);
    // The still image keeps its own file; the picture goes to "f/shot.jpg".
    const QString written = writePicture(type == 2 ? "f/shot" : "f/still", "jpg", 40, 40) + QStringLiteral(".jpg");
    QString path = m_data->file(QStringLiteral("f/shot"));
    QVERIFY(m_hub->postProcessSnapshot(path, type, written));
    QVERIFY(QDir().mkpath(path)); // a folder stands where the file should go
    QSignalSpy done(m_hub, type == 2 ? &MessagePassing::exportImageSIGNAL : &MessagePassing::imageModeSaveSIGNAL);
    QSignalSpy failed(m_hub, &MessagePassing::exportImageFailedSIGNAL);
    // Answers a box, should one come; its polls end with the case, so none
    // is left to close the next row's box.
    ModalScript script;
    // One message box is expected and gets answered if it appears.
    script.expectBox();
    script.arm();
    drawOverlayAndSave(type, path);
    QCOMPARE(done.count(), 0);
    // Type 2 reports through exportImageFailedSIGNAL with the path and a non-empty reason, and
    // shows no box. Type 5 shows one box titled "Error" and no failure signal. Neither emits its
    // done signal.
    if (type == 2) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), path);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(script.seen.isEmpty());
    } else {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(script.seen.first().title, QStringLiteral("Error"));
    }
}

QTEST_MAIN(TestSnapshotRelay)
#include "tst_snapshotrelay.moc"
