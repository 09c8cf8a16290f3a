#include "AppFolder.h"
#include "BaseCamera.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "TimerFence.h"
#include "WarningLog.h"

#include <QDir>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// How long the scanner's keys must pause before its code is delivered.
constexpr int kGunQuietMs = 500;
} // namespace

// The hub is one per process: it is built once, in a data folder of its own.
class TestMessagePassing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_hubFolder.reset(); }
    void init() { m_hub->setGunMode(0); }

    void constructionCreatesExportFoldersAndHistory();
    void settersStoreThenSignalEvenWhenUnchanged();
    void cameraSetterRaisesNothing();
    void workerThreadSignalsArriveQueuedOnGuiThread();
    void historyServicesSignal();
    void exportFolderServices_data();
    void exportFolderServices();

    void gunCharacters_data();
    void gunCharacters();
    void gunBurstDeliversOnceAfterQuietPeriod_data();
    void gunBurstDeliversOnceAfterQuietPeriod();
    void gunPauseSplitsCodes();
    void gunDroppedCharactersDeliverNothingButReopen();
    void gunReturnFirstClosesInputUntilModeSetAgain();

private:
    std::unique_ptr<TestDataFolder> m_hubFolder;
    MessagePassing* m_hub = nullptr;
};

void TestMessagePassing::initTestCase()
{
    m_hubFolder = std::make_unique<TestDataFolder>();
    // A stored history entry whose picture exists survives the start.
    m_hubFolder->write("pics/old.jpg", "x");
    {
        QSettings s(m_hubFolder->file("ImageHistory.ini"), QSettings::IniFormat);
        s.setValue("TotalCnt", 9);
        s.setValue("8", m_hubFolder->file("pics/old.jpg"));
    }
    // A corrupt gain picture: no gain map, no crash.
    m_hubFolder->write("pinjie/YinYingData.bmp", "BM\x10\x00garbage");
    m_hub = MessagePassing::instance();
    QCOMPARE(MessagePassing::instance(), m_hub);
}

void TestMessagePassing::constructionCreatesExportFoldersAndHistory()
{
    for (const char* sub : {"Export", "Export/Image", "Export/Video", "Export/File"})
        QVERIFY2(QDir(m_hubFolder->file(QLatin1String(sub))).exists(), sub);
    QCOMPARE(m_hub->imageHistoryCount(), 1);
    QCOMPARE(m_hub->imageHistoryPath(0), m_hubFolder->file("pics/old.jpg"));
    QVERIFY(!m_hub->m_bYinYingLoaded);
    QCOMPARE(m_hub->m_strImgType, QStringLiteral("jpg"));
    QVERIFY(m_hub->isCameraMode());
}

void TestMessagePassing::settersStoreThenSignalEvenWhenUnchanged()
{
    QSignalSpy lang(m_hub, &MessagePassing::changeLanguageSIGNAL);
    m_hub->setLanguage(1);
    m_hub->setLanguage(1);
    QCOMPARE(lang.count(), 2);
    QCOMPARE(lang.at(1).at(0).toInt(), 1);
    QCOMPARE(m_hub->language(), 1);

    // setAEStateSIGNAL carries nothing: a receiver reads the value just stored.
    bool seen = false;
    auto c = connect(m_hub, &MessagePassing::setAEStateSIGNAL, this, [&] { seen = m_hub->aeState(); });
    m_hub->setAEState(true);
    disconnect(c);
    QVERIFY(seen);

    QSignalSpy video(m_hub, &MessagePassing::setVideoStateSIGNAL);
    QSignalSpy mode(m_hub, &MessagePassing::setIsCameraModeSIGNAL);
    QSignalSpy edit(m_hub, &MessagePassing::setEditImageSIGNAL);
    m_hub->setVideoState(false);
    m_hub->setIsCameraMode(true);
    m_hub->setEditImage(QStringLiteral("/a/b.png"));
    QCOMPARE(video.count(), 1);
    QCOMPARE(mode.count(), 1);
    QCOMPARE(edit.at(0).at(0).toString(), QStringLiteral("/a/b.png"));
    QCOMPARE(m_hub->editImage(), QStringLiteral("/a/b.png"));
    m_hub->setLanguage(0);
}

void TestMessagePassing::cameraSetterRaisesNothing()
{
    QCOMPARE(m_hub->camera(), nullptr);
    BaseCamera camera;
    QSignalSpy any(m_hub, &MessagePassing::changeLanguageSIGNAL);
    m_hub->setCamera(&camera);
    QCOMPARE(m_hub->camera(), &camera);
    m_hub->setCamera(nullptr);
    QCOMPARE(m_hub->camera(), nullptr);
    QCOMPARE(any.count(), 0);
}

void TestMessagePassing::workerThreadSignalsArriveQueuedOnGuiThread()
{
    QThread* receivedOn = nullptr;
    QImage* receivedImage = nullptr;
    QString receivedPath;
    auto c1 = connect(m_hub, &MessagePassing::removeIconCameraSIGNAL, this, [&] { receivedOn = QThread::currentThread(); });
    auto c2 = connect(m_hub, &MessagePassing::saveItemSIGNAL, this,
                      [&](QImage* img, int, QString path) { receivedImage = img; receivedPath = path; });
    QImage image(4, 4, QImage::Format_RGB32);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        m_hub->emitRemoveIconCamera();
        emit m_hub->saveItemSIGNAL(&image, 2, QStringLiteral("/x.jpg"));
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QCOMPARE(receivedOn, nullptr); // not delivered on the worker
    QTRY_COMPARE(receivedOn, QThread::currentThread());
    QTRY_COMPARE(receivedImage, &image);
    QCOMPARE(receivedPath, QStringLiteral("/x.jpg"));
    disconnect(c1);
    disconnect(c2);
}

void TestMessagePassing::historyServicesSignal()
{
    m_hubFolder->write("pics/new.jpg", "x");
    const QString path = m_hubFolder->file("pics/new.jpg");
    QSignalSpy added(m_hub, &MessagePassing::addImageHistorySIGNAL);
    QSignalSpy removed(m_hub, &MessagePassing::removeImageHistorySIGNAL);
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    const int n = m_hub->addImageHistory(path, thumb);
    QCOMPARE(n, 1);
    QVERIFY(QFile::exists(m_hubFolder->file(".scaleImage/1.jpg")));
    m_hub->addImageHistory(path); // duplicate: no signal
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), 1);
    m_hub->removeImageHistory(1, path);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_hub->imageHistoryPath(1), QString());
    m_hub->addImageHistory(path);
    QCOMPARE(added.last().at(0).toInt(), 2);
}

void TestMessagePassing::exportFolderServices_data()
{
    QTest::addColumn<QString>("stored");   // relative to the data folder; "-" = key absent
    QTest::addColumn<QString>("storedIs"); // "folder", "file" or "nothing"
    QTest::addColumn<bool>("expectStored");
    QTest::addColumn<bool>("fileKept"); // the settings file is left as it was
    QTest::newRow("existing folder kept") << "mine" << "folder" << true << true;
    QTest::newRow("existing folder with trailing slash kept") << "mine/" << "folder" << true << true;
    // A drive unplugged: the default for now, the operator's folder for when it is back.
    QTest::newRow("deleted folder: default, stored one kept") << "gone" << "nothing" << false << true;
    QTest::newRow("a file where the folder was: default, stored one kept") << "taken" << "file" << false << true;
    QTest::newRow("empty value replaced") << "" << "nothing" << false << false;
    QTest::newRow("key absent") << "-" << "nothing" << false << false;
    QTest::newRow("Export folder itself deleted") << "--" << "nothing" << false << false;
}

void TestMessagePassing::exportFolderServices()
{
    QFETCH(QString, stored);
    QFETCH(QString, storedIs);
    QFETCH(bool, expectStored);
    QFETCH(bool, fileKept);
    TestDataFolder panelFolder;
    const QString iniPath = panelFolder.file("VideoSet.ini");
    const bool exportGone = stored == QLatin1String("--");
    if (exportGone)
        stored = QStringLiteral("-");
    const QString storedPath = stored == QLatin1String("-") || stored.isEmpty() ? stored : panelFolder.file(stored);
    if (storedIs == QLatin1String("folder"))
        QDir().mkpath(storedPath);
    else if (storedIs == QLatin1String("file"))
        QVERIFY(panelFolder.write(stored, "not a folder"));
    if (stored != QLatin1String("-")) {
        QSettings s(iniPath, QSettings::IniFormat);
        s.setValue("videoPath", storedPath);
    }
    const QByteArray before = [&] {
        QFile f(iniPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The default lives under the application folder of this case.
    if (exportGone)
        QDir(appFolder() + QStringLiteral("/Export")).removeRecursively();
    else
        QDir(panelFolder.path()).mkpath("Export");

    WarningLog log(QStringLiteral("[Hub]"));
    QSettings settings(iniPath, QSettings::IniFormat);
    const QString def = appFolder() + QStringLiteral("/Export/Video");
    // Every panel that opens asks again.
    for (int round = 0; round < 2; ++round) {
        const QString got = m_hub->videoPath(&settings);
        QCOMPARE(got, expectStored ? storedPath : def);
        QVERIFY(QDir(got).exists());
    }
    if (fileKept) {
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // untouched
    } else {
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).value("videoPath").toString(), def);
    }
    // A stored folder that is not there is said once, with the folder and the key.
    const QStringList logged = log.lines();
    QCOMPARE(logged.size(), fileKept && !expectStored ? 1 : 0);
    if (!logged.isEmpty())
        QVERIFY(logged.first().contains(storedPath) && logged.first().contains(QLatin1String("videoPath")));
    // The other two keys use their own defaults.
    QCOMPARE(m_hub->imgPath(&settings), appFolder() + QStringLiteral("/Export/Image"));
    QCOMPARE(m_hub->xlsPath(&settings), appFolder() + QStringLiteral("/Export/File"));
}

void TestMessagePassing::gunCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character");
    QTest::newRow("digit") << int(Qt::Key_7) << "7";
    QTest::newRow("upper letter") << int(Qt::Key_A) << "A";
    QTest::newRow("lower letter") << int('q') << "Q";
    QTest::newRow("F1 is 0") << (int(Qt::Key_F1) & 0xFF) << "0";
    QTest::newRow("F10 is 9") << (int(Qt::Key_F10) & 0xFF) << "9";
    QTest::newRow("shift dropped") << (int(Qt::Key_Shift) & 0xFF) << "";
    QTest::newRow("control dropped") << (int(Qt::Key_Control) & 0xFF) << "";
    QTest::newRow("arrow dropped") << (int(Qt::Key_Left) & 0xFF) << "";
    QTest::newRow("keypad enter dropped") << (int(Qt::Key_Enter) & 0xFF) << "";
    QTest::newRow("space dropped") << int(' ') << "";
    QTest::newRow("bracket dropped") << int('[') << "";
    QTest::newRow("backtick dropped") << int('`') << "";
    QTest::newRow("superscript two kept") << 0xB2 << QString(QChar(0xB2));
    QTest::newRow("e acute upper-cased") << 0xE9 << QString(QChar(0xC9));
    QTest::newRow("latin-1 sign dropped") << 0xA7 << "";
}

void TestMessagePassing::gunCharacters()
{
    QFETCH(int, key);
    QFETCH(QString, character);
    const QChar c = MessagePassing::gunCharacter(key);
    QCOMPARE(c.isNull() ? QString() : QString(c), character);
}

void TestMessagePassing::gunBurstDeliversOnceAfterQuietPeriod_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("image naming") << 1;
    QTest::newRow("video naming") << 2;
}

void TestMessagePassing::gunBurstDeliversOnceAfterQuietPeriod()
{
    QFETCH(int, mode);
    QSignalSpy image(m_hub, &MessagePassing::GunReturnSIGNAL);
    QSignalSpy video(m_hub, &MessagePassing::GunReturnVideoSIGNAL);
    m_hub->setGunMode(mode);
    // When each delivery came, since the last key. The clock starts before the
    // key, whose timer starts inside: a thread held between the two by a busy
    // machine would otherwise see the delivery come early.
    QElapsedTimer clock;
    QList<qint64> deliveredAt;
    const auto note = [&] { deliveredAt << clock.elapsed(); };
    QObject context; // ends the two connections with the case
    connect(m_hub, &MessagePassing::GunReturnSIGNAL, &context, note);
    connect(m_hub, &MessagePassing::GunReturnVideoSIGNAL, &context, note);
    // Keys 60 ms apart, the loop not running in between: a busy machine that
    // holds the thread cannot let a timer of the burst run between two keys.
    for (int key : {int('a'), int('b'), int(Qt::Key_Shift) & 0xFF, int('1'), int('2')}) {
        if (key != 'a')
            QThread::msleep(60);
        clock.start();
        m_hub->appendGunKey(key);
    }
    m_hub->closeGunInput(); // Return does not deliver early
    m_hub->appendGunKey('z'); // dropped while closed, starts no timer
    QSignalSpy& spy = mode == 1 ? image : video;
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QCOMPARE(image.count() + video.count(), 1);
    // The quiet period runs from the last key, however late the loop ran.
    QVERIFY2(deliveredAt.value(0) >= 495, qPrintable(QString::number(deliveredAt.value(0))));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("AB12"));
    QVERIFY(waitPastTimers(kGunQuietMs));
    QCOMPARE(image.count() + video.count(), 1);
    QVERIFY(m_hub->isGunInputOpen());
    QCOMPARE(m_hub->gunCode(), QString());
}

void TestMessagePassing::gunPauseSplitsCodes()
{
    QSignalSpy image(m_hub, &MessagePassing::GunReturnSIGNAL);
    m_hub->setGunMode(1);
    m_hub->appendGunKey('x');
    // A pause past the quiet period: the next key comes after the delivery,
    // however late a busy machine lets the timer run.
    QTRY_COMPARE_WITH_TIMEOUT(image.count(), 1, 2000);
    m_hub->appendGunKey('y');
    QTRY_COMPARE_WITH_TIMEOUT(image.count(), 2, 2000);
    QCOMPARE(image.at(0).at(0).toString(), QStringLiteral("X"));
    QCOMPARE(image.at(1).at(0).toString(), QStringLiteral("Y"));
}

void TestMessagePassing::gunDroppedCharactersDeliverNothingButReopen()
{
    QSignalSpy image(m_hub, &MessagePassing::GunReturnSIGNAL);
    m_hub->setGunMode(1);
    m_hub->appendGunKey(' ');
    m_hub->appendGunKey('-');
    m_hub->closeGunInput();
    QTRY_VERIFY_WITH_TIMEOUT(m_hub->isGunInputOpen(), 2000);
    QCOMPARE(image.count(), 0);
    // Clearing the mode while a delivery waits: it runs, emits nothing, clears the code.
    m_hub->appendGunKey('k');
    m_hub->setGunMode(0);
    QVERIFY(waitPastTimers(kGunQuietMs));
    QCOMPARE(image.count(), 0);
    QCOMPARE(m_hub->gunCode(), QString());
}

void TestMessagePassing::gunReturnFirstClosesInputUntilModeSetAgain()
{
    m_hub->setGunMode(2);
    m_hub->closeGunInput();
    m_hub->appendGunKey('a');
    QVERIFY(waitPastTimers(kGunQuietMs));
    QVERIFY(!m_hub->isGunInputOpen());
    QCOMPARE(m_hub->gunCode(), QString());
    m_hub->setGunMode(2);
    QVERIFY(m_hub->isGunInputOpen());
}

QTEST_MAIN(TestMessagePassing)
#include "tst_messagepassing.moc"
