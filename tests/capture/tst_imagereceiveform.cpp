/*
 * Drives the photo receiving page through Qt Test. Each slot builds a fresh page inside a 600×900
 * host widget, sets the global size index and the hub's language, and then reads the page's
 * children by object name. The hub singleton holds the state that the test and the page share: the
 * language and the current camera. So init puts the hub in a known state, and cleanup clears the
 * camera before the host is destroyed. Network cameras come from the simulator, which takes its
 * list from an environment variable and is reset around each use. Ini and folder paths resolve
 * inside a data folder that is recreated for every slot.
 */
#include "ImageReceiveForm.h"

#include "AppFolder.h"
#include "CallLogCamera.h"
#include "FrameForm.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "NetSim.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The photo receiving page: texts and states, the folder file, and Verify and
// Close on a simulated network camera that delivers its photos, on a USB
// camera and with none.
class TestImageReceiveForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void folderFromTheFile_data();
    void folderFromTheFile();
    void folderChooser();
    void verifyReceivesAndCloseStops();
    void verifyRefused_data();
    void verifyRefused();

private:
    ImageReceiveForm* newPage();
    // Finds a descendant of the page by object name. It gives null when no child has that name.
    template<typename T>
    T* child(const char* name) const
    {
        return m_page->findChild<T*>(QLatin1String(name));
    }
    // The page's settings file inside the current data folder. The folder tests read its imgPath
    // key.
    QString ini() const { return m_data->file(QStringLiteral("ImageReceiveForm.ini")); }
    QString state() const { return child<QLabel>("labState")->text(); }
    // "10" when Verify is enabled and Close is not, and so on.
    QString buttons() const
    {
        return QString::number(int(child<QPushButton>("btnYZ")->isEnabled()))
            + QString::number(int(child<QPushButton>("btnCloseLink")->isEnabled()));
    }
    NetCamera* openNetCamera(const QByteArray& list);

    // Made in init and dropped last in cleanup, after the page and its files are no longer used.
    std::unique_ptr<TestDataFolder> m_data;
    // The singleton hub. The test does not own it, and its state lasts across slots, so init and
    // cleanup reset it.
    MessagePassing* m_hub = nullptr;
    // Owns the page and any frame form, because both are created as its children.
    std::unique_ptr<QWidget> m_area;
    ImageReceiveForm* m_page = nullptr;
    // Created by openNetCamera as a child of the host, so resetting m_area destroys it too.
    FrameForm* m_pictureArea = nullptr;
};

// Runs before every slot. Size index 10 is the unscaled layout, language 1 gives the English texts
// the slots compare against, and no camera is current.
void TestImageReceiveForm::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    m_hub->setCamera(nullptr);
}

// Order matters here. The hub forgets the camera first, then the host is destroyed with the page
// and frame form, then the simulator and its list variable are cleared so the next openNetCamera
// reads only its own list, and finally the data folder goes.
void TestImageReceiveForm::cleanup()
{
    m_hub->setCamera(nullptr);
    m_area.reset();
    m_page = nullptr;
    m_pictureArea = nullptr;
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    m_data.reset();
}

// Replaces any previous host, which destroys the old page. m_page is a borrowed pointer that stays
// valid until the next newPage or cleanup.
ImageReceiveForm* TestImageReceiveForm::newPage()
{
    m_area = std::make_unique<QWidget>();
    m_area->resize(600, 900);
    m_page = new ImageReceiveForm(m_area.get());
    m_area->show();
    return m_page;
}

// The simulator is reset after the variable is set so that discovery reads the new list. If
// discovery fails, it returns null before anything is created.
NetCamera* TestImageReceiveForm::openNetCamera(const QByteArray& list)
{
    qputenv("ZELTORA_SIM_NETCAMS", list);
    netsim_reset();
    if (!discoverNetCameras())
        return nullptr;
    // Parented to m_area, so it is called after newPage.
    m_pictureArea = new FrameForm(m_area.get());
    NetCamera* camera = createNetCamera(0, m_pictureArea);
    m_hub->setCamera(camera);
    return camera;
}

// Sizes scale by index/10 and are truncated. Index 14 gives 274×1.4 = 383.6 → 383 and 145×1.4 =
// 203, with a title of 40×1.4 = 56. Index 20 doubles index 10.
void TestImageReceiveForm::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("title");
    QTest::newRow("10") << 10 << QSize(274, 145) << 40;
    QTest::newRow("14 truncates") << 14 << QSize(383, 203) << 56;
    QTest::newRow("20") << 20 << QSize(548, 290) << 80;
}

void TestImageReceiveForm::formScalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, page);
    QFETCH(int, title);
    g_nResolutionType = index;
    newPage();
    QCOMPARE(m_page->objectName(), QStringLiteral("ImageReceiveForm"));
    QCOMPARE(m_page->size(), page);
    QCOMPARE(child<QWidget>("widgetTitle")->maximumHeight(), title);
    // Integer arithmetic, as the page must use. Index 14 gives 30×14/10 = 420/10 = 42.
    QCOMPARE(child<QWidget>("labTitle")->maximumHeight(), 30 * index / 10);
    for (const char* line : {"widgetLeft", "widgetRight"})
        QVERIFY(child<QWidget>(line)->styleSheet().contains(QLatin1String(":/res/MeasureForm/line.png")));
    QVERIFY(child<QLineEdit>("lineEditPath") && child<QToolButton>("btnPath"));
    // A fresh page with no link offers Verify only.
    QCOMPARE(buttons(), QStringLiteral("10"));
}

void TestImageReceiveForm::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // title, caption, Select, Verify, Close, state 0, state 2
    QTest::newRow("zh") << 0
                        << QStringList{"文件接收", "相机端拍照图片接收路径:", "选择", "验证", "关闭传输", "未连接", "连接异常"};
    QTest::newRow("en") << 1
                        << QStringList{"Files receiving", "Receiving path by camera:", "Select", "Verify", "Close",
                                       "Not connect", "Connect error"};
    QTest::newRow("tw") << 2
                        << QStringList{"文件接收", "相機端拍照圖片接收路徑:", "選擇", "驗證", "關閉傳輸", "未連接", "連接異常"};
}

// Checks that the texts follow a language change made after the page exists, not the language it
// was built with.
void TestImageReceiveForm::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // A different language before construction ensures the later setLanguage is a real change the
    // page has to react to.
    m_hub->setLanguage(language == 1 ? 0 : 1);
    newPage();
    m_hub->setLanguage(language);
    QCOMPARE(child<QLabel>("labTitle")->text(), texts.at(0));
    QCOMPARE(child<QLabel>("label_2")->text(), texts.at(1));
    QCOMPARE(child<QToolButton>("btnPath")->text(), texts.at(2));
    QCOMPARE(child<QPushButton>("btnYZ")->text(), texts.at(3));
    QCOMPARE(child<QPushButton>("btnCloseLink")->text(), texts.at(4));
    QCOMPARE(state(), texts.at(5));
    // Verify with no camera: state 2, in the language of the moment.
    QTest::mouseClick(child<QPushButton>("btnYZ"), Qt::LeftButton);
    QCOMPARE(state(), texts.at(6));
    QCOMPARE(buttons(), QStringLiteral("10"));
    // Close with no camera asks nothing and resets.
    m_hub->setLanguage(language);
    // Close is disabled after a failed Verify, so it is enabled by hand to reach the no-camera
    // Close path.
    child<QPushButton>("btnCloseLink")->setEnabled(true);
    QTest::mouseClick(child<QPushButton>("btnCloseLink"), Qt::LeftButton);
    QCOMPARE(state(), texts.at(5));
    QCOMPARE(buttons(), QStringLiteral("10"));
}

void TestImageReceiveForm::folderFromTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // "" for no file; %1 is the data folder
    QTest::addColumn<QString>("expected"); // "" for the default
    QTest::addColumn<QString>("stored");   // what the file holds afterwards; "" for the default
    QTest::newRow("no file") << QByteArray() << "" << "";
    QTest::newRow("empty key") << QByteArray("[General]\nimgPath=\n") << "" << "";
    // A folder not there now (a drive away) is used again once it is back.
    QTest::newRow("missing folder") << QByteArray("[General]\nimgPath=%1/gone/away\n") << "" << "%1/gone/away";
    // A path naming a file is not used as the folder, but the file still keeps it unchanged.
    QTest::newRow("names a file") << QByteArray("[General]\nimgPath=%1/plain.txt\n") << "" << "%1/plain.txt";
    // Bytes that yield no imgPath key fall back to the default folder, and that default is
    // written.
    QTest::newRow("junk") << QByteArray("\x01\x02[[[imgPath\n===\n") << "" << "";
    QTest::newRow("a folder") << QByteArray("[General]\nimgPath=%1/photos\n") << "%1/photos" << "%1/photos";
}

// For each ini content, checks the folder shown on load, that it is a directory, and what the ini
// holds afterwards.
void TestImageReceiveForm::folderFromTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QFETCH(QString, stored);
    // The expansion of %1 in the table. The tests treat the current directory as the data folder.
    const QString root = QDir::currentPath();
    QVERIFY(m_data->write(QStringLiteral("plain.txt"), "text"));
    QVERIFY(QDir().mkpath(QStringLiteral("photos")));
    if (!file.isNull())
        QVERIFY(m_data->write(QStringLiteral("ImageReceiveForm.ini"), QString::fromLatin1(file).replace(QLatin1String("%1"), root).toUtf8()));
    // The default folder, used whenever the stored path is empty or is not a directory.
    const QString fallback = appFolder() + QStringLiteral("/Export/Image");
    const QString want = expected.isEmpty() ? fallback : QString(expected).replace(QLatin1String("%1"), root);
    newPage();
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), want);
    // Holds for the default too, so the page has the default folder in place by the time it shows
    // it.
    QVERIFY(QFileInfo(want).isDir());
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value(QStringLiteral("imgPath")).toString(),
             stored.isEmpty() ? fallback : QString(stored).replace(QLatin1String("%1"), root));
    // Loading never replaces the file named in the key.
    QVERIFY(QFileInfo(QStringLiteral("plain.txt")).isFile());
}

// A cancelled chooser changes nothing. A chosen folder is shown and written to the ini at once.
// The link state is untouched either way.
void TestImageReceiveForm::folderChooser()
{
    newPage();
    const QString before = child<QLineEdit>("lineEditPath")->text();
    ModalScript script;
    kit::DialogSeen seen;
    // Answers the next file dialog with a cancel, and records the dialog's mode in seen. The
    // script is armed before the click that opens the dialog.
    kit::answerFileDialog(script, QStringLiteral("<cancel>"), &seen);
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    // The chooser must ask for a directory, not a file.
    QCOMPARE(seen.fileMode, int(QFileDialog::Directory));
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), before);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), before);

    QVERIFY(QDir().mkpath(QStringLiteral("chosen")));
    const QString chosen = m_data->file(QStringLiteral("chosen"));
    kit::answerFileDialog(script, chosen);
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), chosen);
    // Written and synced at once: the file as text holds it.
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), chosen);
    QCOMPARE(state(), QStringLiteral("Not connect"));
}

// With one simulated network camera, Verify starts receiving into the folder in the line edit, and
// Close stops it.
void TestImageReceiveForm::verifyReceivesAndCloseStops()
{
    newPage();
    NetCamera* camera = openNetCamera("N21@127.0.0.2");
    QVERIFY(camera);
    // A folder typed by hand is used as it is, and not stored.
    QVERIFY(QDir().mkpath(QStringLiteral("typed")));
    const QString typed = m_data->file(QStringLiteral("typed"));
    const QString stored = kit::iniValue(ini(), QStringLiteral("imgPath"));
    child<QLineEdit>("lineEditPath")->setText(typed);
    // Queued before Verify, so the photo is delivered once receiving starts.
    netsim_addPhoto(0, "taken.jpg");
    QTest::mouseClick(child<QPushButton>("btnYZ"), Qt::LeftButton);
    // Link state 1 is a working link: Verify off, Close on.
    QCOMPARE(m_page->linkState(), 1);
    QCOMPARE(state(), QStringLiteral("Connect normal"));
    QCOMPARE(buttons(), QStringLiteral("01"));
    QVERIFY(netsim_isReceiving(0));
    QTRY_VERIFY(QFileInfo::exists(typed + QStringLiteral("/taken.jpg")));
    // Verify did not write the typed folder to the ini.
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), stored);

    // The state follows a language change.
    m_hub->setLanguage(0);
    // State 1 is re-rendered on each language change, not only at Verify.
    QCOMPARE(state(), QStringLiteral("连接正常"));
    m_hub->setLanguage(2);
    QCOMPARE(state(), QStringLiteral("連接正常"));

    // Another folder chosen meanwhile is stored; the transfer keeps its own.
    QVERIFY(QDir().mkpath(QStringLiteral("later")));
    ModalScript script;
    kit::answerFileDialog(script, m_data->file(QStringLiteral("later")));
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    // The chooser still stores its folder while a transfer runs.
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), m_data->file(QStringLiteral("later")));
    netsim_addPhoto(0, "second.jpg");
    QTRY_VERIFY(QFileInfo::exists(typed + QStringLiteral("/second.jpg")));
    // The transfer keeps the folder it started with, so the second photo lands only in the typed
    // folder.
    QVERIFY(!QFileInfo::exists(m_data->file(QStringLiteral("later/second.jpg"))));

    // Close with a camera stops receiving and returns to state 0, shown here in language 2, which
    // was set above.
    QTest::mouseClick(child<QPushButton>("btnCloseLink"), Qt::LeftButton);
    QCOMPARE(m_page->linkState(), 0);
    QCOMPARE(state(), QStringLiteral("未連接"));
    QCOMPARE(buttons(), QStringLiteral("10"));
    QVERIFY(!netsim_isReceiving(0));
}

void TestImageReceiveForm::verifyRefused_data()
{
    QTest::addColumn<QString>("camera");
    QTest::newRow("no camera") << "none";
    QTest::newRow("USB camera") << "usb";
    QTest::newRow("network camera refuses") << "refuses";
}

// Every refusal ends in state 2 with Verify still offered.
void TestImageReceiveForm::verifyRefused()
{
    QFETCH(QString, camera);
    newPage();
    std::unique_ptr<CallLogCamera> usb;
    if (camera == QLatin1String("usb")) {
        usb = std::make_unique<CallLogCamera>();
        m_hub->setCamera(usb.get());
    } else if (camera == QLatin1String("refuses")) {
        QVERIFY(openNetCamera("N41@127.0.0.2"));
        // The simulator's WF_ReceiveFile returns 2 for this camera, which the page treats as
        // refused.
        netsim_setResult("WF_ReceiveFile", 2);
    }
    QTest::mouseClick(child<QPushButton>("btnYZ"), Qt::LeftButton);
    QCOMPARE(m_page->linkState(), 2);
    QCOMPARE(state(), QStringLiteral("Connect error"));
    QCOMPARE(buttons(), QStringLiteral("10"));
    // A USB camera is asked to receive into exactly the folder shown, given as the only argument.
    if (usb)
        QCOMPARE(usb->last(QStringLiteral("startReceiveFile")).args,
                 QVariantList{child<QLineEdit>("lineEditPath")->text()});
    if (camera == QLatin1String("refuses"))
        QVERIFY(!netsim_isReceiving(0));
    // From state 2 Verify works again once the camera accepts.
    if (usb) {
        usb->setResult(QStringLiteral("startReceiveFile"), true);
        QTest::mouseClick(child<QPushButton>("btnYZ"), Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("Connect normal"));
        QCOMPARE(buttons(), QStringLiteral("01"));
        QTest::mouseClick(child<QPushButton>("btnCloseLink"), Qt::LeftButton);
        QCOMPARE(usb->count(QStringLiteral("stopReceiveFile")), 1);
        // Cleared before usb is destroyed at the end of this scope, so the hub never points at a
        // freed camera.
        m_hub->setCamera(nullptr);
    }
}

QTEST_MAIN(TestImageReceiveForm)
#include "tst_imagereceiveform.moc"
