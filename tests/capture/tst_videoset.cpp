/*
 * Tests the recording settings panel (VideoSet) with Qt Test. Before each test, init gives it a
 * fresh data folder, resets the shared MessagePassing hub to English with the scanner and
 * recording flag off, puts a logging camera on the hub, and shows a host widget. Each test sets
 * the size index, language or ini file first and then builds the panel with newPanel. It then
 * checks the panel's children by object name, the ini file, the hub's gun mode and video state,
 * and the camera's call log. Scanned codes are fed to the hub one key at a time and then delivered
 * as a single code.
 */
#include "VideoSet.h"

#include "AppFolder.h"
#include "CallLogCamera.h"
#include "CameraForm.h"
#include "CameraSet.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "PanelTestKit.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The recording settings panel: form and texts, "./VideoSet.ini", the
// scanner box against the snapshot settings' one, and recordings started by
// scanned codes through the hub's scanner path, behind the tool bar.
class TestVideoSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void defaultsWithoutAFile();
    void storedAndHandEditedValues_data();
    void storedAndHandEditedValues();
    void namingChoiceAndPrefix_data();
    void namingChoiceAndPrefix();
    void folderChooser();
    void bothScannerBoxesStoredTicked();
    void scanStartsARecording_data();
    void scanStartsARecording();
    void refusedRecordingShowsTheBox_data();
    void refusedRecordingShowsTheBox();
    void scanWhileRecordingOnlyStops();
    void scanWithoutCameraDoesNothing();

private:
    // Builds the panel as a child of the host widget, so destroying the host in cleanup also frees
    // it. The size index, language and ini file must be set before this call, because the tests
    // check values the panel takes from them when it is built.
    VideoSet* newPanel();
    template<typename T>
    T* child(const char* name) const
    {
        // findChild searches recursively by object name and returns null when no child has that
        // name.
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    // Path of the panel's settings file inside this test's data folder.
    QString ini() const { return m_data->file(QStringLiteral("VideoSet.ini")); }
    void scan(const QString& code);

    // Fresh folder per test; resetting it in cleanup ends that test's files.
    std::unique_ptr<TestDataFolder> m_data;
    // Process-wide hub shared by every test, so init and cleanup both put its gun mode and video
    // state back.
    MessagePassing* m_hub = nullptr;
    // Owned by the test; the hub holds it only until cleanup detaches it.
    CallLogCamera* m_camera = nullptr;
    std::unique_ptr<QWidget> m_area;
    // Non-owning pointer to the most recently built panel.
    VideoSet* m_panel = nullptr;
};

void TestVideoSet::init()
{
    m_data = std::make_unique<TestDataFolder>();
    // Created under the current directory before any panel exists; the default recording folder
    // checked later lies under appFolder() + "/Export".
    QVERIFY(QDir().mkpath(QStringLiteral("Export")));
    m_hub = MessagePassing::instance();
    // Size index 10 is the baseline that the sizes in formScalesWithTheSizeIndex_data scale from.
    g_nResolutionType = 10;
    // Language 1 is English, as the texts in textsFollowTheLanguage_data show.
    m_hub->setLanguage(1);
    m_hub->setGunMode(0);
    m_hub->setVideoState(false);
    m_camera = new CallLogCamera;
    // Scans reach this camera through the hub, and each call it receives is logged for the tests
    // to count.
    m_hub->setCamera(m_camera);
    m_area = std::make_unique<QWidget>();
    m_area->resize(600, 900);
    m_area->show();
}

void TestVideoSet::cleanup()
{
    // Order matters: the host goes first and takes the panel with it, then the camera is detached
    // from the hub before it is deleted, so no panel is left holding a camera that has been freed.
    m_area.reset();
    m_panel = nullptr;
    m_hub->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
    m_hub->setGunMode(0);
    m_hub->setVideoState(false);
    m_data.reset();
}

VideoSet* TestVideoSet::newPanel()
{
    m_panel = new VideoSet(m_area.get());
    m_panel->show();
    return m_panel;
}

void TestVideoSet::scan(const QString& code)
{
    // Letters map case-insensitively from Qt::Key_A, so 'v' becomes Key_V; any other character is
    // offset from Qt::Key_0, so only letters and digits give meaningful keys.
    for (const QChar c : code)
        m_hub->appendGunKey(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_0 + (c.unicode() - '0'));
    // The keys collected so far are delivered together as one scanned code.
    m_hub->deliverGunCode();
}

void TestVideoSet::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("edit");
    // Sizes scale by index / 10 and are cut down to whole pixels: at 12 the panel is 274×1.2 =
    // 328.8 → 328 wide, and the edit is 24×1.2 = 28.8 → 28.
    QTest::newRow("10") << 10 << QSize(274, 180) << 30 << 24;
    QTest::newRow("12") << 12 << QSize(328, 216) << 36 << 28;
    // At 18: 274×1.8 = 493.2 → 493, 180×1.8 = 324, row 30×1.8 = 54, edit 24×1.8 = 43.2 → 43.
    QTest::newRow("18 truncates") << 18 << QSize(493, 324) << 54 << 43;
}

void TestVideoSet::formScalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, panel);
    QFETCH(int, row);
    QFETCH(int, edit);
    g_nResolutionType = index;
    newPanel();
    QCOMPARE(m_panel->size(), panel);
    // The title bar's maximum height is four times the index, e.g. 40 at index 10.
    QCOMPARE(child<QWidget>("widgetTitle")->maximumHeight(), index * 4);
    QCOMPARE(child<QWidget>("widget_1")->minimumHeight(), row);
    QCOMPARE(child<QWidget>("widget_3")->minimumHeight(), row);
    for (const char* name : {"lineEditAuto", "lineEditPath", "lineEditGun", "btnPath"})
        QVERIFY2(child<QWidget>(name)->minimumHeight() == edit, name);
    QCOMPARE(child<QCheckBox>("checkBoxGun")->styleSheet(), m_hub->checkBoxStyle());
    QCOMPARE(child<QToolButton>("btnPath")->styleSheet(), m_hub->toolButtonStyle());
    // The scanner field is read-only and starts empty.
    QVERIFY(child<QLineEdit>("lineEditGun")->isReadOnly());
    QVERIFY(child<QLineEdit>("lineEditGun")->text().isEmpty());
}

void TestVideoSet::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Simplified Chinese") << 0 << QStringList{"录像设置", "自动命名", "手动命名", "录像存储路径:", "选择", "扫码枪模式"};
    // The English folder label reads "Photo Path:", while both Chinese rows name the recording
    // path.
    QTest::newRow("English keeps Photo Path") << 1 << QStringList{"Video Setting", "Auto", "Manual", "Photo Path:", "Select", "Gun Mode"};
    QTest::newRow("Traditional Chinese") << 2 << QStringList{"錄像設置", "自動命名", "手動命名", "錄像存儲路徑:", "選擇", "掃碼槍模式"};
}

void TestVideoSet::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // Same order as each row's text list.
    static const char* const kNames[] = {"labTitle", "rbtnAUTO", "rbtnHAND", "labPath", "btnPath", "checkBoxGun"};
    for (bool atConstruction : {true, false}) {
        // The second pass builds the panel under another language ((1 + 2) % 3 = 0 for English)
        // and then switches, so the panel must also update its texts when the hub's language
        // changes after it is built.
        m_hub->setLanguage(atConstruction ? language : (language + 2) % 3);
        newPanel();
        if (!atConstruction)
            m_hub->setLanguage(language);
        for (int i = 0; i < 6; ++i) {
            QWidget* w = child<QWidget>(kNames[i]);
            // Labels and buttons each have their own text(), so the widget is cast to whichever
            // one it is.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QAbstractButton*>(w)->text();
            QCOMPARE(text, texts.at(i));
        }
        // Freed before the next pass builds a second panel.
        delete m_panel;
    }
}

void TestVideoSet::defaultsWithoutAFile()
{
    newPanel();
    QVERIFY(child<QRadioButton>("rbtnAUTO")->isChecked());
    QVERIFY(!child<QRadioButton>("rbtnHAND")->isChecked());
    QVERIFY(child<QLineEdit>("lineEditAuto")->isEnabled());
    QCOMPARE(child<QLineEdit>("lineEditAuto")->text(), QStringLiteral("video_"));
    QVERIFY(!child<QCheckBox>("checkBoxGun")->isChecked());
    QCOMPARE(m_hub->gunMode(), 0);
    const QString folder = appFolder() + QStringLiteral("/Export/Video");
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // With no ini file, the panel creates the default folder and writes only videoPath.
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("videoPath")});
}

void TestVideoSet::storedAndHandEditedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("gun");
    QTest::addColumn<QString>("folder");
    // The quotes keep the trailing space in the prefix; %D is replaced with the data folder's path
    // before the file is written.
    QTest::newRow("stored") << QByteArray("[General]\nisAutoName=false\nautoNameBegin=\"run \"\nisGunMode=true\nvideoPath=%D/clips\n")
                            << false << "run " << true << "clips";
    // A bool that isn't one, a non-string variant, isGunMode=12 and a videoPath that is a file:
    // every value falls back to its default.
    QTest::newRow("junk") << QByteArray("[General]\nisAutoName=perhaps\nautoNameBegin=@Variant(\\0\\0\\0\\x7f)\n"
                                        "isGunMode=12\nvideoPath=%D/VideoSet.ini\n")
                          << true << "video_" << false << "default";
    // A stored folder that does not exist also falls back to the default path.
    QTest::newRow("missing folder") << QByteArray("[General]\nvideoPath=%D/gone\n") << true << "video_" << false
                                    << "default";
}

void TestVideoSet::storedAndHandEditedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, autoName);
    QFETCH(QString, prefix);
    QFETCH(bool, gun);
    QFETCH(QString, folder);
    // Only the "stored" row points at clips, but creating it for every row is harmless.
    QVERIFY(QDir().mkpath(QStringLiteral("clips")));
    QVERIFY(m_data->write(QStringLiteral("VideoSet.ini"), file.replace("%D", m_data->path().toUtf8())));
    newPanel();
    QCOMPARE(child<QRadioButton>("rbtnAUTO")->isChecked(), autoName);
    QCOMPARE(child<QRadioButton>("rbtnHAND")->isChecked(), !autoName);
    QCOMPARE(child<QLineEdit>("lineEditAuto")->isEnabled(), autoName);
    QCOMPARE(child<QLineEdit>("lineEditAuto")->text(), prefix);
    QCOMPARE(child<QCheckBox>("checkBoxGun")->isChecked(), gun);
    // Gun mode 2 comes from this panel's box; the snapshot panel's box gives 1, as
    // bothScannerBoxesStoredTicked shows.
    QCOMPARE(m_hub->gunMode(), gun ? 2 : 0);
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(),
             folder == QLatin1String("default") ? appFolder() + QStringLiteral("/Export/Video") : m_data->file(folder));
}

void TestVideoSet::namingChoiceAndPrefix_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The prefix is saved on focus-out exactly as typed, spaces kept. An empty prefix or one
    // containing '/' leaves old_ in the file, and Manual naming saves nothing.
    QTest::newRow("typed, untrimmed") << false << " take 2 " << " take 2 ";
    QTest::newRow("emptied keeps the stored one") << false << "" << "old_";
    QTest::newRow("a folder in it is not kept") << false << "a/b" << "old_";
    QTest::newRow("manual naming stores nothing") << true << "new_" << "old_";
}

void TestVideoSet::namingChoiceAndPrefix()
{
    QFETCH(bool, manual);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QVERIFY(m_data->write(QStringLiteral("VideoSet.ini"), "[General]\nautoNameBegin=old_\n"));
    newPanel();
    if (manual) {
        // The click lands near the top-left of the button, where its indicator is.
        QTest::mouseClick(child<QRadioButton>("rbtnHAND"), Qt::LeftButton, {}, QPoint(6, 6));
        // Choosing Manual writes isAutoName=false straight away and disables the prefix field.
        QCOMPARE(kit::iniValue(ini(), QStringLiteral("isAutoName")), QStringLiteral("false"));
        QVERIFY(!child<QLineEdit>("lineEditAuto")->isEnabled());
    }
    auto* edit = child<QLineEdit>("lineEditAuto");
    edit->setText(typed);
    // Losing focus is what makes the panel save the prefix.
    kit::focusOut(edit);
    QCOMPARE(SettingsFile(ini()).value(QStringLiteral("autoNameBegin")).toString(), stored);
}

void TestVideoSet::folderChooser()
{
    newPanel();
    const QString before = child<QLineEdit>("lineEditPath")->text();
    QVERIFY(QDir().mkpath(QStringLiteral("movies")));
    // The answer has to be queued and armed before the click, because the modal dialog blocks
    // until it is answered.
    ModalScript script;
    kit::DialogSeen seen;
    // "<cancel>" dismisses the dialog; seen records the mode it was opened in.
    kit::answerFileDialog(script, QStringLiteral("<cancel>"), &seen);
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(seen.fileMode, int(QFileDialog::Directory));
    // A cancelled dialog leaves the path unchanged.
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), before);

    // The second answer picks movies, which goes both to the field and to the ini file.
    kit::answerFileDialog(script, m_data->file(QStringLiteral("movies")));
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), m_data->file(QStringLiteral("movies")));
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("videoPath")), m_data->file(QStringLiteral("movies")));
}

void TestVideoSet::bothScannerBoxesStoredTicked()
{
    // Only by hand: the recording panel is built after the snapshot one and wins.
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"), "[General]\nisGunMode=true\n"));
    QVERIFY(m_data->write(QStringLiteral("VideoSet.ini"), "[General]\nisGunMode=true\n"));
    auto* snap = new CameraSet(m_area.get());
    // Built alone, the snapshot panel sets gun mode 1.
    QCOMPARE(m_hub->gunMode(), 1);
    newPanel();
    QVERIFY(snap->findChild<QCheckBox*>(QStringLiteral("checkBoxGun"))->isChecked());
    QVERIFY(child<QCheckBox>("checkBoxGun")->isChecked());
    // Built later, the recording panel ticks its box too and moves the hub to mode 2.
    QCOMPARE(m_hub->gunMode(), 2);

    // Unticking here: scanner off, and no word to the other panel.
    child<QCheckBox>("checkBoxGun")->setChecked(false);
    QCOMPARE(m_hub->gunMode(), 0);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("isGunMode")), QStringLiteral("false"));
    QVERIFY(snap->findChild<QCheckBox*>(QStringLiteral("checkBoxGun"))->isChecked());
}

void TestVideoSet::scanStartsARecording_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    // Scanned in lower case, the code arrives upper-cased because of how scan maps keys.
    QTest::newRow("new code") << QStringList{} << "V100";
    // Each taken .mp4 name moves to the next three-digit suffix: _001, then _002.
    QTest::newRow("taken") << QStringList{"V100.mp4"} << "V100_001";
    QTest::newRow("taken twice") << QStringList{"V100.mp4", "V100_001.mp4"} << "V100_002";
    // Only .mp4 files count as taken, so a picture of the same name does not.
    QTest::newRow("only a picture of that name") << QStringList{"V100.jpg"} << "V100";
}

void TestVideoSet::scanStartsARecording()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QVERIFY(QDir().mkpath(QStringLiteral("clips")));
    const QString folder = m_data->file(QStringLiteral("clips"));
    for (const QString& file : existing)
        QVERIFY(m_data->write(QStringLiteral("clips/") + file, "x"));
    // Points the panel at clips so that the name search sees the files written above.
    QVERIFY(m_data->write(QStringLiteral("VideoSet.ini"), "[General]\nvideoPath=" + folder.toUtf8() + "\n"));
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    QCOMPARE(m_hub->gunMode(), 2);
    QSignalSpy state(m_hub, &MessagePassing::setVideoStateSIGNAL);
    scan(QStringLiteral("v100"));
    QCOMPARE(m_camera->count(QStringLiteral("startRecord")), 1);
    // startRecord gets the folder and name without an extension; refusedRecordingShowsTheBox adds
    // .mp4 when it builds the message.
    QCOMPARE(m_camera->last(QStringLiteral("startRecord")).args.at(0).toString(), folder + QLatin1Char('/') + name);
    QVERIFY(m_hub->videoState());
    // A successful start emits the state signal exactly once.
    QCOMPARE(state.count(), 1);
    // The scanner field is cleared after the scan.
    QVERIFY(child<QLineEdit>("lineEditGun")->text().isEmpty());
}

void TestVideoSet::refusedRecordingShowsTheBox_data()
{
    using Kind = BaseCamera::RecordRefusal;
    QTest::addColumn<int>("language");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("refusal"); // the camera's reason, for a folder
    QTest::addColumn<QString>("text");    // with a reason, the box's text names the file here
    QTest::newRow("zh") << 0 << Kind::NoRoom << "" << "磁盘空间不足！";
    QTest::newRow("en") << 1 << Kind::NoRoom << "" << "not enough disk space!";
    QTest::newRow("tw") << 2 << Kind::NoRoom << "" << "磁盤空間不足！";
    // %1 is filled in below with the file the camera was asked for, plus .mp4, using native
    // separators.
    QTest::newRow("folder is a file, zh") << 0 << Kind::Folder << "Not a directory" << "保存失败：%1\nNot a directory";
    QTest::newRow("folder not writable, en") << 1 << Kind::Folder << "Permission denied"
                                             << "Cannot save %1:\nPermission denied";
    QTest::newRow("folder missing, tw") << 2 << Kind::Folder << "No such file or directory"
                                        << "保存失敗：%1\nNo such file or directory";
    // A scan soon after the one that stopped the last recording.
    QTest::newRow("last still saving, zh") << 0 << Kind::Busy << "" << "上一段录像仍在保存，请稍后再试。";
    QTest::newRow("last still saving, en")
        << 1 << Kind::Busy << "" << "The last recording is still being saved, please try again in a moment.";
    QTest::newRow("last still saving, tw") << 2 << Kind::Busy << "" << "上一段錄像仍在保存，請稍後再試。";
    QTest::newRow("no recorder, zh") << 0 << Kind::NoRecorder << "" << "此相机无法录像！";
    QTest::newRow("no recorder, en") << 1 << Kind::NoRecorder << "" << "This camera cannot record!";
    QTest::newRow("no recorder, tw") << 2 << Kind::NoRecorder << "" << "此相機無法錄像！";
}

void TestVideoSet::refusedRecordingShowsTheBox()
{
    QFETCH(int, language);
    QFETCH(BaseCamera::RecordRefusal, kind);
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    m_hub->setLanguage(language);
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    // Scripts the camera to refuse the recording, with the reason kind and text that the panel
    // turns into the message.
    m_camera->setResult(QStringLiteral("startRecord"), false);
    m_camera->setResult(QStringLiteral("recordRefusalKind"), int(kind));
    m_camera->setResult(QStringLiteral("recordRefusal"), refusal);
    QSignalSpy state(m_hub, &MessagePassing::setVideoStateSIGNAL);
    ModalScript script;
    // The error box is modal, so the script is armed before the scan that raises it.
    script.expectBox();
    script.arm();
    scan(QStringLiteral("7"));
    QVERIFY(script.done());
    QCOMPARE(script.seen.size(), 1);
    // One box, titled "Error" in every language.
    QCOMPARE(script.seen.at(0).title, QStringLiteral("Error"));
    if (!refusal.isEmpty()) {
        const QString file = m_camera->last(QStringLiteral("startRecord")).args.at(0).toString();
        text = text.arg(QDir::toNativeSeparators(file + QStringLiteral(".mp4")));
    }
    QCOMPARE(script.seen.at(0).text, text);
    // A refused recording emits no state signal and leaves the flag false.
    QCOMPARE(state.count(), 0);
    QVERIFY(!m_hub->videoState());
}

void TestVideoSet::scanWhileRecordingOnlyStops()
{
    // The tool bar is built with the main widget, long before this panel.
    CameraForm toolBar;
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    // The first scan starts a recording.
    scan(QStringLiteral("A1"));
    QCOMPARE(m_camera->count(QStringLiteral("startRecord")), 1);
    QVERIFY(m_hub->videoState());

    // A scan during recording stops it and does not start a new one.
    scan(QStringLiteral("A2"));
    QCOMPARE(m_camera->count(QStringLiteral("stopRecord")), 1);
    QCOMPARE(m_camera->count(QStringLiteral("startRecord")), 1);
    // The tool bar clears the flag a second later; then a scan records again.
    QTRY_VERIFY_WITH_TIMEOUT(!m_hub->videoState(), 3000);
    scan(QStringLiteral("A3"));
    QCOMPARE(m_camera->count(QStringLiteral("startRecord")), 2);
    // Once the flag is clear, the next scan records under its own code.
    QVERIFY(m_camera->last(QStringLiteral("startRecord")).args.at(0).toString().endsWith(QStringLiteral("/A3")));
}

void TestVideoSet::scanWithoutCameraDoesNothing()
{
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    // The camera is detached only after the box is ticked; m_camera stays alive, so its log can
    // show that it got no calls.
    m_hub->setCamera(nullptr);
    scan(QStringLiteral("Z9"));
    QVERIFY(!m_hub->videoState());
    QCOMPARE(m_camera->count(QStringLiteral("startRecord")), 0);
}

// Creates the application and runs each private slot, with init and cleanup around every test
// function.
QTEST_MAIN(TestVideoSet)
#include "tst_videoset.moc"
