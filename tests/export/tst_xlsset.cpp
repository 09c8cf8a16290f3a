/*
 * Tests the export settings panel: its settings file and template lists, its texts and scaling,
 * and the workbook and report exports it starts with or without a picture. Each test gets a fresh
 * data folder with the default templates installed, a measurement layer of 960 by 540 over a 1920
 * by 1080 image, and two panels, m_a and m_b, that must stay in step through the shared
 * MessagePassing hub. Exports never launch a real application: initTestCase swaps the panel's file
 * opener for one that appends to g_opened, which exportAndWait polls. Helpers read settings files
 * back through QSettings, answer modal dialogs, count message boxes, and arm folders or cameras
 * that fail or log their calls.
 */
#include "AppFolder.h"
#include "CLP2P.h"
#include "CallLogCamera.h"
#include "ExportPanelTest.h"
#include "ExportReader.h"
#include "FailingFolder.h"
#include "FrameForm.h"
#include "Globals.h"
#include "ItemLayer.h"
#include "MessagePassing.h"
#include "TemplateFiles.h"
#include "TestDataFolder.h"
#include "ThreaSaveImg.h"
#include "WordEditDialog.h"
#include "XlsEditDialog.h"
#include "XlsSet.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace exporttest;

namespace {

// Lists every file the panels asked to open, in order; init clears it so each test counts only its
// own exports.
QStringList g_opened;

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses a temporary QSettings for each read; a missing key gives an invalid QVariant, whose
// toString is empty and toBool false.
QVariant iniValue(const QString& file, const QString& key)
{
    return QSettings(file, QSettings::IniFormat).value(key);
}

QStringList iniKeys(const QString& file)
{
    return QSettings(file, QSettings::IniFormat).allKeys();
}

} // namespace

class TestXlsSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFolder();
    void scalesWithTheSizeIndex_data();
    void scalesWithTheSizeIndex();
    void texts_data();
    void texts();
    void choicesStoredAndFollowed_data();
    void choicesStoredAndFollowed();
    void folderChosenInTheDialog();
    void unwritableSettingsShowError();
    void listRefreshAndRepair_data();
    void listRefreshAndRepair();
    void pickWritesOnlyThatList();
    void editorsOpenAndTheirCloseRefreshes();
    void recordingLocksExports();
    void workbookAutomatic();
    void workbookManual();
    void workbookManualOntoExistingFile();
    void reportAutomatic();
    void reportManual();
    void exportIntoMissingFolderShowsError_data();
    void exportIntoMissingFolderShowsError();
    void noWriterShowsError();
    void fullTemporaryFolder_data();
    void fullTemporaryFolder();
    void stillPictureChain();
    void liveViewWithoutCameraExportsWithoutPicture();
    void networkCameraAnswersAtOnce();
    void onePictureAtATime();
    void savedTemplateLaysOutTheExport();

private:
    // Every panel made here goes into m_listPanels so that cleanup deletes it, including panels a
    // single test builds for itself.
    XlsSet* newPanel();
    template<typename T>
    T* child(XlsSet* panel, const char* name) const
    {
        return panel->findChild<T*>(QLatin1String(name));
    }
    // The default export folder, below the data folder; freshFolder expects the panels to have
    // created it.
    QString exportFolder() const { return appFolder() + QStringLiteral("/Export/File"); }
    QStringList exported() const;
    void addLengths(int count);
    QString writeStill();
    // Clicks an export button of panel a and waits for the file it opens.
    QString exportAndWait(const char* button);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ItemLayer> m_layer;
    QList<XlsSet*> m_listPanels;
    XlsSet* m_a = nullptr;
    XlsSet* m_b = nullptr;
    // Holds the opener that setFileOpener returned in initTestCase.
    XlsSet::FileOpener m_oldOpener;
};

void TestXlsSet::initTestCase()
{
    // Most tests use size index 10; scalesWithTheSizeIndex changes it, and init sets it back
    // before each test.
    g_nResolutionType = 10;
    MessagePassing::instance();
    // The replacement opener records each exported file path in g_opened instead of opening it,
    // and exportAndWait waits on that list.
    m_oldOpener = XlsSet::setFileOpener([](const QString& file) { g_opened << file; });
}

void TestXlsSet::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // As the program's start leaves a fresh data folder.
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    // The default templates must be in place before any panel reads its template lists.
    QVERIFY(templatefiles::installDefaultTemplates());
    g_opened.clear();
    g_nResolutionType = 10;
    m_layer = std::make_unique<ItemLayer>();
    m_layer->m_nLayerIndex = 0;
    // InitMeasureSys must run before addLengths uses m_pMeasureSys.
    m_layer->InitMeasureSys();
    m_layer->resize(960, 540);
    // The view is 960 by 540 and the image is 1920 by 1080, so the view shows the image at half
    // size.
    m_layer->SetViewSize(QSize(960, 540));
    m_layer->SetImageSize(QSize(1920, 1080));
    // Both panels are built after the layer and listen to the same hub, which lets each test check
    // that one panel follows the other.
    m_a = newPanel();
    m_b = newPanel();
}

void TestXlsSet::cleanup()
{
    // Template editors are parentless top-level windows, so deleting the panels does not remove
    // them; they are deleted here first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("TemplateEditor"))
            delete w;
    }
    qDeleteAll(m_listPanels);
    m_listPanels.clear();
    m_layer.reset();
    // The hub is a single process-wide instance, so language, recording state, camera mode and
    // camera go back to the values the other tests assume.
    MessagePassing* hub = MessagePassing::instance();
    hub->setLanguage(0);
    hub->setVideoState(false);
    hub->setIsCameraMode(true);
    // Tests hand the hub a CallLogCamera that lives on their stack; clearing it here keeps the hub
    // from pointing at a destroyed object.
    hub->setCamera(nullptr);
    // The data folder is removed last, after everything that might still write into it.
    m_folder.reset();
}

XlsSet* TestXlsSet::newPanel()
{
    auto* panel = new XlsSet;
    m_listPanels << panel;
    panel->show();
    return panel;
}

QStringList TestXlsSet::exported() const
{
    return folderEntries(exportFolder());
}

// Draws count length measurements in drawing mode, two clicks per item, then sets the object type
// back to 0; for count 2 the clicks are (100,200) to (700,300) and (110,220) to (710,320), listed
// as L1 and L2 in the exports.
void TestXlsSet::addLengths(int count)
{
    TQMeasureSys* sys = m_layer->m_pMeasureSys;
    sys->SetMode(1);
    sys->m_objContainer.SetCurObjType(TypeP2P);
    for (int i = 0; i < count; ++i) {
        sys->OnLeftClick(QPointF(100 + 10 * i, 200 + 20 * i));
        sys->OnLeftClick(QPointF(700 + 10 * i, 300 + 20 * i));
    }
    sys->m_objContainer.SetCurObjType(0);
}

QString TestXlsSet::writeStill()
{
    // Saves a flat 1280 by 720 picture into the data folder and returns its path, or an empty
    // string if saving fails.
    QImage still(1280, 720, QImage::Format_RGB888);
    still.fill(QColor(30, 90, 160));
    const QString path = m_folder->file(QStringLiteral("still.png"));
    return still.save(path) ? path : QString();
}

QString TestXlsSet::exportAndWait(const char* button)
{
    // Counting from the list size before the click means a file opened by an earlier export is not
    // mistaken for this one.
    const int before = g_opened.size();
    child<QToolButton>(m_a, button)->click();
    // Waits up to 10 seconds, because exports that wait for a picture finish later through the
    // event loop; an empty string means nothing was opened in time.
    if (!QTest::qWaitFor([before] { return g_opened.size() > before; }, 10000))
        return QString();
    return g_opened.last();
}

// ---- Settings -----------------------------------------------------------------------------------

void TestXlsSet::freshFolder()
{
    // On a fresh folder both panels start with automatic naming, pictures included, the default
    // export folder, a single default row in each template list and a picture wait of 5000 ms.
    for (XlsSet* p : {m_a, m_b}) {
        QCOMPARE(p->objectName(), QStringLiteral("XlsSet"));
        QVERIFY(child<QRadioButton>(p, "rbtnAUTO")->isChecked());
        QVERIFY(!child<QRadioButton>(p, "rbtnHAND")->isChecked());
        QVERIFY(child<QRadioButton>(p, "rbtnExportOK")->isChecked());
        QCOMPARE(child<QLineEdit>(p, "lineEditPath")->text(), exportFolder());
        for (const char* name : {"comboBox", "comboBoxWord"}) {
            QComboBox* combo = child<QComboBox>(p, name);
            QCOMPARE(combo->count(), 1);
            QCOMPARE(combo->currentText(), QStringLiteral("default"));
        }
        QCOMPARE(p->pictureWait(), 5000);
    }
    QVERIFY(QFileInfo(exportFolder()).isDir());
    // Only the repaired folder is written; the lists are only read.
    QCOMPARE(iniKeys(QStringLiteral("./XlsSet.ini")), QStringList{"xlsPath"});
    QCOMPARE(iniValue(QStringLiteral("./XlsSet.ini"), "xlsPath").toString(), exportFolder());
    // Reading the template lists does not create their files.
    QVERIFY(!QFile::exists(QStringLiteral("./Template/List.ini")));
    QVERIFY(!QFile::exists(appFolder() + QStringLiteral("/WordTemplate/List.ini")));
}

void TestXlsSet::scalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fieldHeight");
    QTest::addColumn<int>("titleHeight");
    QTest::addColumn<int>("margin");
    // Every value is proportional to the index and rounded down: at 10 the panel is 274 by 270
    // with 24-pixel fields, and at 14 the same values times 1.4 give 383 by 378 and 33.
    QTest::newRow("10") << 10 << QSize(274, 270) << 24 << 40 << 10;
    QTest::newRow("14") << 14 << QSize(383, 378) << 33 << 56 << 14;
    QTest::newRow("20") << 20 << QSize(548, 540) << 48 << 80 << 20;
}

void TestXlsSet::scalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(int, fieldHeight);
    QFETCH(int, titleHeight);
    QFETCH(int, margin);
    g_nResolutionType = index;
    // A new panel reads the size index when it is built; m_a and m_b keep the size they got at 10.
    XlsSet* p = newPanel();
    QCOMPARE(p->size(), size);
    QCOMPARE(child<QWidget>(p, "widgetTitle")->maximumHeight(), titleHeight);
    for (const char* name : {"lineEditPath", "btnPath", "comboBox", "comboBoxWord", "btnEdit", "btnWordExport"}) {
        QWidget* w = child<QWidget>(p, name);
        QCOMPARE(w->minimumHeight(), fieldHeight);
        QCOMPARE(w->maximumHeight(), fieldHeight);
    }
    QCOMPARE(child<QWidget>(p, "widget_3")->layout()->contentsMargins().left(), margin);
    QCOMPARE(child<QRadioButton>(p, "rbtnAUTO")->styleSheet(), MessagePassing::instance()->radioButtonStyle());
    QCOMPARE(child<QWidget>(p, "widgetLeft")->styleSheet(),
             QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));
}

void TestXlsSet::texts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    QTest::newRow("title zh") << 0 << "labTitle" << "导出设置";
    QTest::newRow("title en") << 1 << "labTitle" << "Export Setting";
    QTest::newRow("name tw") << 2 << "labName" << "導出";
    QTest::newRow("path en, full-width colon") << 1 << "labPath" << "Excel Path：";
    QTest::newRow("path tw") << 2 << "labPath" << "文件導出路徑：";
    QTest::newRow("add image en") << 1 << "labExport" << "Add Image";
    QTest::newRow("no en") << 1 << "rbtnExportNO" << "No";
    QTest::newRow("export excel tw") << 2 << "btnExcelExport" << "導出Excel";
    QTest::newRow("word temp en") << 1 << "labWord" << "Word Temp";
    QTest::newRow("edit tw") << 2 << "btnEditWord" << "編輯";
    QTest::newRow("manual zh") << 0 << "rbtnHAND" << "手动";
}

void TestXlsSet::texts()
{
    QFETCH(int, language);
    QFETCH(QString, object);
    QFETCH(QString, text);
    MessagePassing::instance()->setLanguage(language);
    // Each text is checked both in m_a, which must retranslate when the language changes, and in a
    // panel built after the change.
    for (XlsSet* p : {m_a, newPanel()}) {
        QWidget* w = p->findChild<QWidget*>(object);
        QVERIFY(w);
        // Labels and buttons both expose text, reached through the matching cast.
        const QString shown = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                       : qobject_cast<QAbstractButton*>(w)->text();
        QCOMPARE(shown, text);
    }
    // Rows are data, not translated.
    QCOMPARE(child<QComboBox>(m_a, "comboBox")->currentText(), QStringLiteral("default"));
}

void TestXlsSet::choicesStoredAndFollowed_data()
{
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("key");
    // Clicking the on button stores false under the key: manual naming clears isAutoName, and no
    // picture clears isExport.
    QTest::newRow("manual naming") << "rbtnHAND" << "rbtnAUTO" << "isAutoName";
    QTest::newRow("no picture") << "rbtnExportNO" << "rbtnExportOK" << "isExport";
}

void TestXlsSet::choicesStoredAndFollowed()
{
    QFETCH(QString, on);
    QFETCH(QString, off);
    QFETCH(QString, key);
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy autoSpy(hub, &MessagePassing::XlsSet_rbtnAUTOToggleSIGNAL);
    QSignalSpy exportSpy(hub, &MessagePassing::XlsSet_rbtnExportToggleSIGNAL);
    // click toggles the button as an operator's click would, so the panel both stores and
    // broadcasts the choice.
    m_a->findChild<QRadioButton*>(on)->click();
    QCOMPARE(iniValue(QStringLiteral("./XlsSet.ini"), key).toBool(), false);
    // Sent once, by the panel the operator used; the other follows silently.
    QCOMPARE(autoSpy.count() + exportSpy.count(), 1);
    // Whichever spy fired carries the new value, false, as its first argument.
    QCOMPARE((autoSpy.count() ? autoSpy : exportSpy).first().at(0).toBool(), false);
    for (XlsSet* p : {m_a, m_b}) {
        QVERIFY(p->findChild<QRadioButton*>(on)->isChecked());
        QVERIFY(!p->findChild<QRadioButton*>(off)->isChecked());
    }
    // A new panel starts from the stored choice.
    XlsSet* c = newPanel();
    QVERIFY(c->findChild<QRadioButton*>(on)->isChecked());
    // And back.
    m_b->findChild<QRadioButton*>(off)->click();
    QCOMPARE(iniValue(QStringLiteral("./XlsSet.ini"), key).toBool(), true);
    for (XlsSet* p : {m_a, m_b, c})
        QVERIFY(p->findChild<QRadioButton*>(off)->isChecked());
    // Switching back in m_b sends one more signal, two in all, while m_a and c follow without
    // sending.
    QCOMPARE(autoSpy.count() + exportSpy.count(), 2);
}

void TestXlsSet::folderChosenInTheDialog()
{
    // The target folder is created first, so that the dialog can select it by name.
    const QString chosen = m_folder->file(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(chosen));
    QSignalSpy spy(MessagePassing::instance(), &MessagePassing::XlsSet_btnPathClickSIGNAL);

    // Cancelled: nothing changes.
    const QByteArray before = fileBytes(QStringLiteral("./XlsSet.ini"));
    // onModal installs a handler for the next modal window; it must be in place before the click,
    // because the dialog runs inside click.
    onModal(this, [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    child<QToolButton>(m_a, "btnPath")->click();
    // Comparing raw bytes shows that cancelling wrote nothing at all, not even an unchanged value.
    QCOMPARE(fileBytes(QStringLiteral("./XlsSet.ini")), before);
    QCOMPARE(spy.count(), 0);

    QString caption;
    bool directories = false;
    onModal(this, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        directories = dialog->fileMode() == QFileDialog::Directory;
        dialog->setDirectory(m_folder->path());
        acceptWithName(dialog, QStringLiteral("exports"));
    });
    child<QToolButton>(m_a, "btnPath")->click();
    QVERIFY(directories);
    QCOMPARE(spy.count(), 1);
    // Paths go through absoluteFilePath, so a relative or differently separated path from the
    // dialog still matches.
    QCOMPARE(QFileInfo(spy.first().at(0).toString()).absoluteFilePath(), chosen);
    QCOMPARE(QFileInfo(iniValue(QStringLiteral("./XlsSet.ini"), "xlsPath").toString()).absoluteFilePath(), chosen);
    for (XlsSet* p : {m_a, m_b})
        QCOMPARE(QFileInfo(child<QLineEdit>(p, "lineEditPath")->text()).absoluteFilePath(), chosen);

    // A typed folder is used but not stored.
    child<QLineEdit>(m_a, "lineEditPath")->setText(m_folder->path());
    QCOMPARE(QFileInfo(iniValue(QStringLiteral("./XlsSet.ini"), "xlsPath").toString()).absoluteFilePath(), chosen);
}

void TestXlsSet::unwritableSettingsShowError()
{
    // A folder where the settings file should be: no one can write it, not even root.
    qDeleteAll(m_listPanels);
    m_listPanels.clear();
    QVERIFY(QFile::remove(QStringLiteral("./XlsSet.ini")));
    QVERIFY(QDir().mkpath(QStringLiteral("./XlsSet.ini")));
    m_a = newPanel();
    m_b = newPanel();
    MessageBoxWatch watch;
    // ignoreMessage declares the panel's warning as expected, so it does not count as unexpected
    // output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] cannot store")));
    child<QRadioButton>(m_a, "rbtnHAND")->click();
    // One error box appears, naming the file and the reason: a folder stands where the file should
    // be.
    QCOMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    QVERIFY(watch.texts.first().contains(QStringLiteral("XlsSet.ini")));
    QVERIFY2(watch.texts.first().contains(QStringLiteral("a folder, not a file")), qPrintable(watch.texts.first()));
    // The choice still holds for this session, in every instance.
    QVERIFY(child<QRadioButton>(m_b, "rbtnHAND")->isChecked());
    QVERIFY(QFileInfo(QStringLiteral("./XlsSet.ini")).isDir());
}

// ---- Template lists -----------------------------------------------------------------------------

void TestXlsSet::listRefreshAndRepair_data()
{
    QTest::addColumn<QByteArray>("list"); // null: no list file
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("rewritten");
    // With no list file, both combos show only default and nothing is written. When the stored
    // current key is not an exact row, the combo falls back to index 0 and the file is rewritten
    // so that curKey reads default, even where default is not a row. An empty list shows no rows
    // and a current index of -1.
    QTest::newRow("no list") << QByteArray() << QStringList{"default"} << 0 << false;
    QTest::newRow("current unknown") << QByteArray("[General]\nstrList=a, b\ncurKey=zz\n") << QStringList{"a", "b"} << 0
                                     << true;
    QTest::newRow("current listed") << QByteArray("[General]\ncurKey=b\nstrList=a, b\n") << QStringList{"a", "b"} << 1
                                    << false;
    QTest::newRow("case counts") << QByteArray("[General]\nstrList=a, B\ncurKey=b\n") << QStringList{"a", "B"} << 0
                                 << true;
    QTest::newRow("empty list") << QByteArray("[General]\nstrList=@Invalid()\ncurKey=default\n") << QStringList() << -1
                                << true;
    // Names containing a slash or a parent step, and repeats, are dropped from the shown rows; the
    // file keeps its bytes because its curKey, default, is still a row.
    QTest::newRow("bad names and repeats")
        << QByteArray("[General]\nstrList=../XlsSet, a/b, a, a, default\ncurKey=default\n")
        << QStringList{"a", "default"} << 1 << false;
    QTest::newRow("current outside the folder")
        << QByteArray("[General]\nstrList=default, ../XlsSet\ncurKey=../XlsSet\n") << QStringList{"default"} << 0
        << true;
}

void TestXlsSet::listRefreshAndRepair()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, rows);
    QFETCH(int, current);
    QFETCH(bool, rewritten);
    // The same bytes go into both the workbook and the report list, so every case is checked for
    // both combos.
    for (const QString& file : {QStringLiteral("Template/List.ini"), QStringLiteral("WordTemplate/List.ini")}) {
        if (!list.isNull())
            QVERIFY(m_folder->write(file, list));
    }
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy picks(hub, &MessagePassing::XlsSet_comboCurrentIndexChangedSIGNAL);
    // Emitting the editors' close signals makes the existing panels reload their lists, the same
    // refresh that closing an editor triggers.
    hub->emitXlsEditDialogClose();
    hub->emitWordEditDialogClose();
    // The panel built here checks that a panel made after the reload reads the same result.
    for (XlsSet* p : {m_a, m_b, newPanel()}) {
        for (const char* name : {"comboBox", "comboBoxWord"}) {
            QComboBox* combo = child<QComboBox>(p, name);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, rows);
            QCOMPARE(combo->currentIndex(), current);
        }
    }
    // Reloading is not a pick: no combo change signal is sent while the rows are refilled.
    QCOMPARE(picks.count(), 0);
    for (const QString& file : {QStringLiteral("Template/List.ini"), QStringLiteral("WordTemplate/List.ini")}) {
        if (rewritten) {
            QCOMPARE(iniValue(m_folder->file(file), "curKey").toString(), QStringLiteral("default"));
        } else if (list.isNull()) {
            QVERIFY(!QFile::exists(m_folder->file(file)));
        } else {
            QCOMPARE(fileBytes(m_folder->file(file)), list);
        }
    }
}

void TestXlsSet::pickWritesOnlyThatList()
{
    const QByteArray list("[General]\nstrList=default, t1, t2\ncurKey=default\n");
    QVERIFY(m_folder->write(QStringLiteral("Template/List.ini"), list));
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/List.ini"), list));
    MessagePassing* hub = MessagePassing::instance();
    hub->emitXlsEditDialogClose();
    hub->emitWordEditDialogClose();
    QSignalSpy picks(hub, &MessagePassing::XlsSet_comboCurrentIndexChangedSIGNAL);

    // setCurrentIndex fires the change just as an operator's pick does; only the workbook list
    // file is rewritten, keeping its rows and storing t2 as curKey.
    child<QComboBox>(m_a, "comboBox")->setCurrentIndex(2);
    QCOMPARE(iniValue(m_folder->file("Template/List.ini"), "curKey").toString(), QStringLiteral("t2"));
    QCOMPARE(iniValue(m_folder->file("Template/List.ini"), "strList").toStringList(),
             (QStringList{"default", "t1", "t2"}));
    // The report list file keeps its exact bytes.
    QCOMPARE(fileBytes(m_folder->file("WordTemplate/List.ini")), list);
    QCOMPARE(picks.count(), 1);
    // m_b follows the pick through the hub without sending one of its own, so the count stays at
    // 1.
    QCOMPARE(child<QComboBox>(m_b, "comboBox")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(m_b, "comboBoxWord")->currentIndex(), 0);

    child<QComboBox>(m_b, "comboBoxWord")->setCurrentIndex(1);
    QCOMPARE(iniValue(m_folder->file("WordTemplate/List.ini"), "curKey").toString(), QStringLiteral("t1"));
    QCOMPARE(iniValue(m_folder->file("Template/List.ini"), "curKey").toString(), QStringLiteral("t2"));
    QCOMPARE(child<QComboBox>(m_a, "comboBoxWord")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(m_a, "comboBox")->currentIndex(), 2);
    QCOMPARE(picks.count(), 2);
}

void TestXlsSet::editorsOpenAndTheirCloseRefreshes()
{
    // Collects the visible template editors among the top-level windows, so an editor that has
    // closed drops out of the result.
    const auto editors = [] {
        QList<TemplateEditor*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* e = qobject_cast<TemplateEditor*>(w); e && e->isVisible())
                found << e;
        }
        return found;
    };
    child<QToolButton>(m_a, "btnEdit")->click();
    QCOMPARE(editors().size(), 1);
    // A QPointer turns null once the editor is deleted, which is how the test sees that closing
    // destroys it.
    QPointer<TemplateEditor> xls = editors().first();
    QVERIFY(qobject_cast<XlsEditDialog*>(xls));
    // The editor has no parent and is application-modal, so it is a window of its own that blocks
    // the panels while open.
    QVERIFY(!xls->parent());
    QCOMPARE(xls->windowModality(), Qt::ApplicationModal);

    // Adding in the editor lists the new template in both panels once it closes.
    xls->findChild<QToolButton*>(QStringLiteral("btnAddTemplate"))->click();
    // Until the editor closes, the panel still shows its old list.
    QCOMPARE(child<QComboBox>(m_a, "comboBox")->count(), 1);
    xls->close();
    QTRY_VERIFY(!xls);
    for (XlsSet* p : {m_a, m_b}) {
        QCOMPARE(child<QComboBox>(p, "comboBox")->count(), 2);
        QCOMPARE(child<QComboBox>(p, "comboBox")->itemText(1), QStringLiteral("template_1"));
        // Only the workbook list changed; the report list still has one row.
        QCOMPARE(child<QComboBox>(p, "comboBoxWord")->count(), 1);
    }

    child<QToolButton>(m_b, "btnEditWord")->click();
    QCOMPARE(editors().size(), 1);
    QPointer<TemplateEditor> word = editors().first();
    QVERIFY(qobject_cast<WordEditDialog*>(word));
    word->findChild<QToolButton*>(QStringLiteral("btnAddTemplate"))->click();
    // Escape also closes the editor and causes the same refresh, this time of the report list.
    QTest::keyClick(word, Qt::Key_Escape);
    QTRY_VERIFY(!word);
    for (XlsSet* p : {m_a, m_b})
        QCOMPARE(child<QComboBox>(p, "comboBoxWord")->count(), 2);
}

void TestXlsSet::recordingLocksExports()
{
    MessagePassing* hub = MessagePassing::instance();
    // Recording disables only the two export buttons; editing templates and changing the choices
    // stay available.
    hub->setVideoState(true);
    for (XlsSet* p : {m_a, m_b}) {
        QVERIFY(!child<QToolButton>(p, "btnExcelExport")->isEnabled());
        QVERIFY(!child<QToolButton>(p, "btnWordExport")->isEnabled());
        QVERIFY(child<QToolButton>(p, "btnEdit")->isEnabled());
        QVERIFY(child<QRadioButton>(p, "rbtnHAND")->isEnabled());
    }
    hub->setVideoState(false);
    QVERIFY(child<QToolButton>(m_a, "btnExcelExport")->isEnabled());
    QVERIFY(child<QToolButton>(m_b, "btnWordExport")->isEnabled());
}

// ---- Exports ------------------------------------------------------------------------------------

void TestXlsSet::workbookAutomatic()
{
    addLengths(2);
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    // With automatic naming and no picture, the export writes one file named by 17 digits with an
    // xlsx suffix into the export folder, and it is the only file there.
    const QString file = exportAndWait("btnExcelExport");
    QVERIFY(!file.isEmpty());
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(QFileInfo(file).absolutePath(), exportFolder());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{17}\\.xlsx$")).match(QFileInfo(file).fileName()).hasMatch(),
             qPrintable(file));
    QCOMPARE(exported(), QStringList{QFileInfo(file).fileName()});

    QString error;
    const QJsonObject book = readExport(QStringLiteral("workbook"), file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // readExport turns the file into JSON; cells are keyed by row and column, as in 2,0, with the
    // cell's value under v.
    const QJsonObject cells = book.value("cells").toObject();
    // The default template: chart block at (0, 2), so the title stands in row 2.
    QCOMPARE(cells.value("2,0").toObject().value("v").toString(), QStringLiteral("图 像 测 量 信 息"));
    // The two lengths appear in column 0 at rows 21 and 22.
    QCOMPARE(cells.value("21,0").toObject().value("v").toString(), QStringLiteral("L1"));
    QCOMPARE(cells.value("22,0").toObject().value("v").toString(), QStringLiteral("L2"));
    QCOMPARE(cells.value("0,0").toObject().value("v").toString(), QStringLiteral("公司名称："));
    // Pictures are off, so the workbook holds no media.
    QVERIFY(book.value("media").toArray().isEmpty());
}

void TestXlsSet::workbookManual()
{
    addLengths(1);
    child<QRadioButton>(m_a, "rbtnHAND")->click();
    child<QRadioButton>(m_a, "rbtnExportNO")->click();

    // Cancelled: nothing at all stays behind.
    QString caption, filter, proposed;
    onModal(this, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        filter = dialog->nameFilters().join(QLatin1Char(';'));
        proposed = dialog->selectedFiles().value(0);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->reject();
    });
    child<QToolButton>(m_a, "btnExcelExport")->click();
    QCOMPARE(caption, QStringLiteral("保存文件"));
    QCOMPARE(filter, QStringLiteral("XLSX(*.xlsx)"));
    // The proposed name has the same 17-digit form automatic naming uses, inside the export
    // folder.
    QCOMPARE(QFileInfo(proposed).absolutePath(), exportFolder());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}\\.xlsx$")).match(QFileInfo(proposed).fileName()).hasMatch());
    // Cancelling leaves no file behind and opens nothing.
    QCOMPARE(exported(), QStringList());
    QVERIFY(g_opened.isEmpty());

    // The name typed into the dialog is used as given, inside the folder the dialog opened in.
    onModal(this, [](QWidget* w) { acceptWithName(w, QStringLiteral("mine.xlsx")); });
    const QString file = exportAndWait("btnExcelExport");
    QCOMPARE(file, exportFolder() + QStringLiteral("/mine.xlsx"));
    QCOMPARE(exported(), QStringList{"mine.xlsx"});
    QString error;
    const QJsonObject book = readExport(QStringLiteral("workbook"), file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.value("cells").toObject().value("21,0").toObject().value("v").toString(), QStringLiteral("L1"));
}

void TestXlsSet::workbookManualOntoExistingFile()
{
    addLengths(1);
    child<QRadioButton>(m_a, "rbtnHAND")->click();
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    const QString target = exportFolder() + QStringLiteral("/old.xlsx");
    // A file that is not a workbook sits at the target name, so the later read shows it was
    // replaced.
    QVERIFY(m_folder->write(QStringLiteral("Export/File/old.xlsx"), "not a workbook"));
    onModal(this, [this](QWidget* w) {
        // The dialog asks before replacing: yes.
        onModal(this, [](QWidget* box) {
            if (auto* b = qobject_cast<QMessageBox*>(box))
                b->button(QMessageBox::Yes)->click();
        });
        acceptWithName(w, QStringLiteral("old.xlsx"));
    });
    QCOMPARE(exportAndWait("btnExcelExport"), target);
    QCOMPARE(exported(), QStringList{"old.xlsx"});
    QString error;
    readExport(QStringLiteral("workbook"), target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestXlsSet::reportAutomatic()
{
    addLengths(2);
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    // The report takes the same 17-digit automatic name, with the doc suffix.
    const QString file = exportAndWait("btnWordExport");
    QVERIFY(!file.isEmpty());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}\\.doc$")).match(QFileInfo(file).fileName()).hasMatch());
    QCOMPARE(QFileInfo(file).absolutePath(), exportFolder());
    QCOMPARE(exported(), QStringList{QFileInfo(file).fileName()});

    // The writer's HTML, UTF-8 after a byte-order mark, and one line feed.
    QString html;
    // The hub is asked for the writer's HTML directly, so the file can be compared with it byte
    // for byte.
    MessagePassing::instance()->emitGetAllMeasureDataWord(html, QString());
    const QByteArray bytes = fileBytes(file);
    // The file holds the three byte-order-mark bytes, the HTML in UTF-8 and one line feed, and
    // nothing more.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + html.toUtf8() + '\n');
    // The writing flag is already clear by the time the file has been opened.
    QVERIFY(!m_a->isWritingReport());

    QString error;
    const QJsonObject report = readExport(QStringLiteral("report"), file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(report.value("h1").toArray().at(0).toString(), QStringLiteral("大标题"));
    // Two lengths give three rows in the report.
    QCOMPARE(report.value("rows").toArray().size(), 3);
}

void TestXlsSet::reportManual()
{
    addLengths(1);
    child<QRadioButton>(m_a, "rbtnHAND")->click();
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    QString filter;
    onModal(this, [&](QWidget* w) {
        filter = qobject_cast<QFileDialog*>(w)->nameFilters().join(QLatin1Char(';'));
        qobject_cast<QDialog*>(w)->reject();
    });
    child<QToolButton>(m_a, "btnWordExport")->click();
    QCOMPARE(filter, QStringLiteral("Word(*.doc)"));
    // A cancelled report still clears the writing flag; it is polled because it may clear after
    // the click returns.
    QTRY_VERIFY(!m_a->isWritingReport());
    QCOMPARE(exported(), QStringList());
    QVERIFY(g_opened.isEmpty());

    // Onto a longer file: replaced, not extended.
    const QByteArray old(200000, 'x');
    QVERIFY(m_folder->write(QStringLiteral("Export/File/r.doc"), old));
    onModal(this, [this](QWidget* w) {
        onModal(this, [](QWidget* box) {
            if (auto* b = qobject_cast<QMessageBox*>(box))
                b->button(QMessageBox::Yes)->click();
        });
        acceptWithName(w, QStringLiteral("r.doc"));
    });
    const QString file = exportAndWait("btnWordExport");
    QCOMPARE(file, exportFolder() + QStringLiteral("/r.doc"));
    const QByteArray bytes = fileBytes(file);
    // The new file starts and ends like the written HTML, and no run of the old x bytes remains,
    // so the file was not written over in place.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<"));
    QVERIFY(bytes.endsWith(">\n"));
    QVERIFY(!bytes.contains("xxxx"));
}

void TestXlsSet::exportIntoMissingFolderShowsError_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("full"); // the folder is there but has no room
    QTest::newRow("workbook") << "btnExcelExport" << false;
    QTest::newRow("report") << "btnWordExport" << false;
    QTest::newRow("workbook, full folder") << "btnExcelExport" << true;
    QTest::newRow("report, full folder") << "btnWordExport" << true;
}

void TestXlsSet::exportIntoMissingFolderShowsError()
{
    QFETCH(QString, button);
    QFETCH(bool, full);
    addLengths(1);
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    // The folder is created only when full is set, so the first two rows export into a folder that
    // does not exist.
    const QString folder = m_folder->file(QStringLiteral("gone"));
    std::unique_ptr<FailingFolder> disk;
    if (full) {
        QVERIFY(QDir().mkpath(folder));
        disk = std::make_unique<FailingFolder>(FailingFolder::Full, folder);
        // Arming can fail where the platform cannot limit the folder; the row is then skipped
        // rather than failed.
        if (!disk->arm())
            QSKIP(qPrintable(disk->why()));
        // Only the workbook export logs this warning when the folder is full.
        if (button == QLatin1String("btnExcelExport"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] workbook not saved")));
    }
    // A typed folder is used for this export without being stored.
    child<QLineEdit>(m_a, "lineEditPath")->setText(folder);
    // Snapshots of both folders show that the failed export leaves nothing behind.
    const QStringList before = folderEntries(m_folder->path());
    const QStringList inFolder = folderEntries(folder);
    MessageBoxWatch watch;
    m_a->findChild<QToolButton*>(button)->click();
    QTRY_COMPARE(watch.count(), 1);
    QTRY_VERIFY(!m_a->isWritingReport());
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    // The file the operator would have got, never a private one.
    const QString suffix = button == QLatin1String("btnExcelExport") ? QStringLiteral("xlsx") : QStringLiteral("doc");
    // The box text starts with the failure text and the full native path of the file automatic
    // naming would have made, followed by further text on the next line.
    const QRegularExpression named(QStringLiteral("^保存失败：%1/\\d{17}\\.%2\\n.+")
                                       .arg(QRegularExpression::escape(QDir::toNativeSeparators(folder)), suffix));
    QVERIFY2(named.match(watch.texts.first()).hasMatch(), qPrintable(watch.texts.first()));
    if (full)
        QVERIFY2(watch.texts.first().section(QLatin1Char('\n'), 1).contains(disk->reason()),
                 qPrintable(watch.texts.first()));
    QVERIFY(g_opened.isEmpty());
    QCOMPARE(folderEntries(m_folder->path()), before);
    QCOMPARE(folderEntries(folder), inFolder);
    // Counted again after the waits, so that a second box cannot slip in late.
    QCOMPARE(watch.count(), 1);
}

void TestXlsSet::noWriterShowsError()
{
    // Destroying the layer takes away the hub's measurement data writer.
    m_layer.reset();
    QVERIFY(!MessagePassing::instance()->hasMeasureDataWriter());
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    MessageBoxWatch watch;
    child<QToolButton>(m_a, "btnExcelExport")->click();
    child<QToolButton>(m_a, "btnWordExport")->click();
    // Each button shows an error box of its own; neither writes or opens a file.
    QTRY_COMPARE(watch.count(), 2);
    QCOMPARE(watch.titles, (QStringList{"Error", "Error"}));
    QVERIFY(g_opened.isEmpty());
    QCOMPARE(exported(), QStringList());
}

void TestXlsSet::fullTemporaryFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture"); // "still", "camera" (a USB camera's writer) or "" (none)
    QTest::addColumn<int>("kind");        // FailingFolder::Kind of the temporary folder
    QTest::addColumn<bool>("fails");
    const int full = FailingFolder::Full;
    const int nearlyFull = FailingFolder::NearlyFull;
    QTest::newRow("workbook, still picture, no room") << "btnExcelExport" << "still" << full << true;
    QTest::newRow("report, still picture, no room") << "btnWordExport" << "still" << full << true;
    QTest::newRow("workbook, camera picture, no room") << "btnExcelExport" << "camera" << full << true;
    QTest::newRow("workbook, camera picture, 32 KB left") << "btnExcelExport" << "camera" << nearlyFull << true;
    QTest::newRow("report, camera picture, 32 KB left") << "btnWordExport" << "camera" << nearlyFull << true;
    // The workbook's own parts are written beside it.
    QTest::newRow("workbook without picture, no room") << "btnExcelExport" << "" << full << false;
}

// The picture of an export goes through the temporary folder: where it has no
// room the export fails as it does in a full export folder, with the box that
// names the file the operator would have got and the system's reason, and
// nothing left behind; it never waits for a picture that cannot come.
void TestXlsSet::fullTemporaryFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QFETCH(int, kind);
    QFETCH(bool, fails);
    addLengths(1);
    MessagePassing* hub = MessagePassing::instance();
    std::unique_ptr<FrameForm> frame;
    CallLogCamera camera;
    if (picture == QLatin1String("still")) {
        // A FrameForm must exist for the edit image to load, and the hub is taken out of camera
        // mode so the export uses that still picture.
        frame = std::make_unique<FrameForm>();
        hub->setIsCameraMode(false);
        hub->setEditImage(writeStill());
        QVERIFY(frame->isEditImageLoaded());
    } else if (picture == QLatin1String("camera")) {
        hub->setCamera(&camera);
        // As the USB camera serves a snapshot: a writer thread of its own.
        camera.onCall(QStringLiteral("snap"), [](const QVariantList& args) {
            // The pattern changes from pixel to pixel, so the compressed picture is far larger
            // than a flat fill would give.
            QImage rgb(1920, 1080, QImage::Format_RGB888);
            for (int y = 0; y < rgb.height(); ++y)
                for (int x = 0; x < rgb.width(); ++x)
                    rgb.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
            auto* writer = new ThreaSaveImg;
            // The snap arguments are passed on in order: the path, an integer, two flags and a
            // colour.
            writer->setSaveInfo(args.at(0).toString(), args.at(1).toInt(), args.at(2).toBool(), args.at(3).toBool(),
                                args.at(4).value<QColor>(), 0, 0, QStringLiteral("UVCCamera_Q71"));
            writer->startWithFrame(rgb.constBits(), rgb.width(), rgb.height());
        });
    } else {
        // With no picture, only the workbook itself and its parts are written.
        child<QRadioButton>(m_a, "rbtnExportNO")->click();
    }

    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("temp"))));
    const QString temporary = m_folder->file(QStringLiteral("temp"));
    FailingFolder disk(FailingFolder::Kind(kind), temporary);
    if (!disk.arm())
        QSKIP(qPrintable(disk.why()));
    // Only a real out-of-space error is tested here, so the expected reason is the system's text
    // for ENOSPC.
    if (disk.reason() != qt_error_string(ENOSPC))
        QSKIP("only a file-size limit here, which the export folder does not escape");
    // Lists every file below a folder, hidden and system files included, to catch anything the
    // export leaves behind.
    const auto filesIn = [](const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    };
    const QStringList before = filesIn(temporary);
    // The old TMPDIR value is put back by the scope guard even if a check fails early; if it was
    // unset before, it is unset again rather than set to empty.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    const auto restore = [&oldTemporary] {
        if (oldTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemporary);
    };
    const auto restoreTemporary = qScopeGuard(restore);
    // QDir::tempPath follows TMPDIR on Unix-like systems, so the export's temporary picture goes
    // into the armed folder.
    qputenv("TMPDIR", QFile::encodeName(temporary));

    MessageBoxWatch watch;
    if (picture == QLatin1String("camera"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Snapshot\\] cannot make")));
    child<QToolButton>(m_a, qPrintable(button))->click();
    if (fails) {
        QTRY_COMPARE(watch.count(), 1);
        // No picture wait is left pending once the failure has been shown.
        QVERIFY(!m_a->isWaitingForPicture());
        QTRY_VERIFY(!m_a->isWritingReport());
        // TMPDIR is restored as soon as the export has finished, before the remaining checks.
        restore();
        QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
        const QString suffix = button == QLatin1String("btnExcelExport") ? QStringLiteral("xlsx") : QStringLiteral("doc");
        // The second line must be exactly the system's reason, and the path is that of the default
        // export folder.
        const QRegularExpression text(QStringLiteral("^保存失败：%1/\\d{17}\\.%2\\n%3$")
                                          .arg(QRegularExpression::escape(QDir::toNativeSeparators(exportFolder())),
                                               suffix, QRegularExpression::escape(disk.reason())));
        QVERIFY2(text.match(watch.texts.first()).hasMatch(), qPrintable(watch.texts.first()));
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(exported(), QStringList());
    } else {
        QTRY_COMPARE(g_opened.size(), 1);
        restore();
        QString error;
        readExport(QStringLiteral("workbook"), g_opened.first(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(watch.count(), 0);
    }
    // The armed folder holds the same files as before, and no file under the data folder matches
    // that name.
    QCOMPARE(filesIn(temporary), before);
    QCOMPARE(filesIn(appFolder()).filter(QStringLiteral("zeltora")), QStringList());
}

void TestXlsSet::stillPictureChain()
{
    addLengths(1);
    FrameForm frame;
    MessagePassing* hub = MessagePassing::instance();
    hub->setIsCameraMode(false);
    hub->setEditImage(writeStill());
    QVERIFY(frame.isEditImageLoaded());
    // exportImageSIGNAL tells every listening panel that a picture is ready.
    QSignalSpy pictures(hub, &MessagePassing::exportImageSIGNAL);

    // The still picture answers at once: the file is there when the press returns.
    child<QToolButton>(m_a, "btnExcelExport")->click();
    QCOMPARE(pictures.count(), 1);
    QCOMPARE(g_opened.size(), 1);
    QVERIFY(!m_a->isWaitingForPicture());
    // Panel b heard the same signal and did nothing with it.
    QCOMPARE(exported().size(), 1);
    QString error;
    const QJsonObject book = readExport(QStringLiteral("workbook"), g_opened.first(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.value("media").toArray().size(), 1);
    const QJsonObject anchor = book.value("anchors").toArray().at(0).toObject();
    // The picture's anchor starts at row 3 and ends at column 11.
    QCOMPARE(anchor.value("from").toObject().value("row").toInt(), 3);
    QCOMPARE(anchor.value("to").toObject().value("col").toInt(), 11);

    const QString report = exportAndWait("btnWordExport");
    const QJsonObject doc = readExport(QStringLiteral("report"), report, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray images = doc.value("images").toArray();
    // The report holds two images, the second being the still picture as inline JPEG data.
    QCOMPARE(images.size(), 2);
    QVERIFY(images.at(1).toObject().value("src").toString().startsWith(QStringLiteral("data:image/jpeg;base64, /9j/")));
    QCOMPARE(exported().size(), 2);
}

// In camera mode with no camera set, the export goes ahead at once without a picture instead of
// waiting.
void TestXlsSet::liveViewWithoutCameraExportsWithoutPicture()
{
    addLengths(1);
    MessagePassing* hub = MessagePassing::instance();
    QVERIFY(hub->isCameraMode());
    QVERIFY(!hub->camera());
    const QString file = exportAndWait("btnExcelExport");
    QVERIFY(!file.isEmpty());
    QString error;
    const QJsonObject book = readExport(QStringLiteral("workbook"), file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(book.value("media").toArray().isEmpty());
    QVERIFY(!m_a->isWaitingForPicture());
}

void TestXlsSet::networkCameraAnswersAtOnce()
{
    addLengths(1);
    CallLogCamera camera(QStringLiteral("NetCamera_N41"));
    MessagePassing* hub = MessagePassing::instance();
    hub->setCamera(&camera);
    // As a network camera does: the frame is written and relayed before snap returns.
    camera.onCall(QStringLiteral("snap"), [](const QVariantList& args) {
        QImage frame(1920, 1080, QImage::Format_RGB888);
        frame.fill(Qt::darkGreen);
        const QString written = args.at(0).toString() + QStringLiteral(".sdk.jpg");
        frame.save(written, "JPG");
        QString path = args.at(0).toString();
        MessagePassing::instance()->postProcessSnapshot(path, 2, written);
    });
    child<QToolButton>(m_a, "btnWordExport")->click();
    // One export asks the camera for exactly one snapshot.
    QCOMPARE(camera.count(QStringLiteral("snap")), 1);
    const CallLogCamera::Call snap = camera.first(QStringLiteral("snap"));
    // The remaining arguments are checked as passed: 2, true, false and red.
    QCOMPARE(snap.args.at(1).toInt(), 2);
    QCOMPARE(snap.args.at(2).toBool(), true);
    QCOMPARE(snap.args.at(3).toBool(), false);
    QCOMPARE(snap.args.at(4).value<QColor>(), QColor(Qt::red));
    // A private picture, not a guessed name in the data folder.
    QVERIFY(!snap.args.at(0).toString().startsWith(appFolder()));
    QVERIFY(!QFile::exists(appFolder() + QStringLiteral("/image.jpg")));
    QTRY_COMPARE(g_opened.size(), 1);
    QString error;
    const QJsonObject doc = readExport(QStringLiteral("report"), g_opened.first(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Over 1000 characters of inline data shows that a real picture was embedded.
    QVERIFY(doc.value("images").toArray().at(1).toObject().value("src").toString().size() > 1000);
    // The picture is gone once used.
    QVERIFY(!QFile::exists(snap.args.at(0).toString() + QStringLiteral(".jpg")));
}

void TestXlsSet::onePictureAtATime()
{
    CallLogCamera camera; // a USB camera that never delivers
    MessagePassing* hub = MessagePassing::instance();
    hub->setCamera(&camera);
    // A 300 ms wait in place of the 5000 default keeps the timeout part of the test short.
    m_a->setPictureWait(300);
    // The wait starts with the first press.
    QElapsedTimer clock;
    clock.start();
    child<QToolButton>(m_a, "btnExcelExport")->click();
    // A second press while a picture is pending does not ask the camera again.
    child<QToolButton>(m_a, "btnWordExport")->click();
    QVERIFY(m_a->isWaitingForPicture());
    QCOMPARE(camera.count(QStringLiteral("snap")), 1);
    // Panel b may ask for its own picture meanwhile.
    child<QToolButton>(m_b, "btnExcelExport")->click();
    QCOMPARE(camera.count(QStringLiteral("snap")), 2);
    // Each request gets its own picture path, so one panel cannot take the other's picture.
    QVERIFY(camera.callsTo(QStringLiteral("snap")).at(0).args.at(0) != camera.callsTo(QStringLiteral("snap")).at(1).args.at(0));

    // Someone else's picture: neither panel exports.
    emit hub->exportImageSIGNAL();
    QVERIFY(g_opened.isEmpty());
    QVERIFY(m_a->isWaitingForPicture());

    // Given up after the wait; the next press asks again.
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->isWaitingForPicture(), 30000);
    // Measured from the first press, the elapsed time shows that the second press did not restart
    // the wait.
    QVERIFY(clock.elapsed() >= 250);
    child<QToolButton>(m_a, "btnExcelExport")->click();
    QCOMPARE(camera.count(QStringLiteral("snap")), 3);
    QVERIFY(g_opened.isEmpty());

    // Its picture arrives: the export runs once, in panel a only.
    const QString path = camera.last(QStringLiteral("snap")).args.at(0).toString();
    QImage frame(640, 360, QImage::Format_RGB888);
    frame.fill(Qt::gray);
    // The panel looks for its picture at the requested path plus .jpg.
    QVERIFY(frame.save(path + QStringLiteral(".jpg"), "JPG"));
    emit hub->exportImageSIGNAL();
    QCOMPARE(g_opened.size(), 1);
    QVERIFY(!m_a->isWaitingForPicture());
    QVERIFY(m_b->isWaitingForPicture() || m_b->pictureWait() == 5000);
    // A second notice finds nothing pending in panel a, so no second file is opened.
    emit hub->exportImageSIGNAL();
    QCOMPARE(g_opened.size(), 1);
}

void TestXlsSet::savedTemplateLaysOutTheExport()
{
    addLengths(3);
    child<QRadioButton>(m_a, "rbtnExportNO")->click();
    // A template saved in the editor: chart at (1, 2), time stamp at (1, 14),
    // captions above the chart and below it.
    child<QToolButton>(m_a, "btnEdit")->click();
    XlsEditDialog* editor = nullptr;
    // The editor has no parent, so it is found as a visible top-level window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* e = qobject_cast<XlsEditDialog*>(w); e && e->isVisible())
            editor = e;
    }
    QVERIFY(editor);
    editor->findChild<QToolButton*>(QStringLiteral("btnAddTemplate"))->click();
    auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    // setCurrentCell chooses where the next add button places its item: row 2, column 1 for the
    // chart and row 14, column 1 for the time.
    editor->findChild<QToolButton*>(QStringLiteral("btnSubImage"))->click();
    editor->findChild<QToolButton*>(QStringLiteral("btnSubTime"))->click();
    grid->clearContents();
    grid->setCurrentCell(2, 1);
    editor->findChild<QToolButton*>(QStringLiteral("btnAddImage"))->click();
    grid->setCurrentCell(14, 1);
    editor->findChild<QToolButton*>(QStringLiteral("btnAddTime"))->click();
    grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Corporate: ACME")));
    grid->setItem(13, 3, new QTableWidgetItem(QStringLiteral("Operator: Li")));
    MessageBoxWatch watch;
    editor->findChild<QToolButton*>(QStringLiteral("btnSave"))->click();
    QTRY_COMPARE(watch.count(), 1);
    // Saving is confirmed by a single Success box.
    QCOMPARE(watch.titles.first(), QStringLiteral("Success"));
    editor->close();
    // Picking the new template in the combo stores it as the current workbook template.
    child<QComboBox>(m_a, "comboBox")->setCurrentIndex(child<QComboBox>(m_a, "comboBox")->findText("template_1"));
    QCOMPARE(iniValue(QStringLiteral("./Template/List.ini"), "curKey").toString(), QStringLiteral("template_1"));

    const QString file = exportAndWait("btnExcelExport");
    QString error;
    const QJsonObject cells = readExport(QStringLiteral("workbook"), file, &error).value("cells").toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Returns the text at a row and column, or an empty string if there is no such cell.
    const auto text = [&cells](int row, int column) {
        return cells.value(QStringLiteral("%1,%2").arg(row).arg(column)).toObject().value("v").toString();
    };
    // The title follows the chart, to column 1 at row 2.
    QCOMPARE(text(2, 1), QStringLiteral("图 像 测 量 信 息"));
    QCOMPARE(text(0, 1), QStringLiteral("Corporate: ACME"));
    // Below the chart: base row 2 + 31 + 3 items = 36, offsets (0, 2) and (2, 1).
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(text(38, 1)).hasMatch());
    QCOMPARE(text(37, 3), QStringLiteral("Operator: Li"));
    // The third length lands in row 23.
    QCOMPARE(text(23, 1), QStringLiteral("L3"));
}

// QTEST_MAIN builds the QApplication the panels need, and the moc include is required because the
// test class is declared in this file.
QTEST_MAIN(TestXlsSet)
#include "tst_xlsset.moc"
