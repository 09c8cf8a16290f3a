/*
 * Tests the report template editor WordEditDialog in a fresh data folder: the entry list and field
 * texts, sizing by g_nResolutionType, adding, renaming and deleting templates, saving, choosing a
 * logo, and refusing odd or hostile files. init sets resolution index 10, makes a TestDataFolder
 * and installs the default templates; each test builds its dialog through open(), and cleanup
 * deletes it, resets the language to 0 and drops the folder. File dialogs and message boxes are
 * modal, so they are answered from timers by onModal and MessageBoxWatch from the shared header,
 * letting each click return. A template keeps its seven field texts under the one-character keys 0
 * to 6 and its logo under "Logo".
 */
#include "AppFolder.h"
#include "ExportPanelTest.h"
#include "Globals.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "TemplateFiles.h"
#include "TestDataFolder.h"
#include "WordEditDialog.h"
#include "XlsLineEdit.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace exporttest;

namespace {

// The seven field texts expected for language 1, in the order fieldTexts reads them.
const QStringList kEnglish{"Tilte:", "Subtilte:", "Corporate:", "Product:", "Operator:", "Date:", "Summarize:"};
// The shipped texts, expected for languages 0 and 2.
const QStringList kShipped{"大标题", "小标题", "公司名称：", "产品名称：", "操作员：", "日期：", "总结："};

QString folder()
{
    return appFolder() + QStringLiteral("/WordTemplate");
}

// A QSettings on <name>.ini in the report template folder.
QSettings ini(const QString& name)
{
    return QSettings(folder() + QStringLiteral("/%1.ini").arg(name), QSettings::IniFormat);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An empty array when the file can't be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWordEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheDefault_data();
    void opensOnTheDefault();
    void emptyFolderListsTheDefaultOnly();
    void pageScales_data();
    void pageScales();
    void addTemplate_data();
    void addTemplate();
    void saveWritesExactlyItsKeys();
    void failedSaveShowsErrorNotSuccess();
    void logoCopiesAndChoice();
    void unreadableLogoShowsError();
    void hostileLogoIsRefused_data();
    void hostileLogoIsRefused();
    void hostileTemplateFile();
    void specialDefaultTemplateIsNotCopied_data();
    void specialDefaultTemplateIsNotCopied();
    void renameAndDelete();
    void closeRaisesTheHubSignal();

private:
    WordEditDialog* open();
    // Finds a tool button by object name; null if there is none.
    QToolButton* button(const char* name) const { return m_dialog->findChild<QToolButton*>(QLatin1String(name)); }
    QStringList fieldTexts() const;
    void writeList(const QStringList& names, const QString& current);
    QString writeLogoPicture(const QString& name, QSize size);

    std::unique_ptr<TestDataFolder> m_folder;
    // A QPointer, since closing deletes the dialog (closeRaisesTheHubSignal waits for it to turn
    // null) and cleanup may then delete null.
    QPointer<WordEditDialog> m_dialog;
};

void TestWordEditDialog::initTestCase()
{
    // Some cases expect the trace lines, which are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true"));
    // The hub is created here, before any dialog is built.
    MessagePassing::instance();
}

void TestWordEditDialog::init()
{
    // Index 10 holds for every test but pageScales, which sets its own.
    g_nResolutionType = 10;
    m_folder = std::make_unique<TestDataFolder>();
    QVERIFY(templatefiles::installDefaultTemplates());
}

void TestWordEditDialog::cleanup()
{
    delete m_dialog;
    MessagePassing::instance()->setLanguage(0);
    m_folder.reset();
}

WordEditDialog* TestWordEditDialog::open()
{
    // The previous dialog is deleted first, so only one is alive at a time.
    delete m_dialog;
    m_dialog = new WordEditDialog(nullptr);
    m_dialog->show();
    return m_dialog;
}

QStringList TestWordEditDialog::fieldTexts() const
{
    QStringList texts;
    // lineEdit_7 is skipped: it is the read-only picture-area line, not one of the seven fields.
    for (const char* name : {"lineEdit_1", "lineEdit_2", "lineEdit_3", "lineEdit_4", "lineEdit_5", "lineEdit_6",
                             "lineEdit_8"})
        texts << m_dialog->findChild<QLineEdit*>(QLatin1String(name))->text();
    return texts;
}

void TestWordEditDialog::writeList(const QStringList& names, const QString& current)
{
    // QSettings writes the list when it goes out of scope at the end of this method.
    QSettings list(folder() + QStringLiteral("/List.ini"), QSettings::IniFormat);
    list.setValue(QStringLiteral("strList"), names);
    list.setValue(QStringLiteral("curKey"), current);
}

QString TestWordEditDialog::writeLogoPicture(const QString& name, QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::darkBlue);
    const QString path = m_folder->file(name);
    // An empty path when the picture could not be saved.
    return picture.save(path) ? path : QString();
}

void TestWordEditDialog::opensOnTheDefault_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("logoButton");
    QTest::addColumn<QString>("pictureArea");
    // Each row: language index, the seven field texts, the logo button's text and the picture-area
    // text.
    QTest::newRow("zh") << 0 << kShipped << "更换" << "图 像 测 量 信 息";
    QTest::newRow("en") << 1 << kEnglish << "repace" << "Image Measurement Result";
    QTest::newRow("tw") << 2 << kShipped << "更換" << "圖 像 測 量 信 息";
}

void TestWordEditDialog::opensOnTheDefault()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, logoButton);
    QFETCH(QString, pictureArea);
    MessagePassing::instance()->setLanguage(language);
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ZELTORA"));
    QCOMPARE(m_dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("default"));
    // On the "default" entry the delete, rename and save buttons are off.
    QVERIFY(!button("btnSubTemplate")->isEnabled());
    QVERIFY(!button("btnReName")->isEnabled());
    QVERIFY(!button("btnSave")->isEnabled());
    QCOMPARE(fieldTexts(), texts);
    QCOMPARE(m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->text(), logoButton);
    QCOMPARE(m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_7"))->text(), pictureArea);
    QVERIFY(m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_7"))->isReadOnly());
    // No logo in the shipped template: the preview is empty, its form text gone.
    QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("labLogo"))->text(), QString());
    QCOMPARE(button("btnAddTemplate")->text(), language == 1 ? QStringLiteral("Add Template") : QStringLiteral("添加模板"));
}

void TestWordEditDialog::emptyFolderListsTheDefaultOnly()
{
    // Removes the whole folder, the installed default template included.
    QVERIFY(QDir(folder()).removeRecursively());
    open();
    QCOMPARE(m_dialog->entries().size(), 1);
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("default"));
    // With no default file the seven fields start empty.
    QCOMPARE(fieldTexts(), (QStringList{"", "", "", "", "", "", ""}));
    QVERIFY(!button("btnSave")->isEnabled());
    // A new template without a default file starts empty.
    button("btnAddTemplate")->click();
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("template_1"));
    QCOMPARE(fieldTexts(), (QStringList{"", "", "", "", "", "", ""}));
    // Adding writes the list file with "default" in front of the new name.
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", "template_1"}));
}

void TestWordEditDialog::pageScales_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("title");
    QTest::addColumn<int>("bar");
    // Sizes scale with the index: at 10 the title is (500,130,600,55), at 12 1.2 times that, at 20
    // twice; the bar goes 41, 49, 82, so 49.2 drops to 49.
    QTest::newRow("10") << 10 << QRect(500, 130, 600, 55) << 41;
    QTest::newRow("12") << 12 << QRect(600, 156, 720, 66) << 49;
    QTest::newRow("20") << 20 << QRect(1000, 260, 1200, 110) << 82;
}

void TestWordEditDialog::pageScales()
{
    QFETCH(int, index);
    QFETCH(QRect, title);
    QFETCH(int, bar);
    g_nResolutionType = index;
    open();
    QCOMPARE(m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_1"))->geometry(), title);
    QCOMPARE(m_dialog->findChild<QWidget*>(QStringLiteral("widget_btn"))->minimumHeight(), bar);
    QCOMPARE(m_dialog->findChild<QWidget*>(QStringLiteral("widget_btn"))->maximumHeight(), bar);
    // The grid keeps a width of 245 at every index.
    QCOMPARE(m_dialog->findChild<QWidget*>(QStringLiteral("widget_grid"))->width(), 245);
}

void TestWordEditDialog::addTemplate_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("zh, gap") << 0 << QStringList{"default", "template_1", "template_3"} << "template_2" << kShipped;
    QTest::newRow("en") << 1 << QStringList{"default"} << "template_1" << kEnglish;
}

void TestWordEditDialog::addTemplate()
{
    QFETCH(int, language);
    QFETCH(QStringList, listed);
    QFETCH(QString, added);
    QFETCH(QStringList, texts);
    MessagePassing::instance()->setLanguage(language);
    writeList(listed, QStringLiteral("default"));
    open();
    button("btnAddTemplate")->click();
    QCOMPARE(m_dialog->entries().last()->text(), added);
    QCOMPARE(m_dialog->currentEntry()->text(), added);
    // Entries sit 40 px apart: with three listed, the new fourth one is at y 120.
    QCOMPARE(m_dialog->currentEntry()->pos(), QPoint(0, 40 * listed.size()));
    QCOMPARE(fieldTexts(), texts);
    QCOMPARE(ini("List").value("strList").toStringList(), listed + QStringList{added});
    // Key 6 of the new file holds the seventh default text, so a new template starts as a copy of
    // the default's texts.
    QCOMPARE(ini(added).value(QString(QChar(6))).toString(), texts.at(6));
    QVERIFY(button("btnSave")->isEnabled());
}

void TestWordEditDialog::saveWritesExactlyItsKeys()
{
    writeList({QStringLiteral("default"), QStringLiteral("r")}, QStringLiteral("r"));
    // A stray key beside %03, which is key 3 in the file, loaded into the fourth field.
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/r.ini"), "[General]\nstray=1\n%03=old\nLogo=\n"));
    open();
    QCOMPARE(fieldTexts().at(3), QStringLiteral("old"));
    const QStringList typed{"Report <1>", "sub & title", "ACME", "Lens", "Li", "2026", "All good"};
    const char* names[] = {"lineEdit_1", "lineEdit_2", "lineEdit_3", "lineEdit_4", "lineEdit_5", "lineEdit_6",
                           "lineEdit_8"};
    for (int k = 0; k < 7; ++k)
        m_dialog->findChild<QLineEdit*>(QLatin1String(names[k]))->setText(typed.at(k));
    MessageBoxWatch watch;
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    // The box's title and text as MessageBoxWatch records them.
    QCOMPARE(watch.summary(), QStringLiteral("Success|保存成功！"));
    QSettings file = ini("r");
    QStringList keys = file.allKeys();
    keys.sort();
    // After saving only keys 0 to 6 and Logo remain: the stray key is gone.
    QCOMPARE(keys, (QStringList{QString(QChar(0)), QString(QChar(1)), QString(QChar(2)), QString(QChar(3)),
                                QString(QChar(4)), QString(QChar(5)), QString(QChar(6)), "Logo"}));
    for (int k = 0; k < 7; ++k)
        QCOMPARE(file.value(QString(QChar(k))).toString(), typed.at(k));
    // In the file these keys are "%00" to "%06".
    const QByteArray bytes = fileBytes(folder() + QStringLiteral("/r.ini"));
    // Each key is checked at the start of a line.
    for (const char* key : {"\n%00=", "\n%03=", "\n%06="})
        QVERIFY2(bytes.contains(key), bytes.constData());

    // Typed texts not saved are dropped by selecting another entry.
    m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_1"))->setText(QStringLiteral("unsaved"));
    // Selecting "default" and then r again reloads r from its file.
    QTest::mouseClick(m_dialog->entries().at(0), Qt::LeftButton);
    QTest::mouseClick(m_dialog->entries().at(1), Qt::LeftButton);
    QCOMPARE(fieldTexts(), typed);
}

void TestWordEditDialog::failedSaveShowsErrorNotSuccess()
{
    writeList({QStringLiteral("r")}, QStringLiteral("r"));
    // A folder where r.ini should be makes the save fail.
    QVERIFY(QDir().mkpath(folder() + QStringLiteral("/r.ini")));
    open();
    MessageBoxWatch watch;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] report template not saved")));
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    // The failed save leaves the folder as it was.
    QVERIFY(QFileInfo(folder() + QStringLiteral("/r.ini")).isDir());
}

void TestWordEditDialog::logoCopiesAndChoice()
{
    writeList({QStringLiteral("default"), QStringLiteral("r")}, QStringLiteral("r"));
    const QString picture = writeLogoPicture(QStringLiteral("brand.png"), QSize(300, 100));
    open();
    QString caption, filter, start;
    // Two rounds with the same picture: the first copy is named Logo.png, the second Logo_001.png
    // since Logo.png exists.
    for (const QString& expected : {QStringLiteral("Logo.png"), QStringLiteral("Logo_001.png")}) {
        // Set before the click, so the timer answers the file dialog the click opens: it records
        // the caption, filter and start folder, moves to the test folder and accepts brand.png.
        onModal(this, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            filter = dialog->nameFilters().join(QLatin1Char(';'));
            start = dialog->directory().absolutePath();
            dialog->setDirectory(m_folder->path());
            acceptWithName(dialog, QStringLiteral("brand.png"));
        });
        // The copied name is expected as a debug trace line, which initTestCase enabled.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("\"%1\"").arg(expected)));
        m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->click();
        QCOMPARE(m_dialog->logo(), expected);
        QVERIFY(QFile::exists(folder() + QLatin1Char('/') + expected));
    }
    QCOMPARE(caption, QStringLiteral("打开"));
    QCOMPARE(filter, QStringLiteral("图片文件(*.jpg *.png *.bmp *.tiff)"));
    QCOMPARE(start, folder());
    // The first copy is byte for byte the chosen picture.
    QCOMPARE(fileBytes(folder() + QStringLiteral("/Logo.png")), fileBytes(picture));
    const QPixmap shown = m_dialog->findChild<QLabel*>(QStringLiteral("labLogo"))->pixmap(Qt::ReturnByValue);
    // A 300 by 100 picture is previewed at 150 by 50, its aspect kept.
    QCOMPARE(shown.size(), QSize(150, 50));
    // The template names its logo only once saved.
    QVERIFY(!ini("r").contains("Logo"));
    MessageBoxWatch watch;
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    // Saving writes the name from the last choice.
    QCOMPARE(ini("r").value("Logo").toString(), QStringLiteral("Logo_001.png"));

    // Cancelled: nothing changes.
    onModal(this, [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->click();
    QCOMPARE(m_dialog->logo(), QStringLiteral("Logo_001.png"));
}

void TestWordEditDialog::unreadableLogoShowsError()
{
    writeList({QStringLiteral("r")}, QStringLiteral("r"));
    // A text file with a picture's name.
    QVERIFY(m_folder->write(QStringLiteral("fake.png"), "not a picture"));
    open();
    MessageBoxWatch watch;
    onModal(this, [this](QWidget* w) {
        qobject_cast<QFileDialog*>(w)->setDirectory(m_folder->path());
        acceptWithName(w, QStringLiteral("fake.png"));
    });
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    QCOMPARE(m_dialog->logo(), QString());
    // Nothing is copied into the folder.
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/Logo.png")));
}

void TestWordEditDialog::hostileLogoIsRefused_data()
{
    // Columns and rows from the shared hostile-picture helpers: each row gives a kind of file and
    // the words expected in the error text.
    hostile::addColumns();
    hostile::addRows();
}

void TestWordEditDialog::hostileLogoIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // Named by a template: an empty preview, the texts as usual.
    writeList({QStringLiteral("r")}, QStringLiteral("r"));
    QVERIFY(hostile::make(kind, folder() + QStringLiteral("/Logo_007.png")));
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/r.ini"), "[General]\nLogo=Logo_007.png\n%01=kept\n"));
    // Memory growth is measured from here: opening the dialog on the hostile logo must stay below
    // kRefusalPeakKiB.
    const hostile::PeakGrowth peak;
    open();
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    QCOMPARE(m_dialog->logo(), QStringLiteral("Logo_007.png"));
    QVERIFY(m_dialog->findChild<QLabel*>(QStringLiteral("labLogo"))->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(fieldTexts().at(1), QStringLiteral("kept"));

    // Chosen as a new logo: the "Error" box says why, nothing is copied. A
    // folder can't be chosen in the file dialog: it opens instead.
    if (kind == QLatin1String("folder"))
        return;
    QVERIFY(hostile::make(kind, m_folder->file(QStringLiteral("chosen.png"))));
    MessageBoxWatch watch;
    onModal(this, [this](QWidget* w) {
        qobject_cast<QFileDialog*>(w)->setDirectory(m_folder->path());
        acceptWithName(w, QStringLiteral("chosen.png"));
    });
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnLogo"))->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    QVERIFY(watch.texts.first().contains(QStringLiteral("chosen.png")));
    QVERIFY2(watch.texts.first().contains(why), qPrintable(watch.texts.first()));
    QCOMPARE(m_dialog->logo(), QStringLiteral("Logo_007.png"));
    // Among Logo* entries only Logo_007.png exists; QDir::System also lists special files such as
    // FIFOs.
    QCOMPARE(QDir(folder()).entryList({QStringLiteral("Logo*")}, QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("Logo_007.png")});
}

void TestWordEditDialog::hostileTemplateFile()
{
    // The path-like list entry is dropped, leaving one entry.
    writeList({QStringLiteral("r"), QStringLiteral("../WordTemplate/r")}, QStringLiteral("r"));
    const QString outside = writeLogoPicture(QStringLiteral("x.png"), QSize(20, 20));
    QVERIFY(!outside.isEmpty());
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/r.ini"),
                            "[General]\nLogo=../x.png\n%00=@Point(1 2)\n%01=ok\n%02=@Variant(\\0\\0\\0\\x7f\\0)\n"));
    open();
    QCOMPARE(m_dialog->entries().size(), 1);
    QCOMPARE(m_dialog->logo(), QString());
    QVERIFY(m_dialog->findChild<QLabel*>(QStringLiteral("labLogo"))->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(fieldTexts(), (QStringList{"", "ok", "", "", "", "", ""}));

    // A logo file that is gone: empty preview, texts as usual.
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/r.ini"), "[General]\nLogo=Logo_009.png\n%01=still\n"));
    // Clicking the entry reloads it from the file just rewritten.
    QTest::mouseClick(m_dialog->entries().at(0), Qt::LeftButton);
    QCOMPARE(m_dialog->logo(), QStringLiteral("Logo_009.png"));
    QVERIFY(m_dialog->findChild<QLabel*>(QStringLiteral("labLogo"))->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(fieldTexts().at(1), QStringLiteral("still"));
}

void TestWordEditDialog::specialDefaultTemplateIsNotCopied_data()
{
    QTest::addColumn<QString>("kind"); // as the hostile pictures make them
    QTest::addColumn<QString>("why");
    QTest::newRow("FIFO") << "fifo" << "not a regular file";
    QTest::newRow("folder") << "folder" << "a folder, not a file";
}

void TestWordEditDialog::specialDefaultTemplateIsNotCopied()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A new template starts as a copy of the default one: a FIFO in its place
    // would hold the copy, and the window, for ever.
    const QString source = folder() + QStringLiteral("/default.ini");
    // The default template is replaced by a special file of the row's kind.
    QVERIFY(QFile::remove(source));
    QVERIFY(hostile::make(kind, source));
    open();
    MessageBoxWatch watch;
    button("btnAddTemplate")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    QVERIFY2(watch.texts.first().contains(why), qPrintable(watch.texts.first()));
    // The failed add leaves no entry, no file and no list name behind.
    QCOMPARE(m_dialog->entries().size(), 1);
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/template_1.ini")));
    QVERIFY(!ini("List").value("strList").toStringList().contains(QStringLiteral("template_1")));
}

void TestWordEditDialog::renameAndDelete()
{
    open();
    // Two adds make template_1 and template_2, with the second selected.
    button("btnAddTemplate")->click();
    button("btnAddTemplate")->click();
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("template_2"));
    button("btnReName")->click();
    auto* edit = m_dialog->currentEntry()->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    QVERIFY(edit->isVisible());
    edit->setText(QStringLiteral("My report 2!"));
    // Return commits the rename; the typed name is filtered as filteredTemplateName does.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("Myreport2"));
    QVERIFY(QFile::exists(folder() + QStringLiteral("/Myreport2.ini")));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/template_2.ini")));
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", "template_1", "Myreport2"}));
    // The list file no longer has a curKey after the rename.
    QVERIFY(!ini("List").contains("curKey"));

    // Deleting removes the current template's file and list entry and selects "default".
    button("btnSubTemplate")->click();
    QCOMPARE(m_dialog->entries().size(), 2);
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("default"));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/Myreport2.ini")));
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", "template_1"}));
}

void TestWordEditDialog::closeRaisesTheHubSignal()
{
    open();
    // The spy is on the hub, so the signal is counted from the shared instance.
    QSignalSpy closed(MessagePassing::instance(), &MessagePassing::WordEditDialogCloseSIGNAL);
    m_dialog->close();
    QCOMPARE(closed.count(), 1);
    // After close the dialog is deleted and the QPointer turns null.
    QTRY_VERIFY(!m_dialog);
}

QTEST_MAIN(TestWordEditDialog)
#include "tst_wordeditdialog.moc"
