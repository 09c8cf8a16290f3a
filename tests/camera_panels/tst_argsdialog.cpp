/*
 * Drives the parameter set dialog through Qt Test. Each case builds a fresh ArgsDialog against a
 * throwaway data folder and the shared MessagePassing hub, then works its buttons or combo box. It
 * checks the widgets, the raw list file ArgsDialog.ini and the hub signals that come out. Modal
 * windows the dialog raises are answered by a ModalScript armed before the click, which keeps what
 * it saw in order in its seen list. The last case reaches the dialog through CameraParaForm on a
 * ModelRig camera and follows a set from New through Load to the device.
 */
#include "ArgsDialog.h"

#include "CallLogCamera.h"
#include "CameraParaForm.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "ModalScript.h"
#include "ModelRig.h"
#include "TestDataFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The parameter set dialog: its list file, its refusals, the hub signals it
// raises, and the whole road through the parameter panel to the set files.
class TestArgsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsAndWindow_data();
    void textsAndWindow();
    void scalesWithTheSizeIndex_data();
    void scalesWithTheSizeIndex();
    void newName_data();
    void newName();
    void listFileWithBadNames();
    void deleteSelectsTheLastName();
    void emptyListSendsNothing();
    void saveAndLoadSendTheSelectedName();
    void throughThePanelOnTheRealModel();

private:
    // Widgets are found by object name, so these names are part of what the cases pin down.
    QPushButton* button(ArgsDialog& d, const char* name) const { return d.findChild<QPushButton*>(name); }
    QComboBox* combo(ArgsDialog& d) const { return d.findChild<QComboBox*>(QStringLiteral("comboBoxName")); }
    QLabel* current(ArgsDialog& d) const { return d.findChild<QLabel*>(QStringLiteral("labCurCombo")); }
    // Collects the combo box items in display order, which is the dialog's list as the user sees
    // it.
    QStringList names(ArgsDialog& d) const
    {
        QStringList out;
        for (int i = 0; i < combo(d)->count(); ++i)
            out << combo(d)->itemText(i);
        return out;
    }
    // Reads the list file as raw text so cases can compare its exact bytes, separators included. A
    // missing or unreadable file gives an empty string, which none of the expected file contents
    // equal.
    QString listFile() const
    {
        QFile f(m_data->file(QStringLiteral("ArgsDialog.ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Recreated in init and released in cleanup, so each case gets its own data folder.
    std::unique_ptr<TestDataFolder> m_data;
    // The process-wide hub. Its language and camera outlive a case, which is why init and cleanup
    // set them.
    MessagePassing* m_hub = nullptr;
};

void TestArgsDialog::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    // Size index 10 is the unscaled layout: the scaling case multiplies geometry by index times
    // 0.1, so 10 gives a factor of 1.
    g_nResolutionType = 10;
    // English unless a case sets another language after this.
    m_hub->setLanguage(1);
}

void TestArgsDialog::cleanup()
{
    // Detaches any camera a case installed, so no later case reaches a camera whose rig has
    // already been destroyed.
    m_hub->setCamera(nullptr);
    m_data.reset();
}

void TestArgsDialog::textsAndWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");  // name, current, new, del, save, load, title
    QTest::newRow("Simplified Chinese") << 0
                                        << QStringList{"名称", "当前参数", "新建", "删除", "保存", "加载", "参数设置"};
    QTest::newRow("English") << 1 << QStringList{"Name", "Current Args", "New", "Del", "Save", "Load", "Args Setting"};
    QTest::newRow("Traditional Chinese") << 2
                                         << QStringList{"名稱", "當前參數", "新建", "刪除", "保存", "加載", "參數設置"};
    // An index past the three languages is expected to fall back to the Simplified Chinese texts
    // of index 0.
    QTest::newRow("index 5 shows the first")
        << 5 << QStringList{"名称", "当前参数", "新建", "删除", "保存", "加载", "参数设置"};
}

void TestArgsDialog::textsAndWindow()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // Set before construction, because the texts checked next are the ones chosen when the dialog
    // is built.
    m_hub->setLanguage(language);
    ArgsDialog dialog;
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labName"))->text(), texts.at(0));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labCurName"))->text(), texts.at(1));
    QCOMPARE(button(dialog, "btnNew")->text(), texts.at(2));
    QCOMPARE(button(dialog, "btnDel")->text(), texts.at(3));
    QCOMPARE(button(dialog, "btnSave")->text(), texts.at(4));
    QCOMPARE(button(dialog, "btnLoad")->text(), texts.at(5));
    QCOMPARE(dialog.windowTitle(), texts.at(6));
    // With no list file the dialog starts empty, so the current-name label is blank.
    QCOMPARE(current(dialog)->text(), QString());
    // A title bar with a close button alone.
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
    // Built without a parent, so it is its own top-level window.
    QVERIFY(!dialog.parentWidget());
    // Follows a language change while open.
    m_hub->setLanguage(1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Args Setting"));
}

void TestArgsDialog::scalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::addRow("size index %d", n) << n;
}

void TestArgsDialog::scalesWithTheSizeIndex()
{
    QFETCH(int, sizeIndex);
    g_nResolutionType = sizeIndex;
    ArgsDialog dialog;
    // Scale factor: index 14 gives 1.4, so the 300 by 150 window is expected at 420 by 210. The
    // window size is truncated by int(), while the child rectangles below are rounded with qRound.
    const float k = sizeIndex * 0.1f;
    QCOMPARE(dialog.size(), QSize(int(300 * k), int(150 * k)));
    // Each widget's rectangle at size index 10. Every field is scaled and rounded separately; for
    // example, btnDel at index 14 is expected at (118, 140, 84, 42), since 84 × 1.4 = 117.6.
    const struct {
        const char* name;
        QRect at10;
    } widgets[] = {{"labName", {30, 30, 100, 20}},     {"comboBoxName", {130, 30, 140, 22}},
                   {"labCurName", {30, 60, 100, 20}},  {"labCurCombo", {130, 60, 140, 20}},
                   {"btnNew", {12, 100, 60, 30}},      {"btnDel", {84, 100, 60, 30}},
                   {"btnSave", {156, 100, 60, 30}},    {"btnLoad", {228, 100, 60, 30}}};
    for (const auto& w : widgets) {
        const QRect r = w.at10;
        QCOMPARE(dialog.findChild<QWidget*>(QLatin1String(w.name))->geometry(),
                 QRect(qRound(r.x() * k), qRound(r.y() * k), qRound(r.width() * k), qRound(r.height() * k)));
    }
}

void TestArgsDialog::newName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addColumn<QStringList>("list");
    QTest::newRow("a new name") << "Bright field" << 1 << "" << QStringList{"a", "Bright field"};
    // Passes <cancel> as the typed text. The list is expected unchanged and no box follows.
    QTest::newRow("cancelled") << "<cancel>" << 1 << "" << QStringList{"a"};
    QTest::newRow("empty") << "" << 1 << "The name cannot be empty!" << QStringList{"a"};
    QTest::newRow("empty, Traditional Chinese") << "" << 2 << "名字不能為空！" << QStringList{"a"};
    QTest::newRow("already there") << "a" << 1 << "The name already exists,please rename it!" << QStringList{"a"};
    QTest::newRow("already there, Chinese") << "a" << 0 << "名字已存在，请重新命名！" << QStringList{"a"};
    // Names are compared exactly: another letter case or a trailing space counts as a new name.
    QTest::newRow("other letter case") << "A" << 1 << "" << QStringList{"a", "A"};
    QTest::newRow("trailing space") << "a " << 1 << "" << QStringList{"a", "a "};
    QTest::newRow("a parent folder") << "../x" << 1 << "The name cannot be used as a file name!" << QStringList{"a"};
    QTest::newRow("a sub folder, Chinese") << "a/b" << 0 << "名字不能作为文件名！" << QStringList{"a"};
}

void TestArgsDialog::newName()
{
    QFETCH(QString, typed);
    QFETCH(int, language);
    QFETCH(QString, message);
    QFETCH(QStringList, list);
    // Seeds the list with one name, a. The duplicate rows have something to clash with, and a
    // successful add lands at index 1.
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=a\n"));
    m_hub->setLanguage(language);
    ArgsDialog dialog;
    // The spy is made after construction, so it counts only what the New click sends.
    QSignalSpy saved(m_hub, &MessagePassing::argsNewSIGNAL);
    ModalScript script;
    // Expectations are queued in the order the dialog raises them: the name prompt first, then the
    // error box when a message is expected.
    script.expectInput(typed);
    if (!message.isEmpty())
        script.expectBox();
    script.arm();
    button(dialog, "btnNew")->click();
    QTRY_VERIFY(script.done());
    // The first window seen is the name prompt, with no title and an empty starting value.
    const Seen& input = script.seen.first();
    QCOMPARE(input.kind, QStringLiteral("input"));
    QCOMPARE(input.title, QString());
    QCOMPARE(input.value, QString());
    const QStringList prompts{"请输入文件名称：", "Please input file Name：", "請輸入文件名稱："};
    // Prompts are indexed by language, 0 to 2, and end in a full-width colon.
    QCOMPARE(input.text, prompts.at(language));
    QCOMPARE(names(dialog), list);
    if (!message.isEmpty()) {
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen.at(1).title, QStringLiteral("Error"));
        QCOMPARE(script.seen.at(1).text, message);
    }
    // An add is read off the expected list: two entries means the seeded a plus the new name.
    const bool added = list.size() == 2;
    QCOMPARE(saved.size(), added ? 1 : 0);
    if (added) {
        // New reports the typed name on argsNewSIGNAL, selects it and shows it as current.
        QCOMPARE(saved.first().first().toString(), typed);
        QCOMPARE(current(dialog)->text(), typed);
        QCOMPARE(combo(dialog)->currentIndex(), 1);
        // The list is rewritten whole, in order, and reads back so.
        ArgsDialog again;
        QCOMPARE(names(again), list);
    } else {
        // On any refusal or cancel the file keeps its exact seeded bytes, so the dialog has not
        // rewritten it.
        QCOMPARE(listFile(), QStringLiteral("[General]\nList=a\n"));
    }
}

void TestArgsDialog::listFileWithBadNames()
{
    // Mixes a good name with path-like names, a repeat and an empty quoted entry. Only the first a
    // and b survive, in file order, so loading drops bad and duplicate names.
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=a, ../x, a, \"\", b, c/d, ..\n"));
    ArgsDialog dialog;
    QCOMPARE(names(dialog), (QStringList{"a", "b"}));
    // The first surviving name becomes current.
    QCOMPARE(current(dialog)->text(), QStringLiteral("a"));

    // A single name, and garbage, read as one name and as none.
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=only\n"));
    ArgsDialog one;
    QCOMPARE(names(one), QStringList{"only"});
    // A value the settings reader does not give back as a list yields an empty list rather than an
    // error.
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=@Variant(\\0\\0\\0\\x7f)\n"));
    ArgsDialog none;
    QCOMPARE(names(none), QStringList());
}

void TestArgsDialog::deleteSelectsTheLastName()
{
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=a, b, c\n"));
    ArgsDialog dialog;
    QSignalSpy deleted(m_hub, &MessagePassing::argsDelSIGNAL);
    // Changing the selection updates the current label at once, before any button is pressed.
    combo(dialog)->setCurrentIndex(1);
    QCOMPARE(current(dialog)->text(), QStringLiteral("b"));
    button(dialog, "btnDel")->click();
    QCOMPARE(names(dialog), (QStringList{"a", "c"}));
    // After the middle name is deleted, the selection moves to the last remaining name, c, not to
    // the neighbour a.
    QCOMPARE(current(dialog)->text(), QStringLiteral("c"));
    QCOMPARE(deleted.takeFirst().first().toString(), QStringLiteral("b"));
    // The list is rewritten with ", " between names.
    QCOMPARE(listFile(), QStringLiteral("[General]\nList=a, c\n"));

    // These two deletes remove c and then a, each with its own signal, leaving an empty list, a
    // blank label and a list file that reads back empty.
    button(dialog, "btnDel")->click();
    button(dialog, "btnDel")->click();
    QCOMPARE(names(dialog), QStringList());
    QCOMPARE(current(dialog)->text(), QString());
    QCOMPARE(deleted.size(), 2);
    ArgsDialog again;
    QCOMPARE(names(again), QStringList());
    // Del on the empty list does nothing.
    button(dialog, "btnDel")->click();
    QCOMPARE(deleted.size(), 2);
}

void TestArgsDialog::emptyListSendsNothing()
{
    // No list file, so the dialog opens with no names.
    ArgsDialog dialog;
    QSignalSpy saved(m_hub, &MessagePassing::argsNewSIGNAL);
    QSignalSpy loaded(m_hub, &MessagePassing::argsLoadSIGNAL);
    QSignalSpy deleted(m_hub, &MessagePassing::argsDelSIGNAL);
    for (const char* name : {"btnSave", "btnLoad", "btnDel"})
        QVERIFY2(!button(dialog, name)->isEnabled(), name);
    // Even when reached another way.
    for (const char* slot : {"btnSaveClicked", "btnLoadClicked", "btnDelClicked"})
        QVERIFY(QMetaObject::invokeMethod(&dialog, slot));
    QCOMPARE(saved.size() + loaded.size() + deleted.size(), 0);
    QVERIFY(button(dialog, "btnNew")->isEnabled());

    ModalScript script;
    script.expectInput(QStringLiteral("first"));
    script.arm();
    // Adding the first name is what enables Save, Load and Del.
    button(dialog, "btnNew")->click();
    QTRY_VERIFY(script.done());
    for (const char* name : {"btnSave", "btnLoad", "btnDel"})
        QVERIFY2(button(dialog, name)->isEnabled(), name);
}

void TestArgsDialog::saveAndLoadSendTheSelectedName()
{
    // Two names; selecting the second shows that Save and Load send the selected name, not the
    // first.
    QVERIFY(m_data->write(QStringLiteral("ArgsDialog.ini"), "[General]\nList=x, gone\n"));
    ArgsDialog dialog;
    QSignalSpy saved(m_hub, &MessagePassing::argsNewSIGNAL);
    QSignalSpy loaded(m_hub, &MessagePassing::argsLoadSIGNAL);
    combo(dialog)->setCurrentIndex(1);
    button(dialog, "btnSave")->click();
    button(dialog, "btnLoad")->click();
    // Save is reported on argsNewSIGNAL, the same signal New uses.
    QCOMPARE(saved.takeFirst().first().toString(), QStringLiteral("gone"));
    QCOMPARE(loaded.takeFirst().first().toString(), QStringLiteral("gone"));
    // Neither touches the list.
    QCOMPARE(listFile(), QStringLiteral("[General]\nList=x, gone\n"));
}

void TestArgsDialog::throughThePanelOnTheRealModel()
{
    // Camera opening and installation on the hub happen before the panel is built and synced, so
    // its first sync reads this camera.
    ModelRig rig(QStringLiteral("Q71"));
    rig.camera->initAfterOpen();
    m_hub->setCamera(rig.camera.get());
    CameraParaForm panel;
    panel.syncOnce();
    auto* red = panel.findChild<QSlider*>(QStringLiteral("RedGainSlider"));
    // The red gain the set will capture, and the value the later Load must bring back.
    red->setValue(700);
    // Traditional Chinese, so the dialog title and the missing-file box are checked in that
    // language.
    m_hub->setLanguage(2);

    // Template: New "day", then close.
    ModalScript script;
    QString title;
    // The dialog is the first window seen. Its New click is posted with singleShot, so it runs
    // inside the dialog's own event loop after this handler returns, and the script then meets the
    // name prompt.
    script.expectWindow([&title](QWidget* w) {
        title = w->windowTitle();
        QTimer::singleShot(0, w, [w] { w->findChild<QPushButton*>(QStringLiteral("btnNew"))->click(); });
    });
    script.expectInput(QStringLiteral("day"));
    // Closing the dialog ends its run and lets the click on btnArgs return.
    script.expectWindow([](QWidget* w) { w->close(); });
    script.arm();
    panel.findChild<QToolButton*>(QStringLiteral("btnArgs"))->click();
    // Checked without waiting: the whole run, prompt included, completed within the btnArgs click.
    QVERIFY(script.done());
    QCOMPARE(title, QStringLiteral("參數設置"));
    // New wrote a set file named Args_ plus the typed name, and the list file now holds only day.
    QVERIFY(QFile::exists(m_data->file(QStringLiteral("Args_day.ini"))));
    QCOMPARE(listFile(), QStringLiteral("[General]\nList=day\n"));
    // The dialog is gone with its run.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ArgsDialog*>(top));

    // Move the gain, then Load: the camera's register follows the set.
    red->setValue(5);
    // Moving the slider reaches the device at once, so a later 700 there can only come from the
    // loaded set.
    QCOMPARE(rig.device->m_virtual.register12(0), 5);
    // Empties the device's record of sets, so later checks see only what the load sends.
    rig.device->m_listSets.clear();
    // The load goes on in steps while the dialog stays open; it is closed
    // once the panel's step timer has gone idle, the load's end, however late
    // a busy machine runs the steps.
    QTimer* steps = panel.findChild<QTimer*>(QStringLiteral("argsStepTimer"));
    // The step timer is looked up by name; the closing timer below polls it to tell when the load
    // has ended.
    QVERIFY(steps);
    script.expectWindow([steps](QWidget* w) {
        QTimer::singleShot(0, w, [w, steps] {
            w->findChild<QPushButton*>(QStringLiteral("btnLoad"))->click();
            // A timer parented to the dialog polls every 10 ms. It closes the dialog once the
            // panel's step timer is no longer active.
            auto* loaded = new QTimer(w);
            QObject::connect(loaded, &QTimer::timeout, w, [w, steps] {
                if (!steps->isActive())
                    w->close();
            });
            loaded->start(10);
        });
    });
    script.arm();
    panel.findChild<QToolButton*>(QStringLiteral("btnArgs"))->click();
    // Both the slider and the device are back at 700 by the time the btnArgs click returns.
    QCOMPARE(red->value(), 700);
    QCOMPARE(rig.device->m_virtual.register12(0), 700);
    // The exposure type the set sent is read back a second later.
    QTRY_VERIFY_WITH_TIMEOUT(rig.device->setsOf(CaptureDevice::Contrast).contains(0x0A00 + 255), 3000);

    // A set whose file has gone: the Error box over the dialog, nothing sent.
    QVERIFY(QFile::remove(m_data->file(QStringLiteral("Args_day.ini"))));
    // Clears the device's record again, so the final count covers only this failed load.
    rig.device->m_listSets.clear();
    script.expectWindow([](QWidget* w) {
        QTimer::singleShot(0, w, [w] { w->findChild<QPushButton*>(QStringLiteral("btnLoad"))->click(); });
    });
    script.expectBox();
    script.expectWindow([](QWidget* w) { w->close(); });
    script.arm();
    panel.findChild<QToolButton*>(QStringLiteral("btnArgs"))->click();
    // The last window seen is the dialog, closed by the script; the one just before it is the
    // error box with the missing-file text.
    QCOMPARE(script.seen.last().kind, QStringLiteral("ArgsDialog"));
    QCOMPARE(script.seen.at(script.seen.size() - 2).text, QStringLiteral("參數文件不存在！"));
    // Waits 300 ms so any step a load could have scheduled would have reached the device; the
    // count shows none did.
    QTest::qWait(300);
    QCOMPARE(rig.device->m_listSets.size(), 0);
    // Detached here as well as in cleanup, because the rig is destroyed at the end of this
    // function, before cleanup runs.
    m_hub->setCamera(nullptr);
}

QTEST_MAIN(TestArgsDialog)
#include "tst_argsdialog.moc"
