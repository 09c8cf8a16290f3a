/*
 * Tests the template-file helpers against a fresh TestDataFolder made by init() for each test:
 * reading a template list file, filtering typed template names, choosing the next free template
 * name, and installing the shipped default templates. The folder helpers resolve into that test
 * folder, which the path checks in listReading prove. cleanup resets the hub's language to 0
 * before dropping the folder, so a language set by one test cannot leak into the next. One test
 * starts the program itself on the empty folder and checks that it seeds both default templates.
 */
#include "AppFolder.h"
#include "ExportTemplates.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TemplateFiles.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace templatefiles;

class TestTemplateFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listReading_data();
    void listReading();
    void renameFilter_data();
    void renameFilter();
    void nextNameSkipsListedAndExisting_data();
    void nextNameSkipsListedAndExisting();
    void defaultsPlacedWhenMissingOnly();
    void defaultsAreWhatTheWritersRead();
    void freshStartOfTheProgramSeedsBoth();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestTemplateFiles::init()
{
    m_folder = std::make_unique<TestDataFolder>();
}

void TestTemplateFiles::cleanup()
{
    MessagePassing::instance()->setLanguage(0);
    m_folder.reset();
}

void TestTemplateFiles::listReading_data()
{
    // A null QByteArray means no list file is written; the "junk" row is not null, only odd.
    QTest::addColumn<QByteArray>("file"); // empty: no list file
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    // With no list file, the names fall back to {"default"} and the current name to "default".
    QTest::newRow("no file") << QByteArray() << QStringList{"default"} << "default";
    QTest::newRow("plain") << QByteArray("[General]\nstrList=default, a, b\ncurKey=a\n") << QStringList{"default", "a", "b"}
                           << "a";
    // A list with no curKey still gives "default" as current, even when "default" is not listed.
    QTest::newRow("one name") << QByteArray("[General]\nstrList=a\n") << QStringList{"a"} << "default";
    // @Invalid() reads as an empty list, which stays empty instead of falling back.
    QTest::newRow("empty list") << QByteArray("[General]\nstrList=@Invalid()\ncurKey=default\n") << QStringList()
                                << "default";
    // Entries with path parts, "..", the list's own name "List", empty or quoted names and repeats
    // are dropped. The current name "../x" is kept as read, but templateFile refuses it (see the
    // checks in listReading).
    QTest::newRow("paths, the list's own name and repeats skipped")
        << QByteArray("[General]\nstrList=../XlsSet, a/b, a, List, a, .., \"\", b\\\\c, b\ncurKey=../x\n")
        << QStringList{"a", "b"} << "../x";
    // Values that are not text give the default list and an empty current name.
    QTest::newRow("names no texts") << QByteArray("[General]\nstrList=@Point(1 2)\ncurKey=@Point(3 4)\n")
                                    << QStringList{"default"} << "";
    // A curKey holding a list is not text either, so current is empty.
    QTest::newRow("current a list") << QByteArray("[General]\ncurKey=a, b\n") << QStringList{"default"} << "";
    // The length 14 is given because the bytes hold NULs, which would end the literal early.
    QTest::newRow("junk") << QByteArray("\x00\xff[\x01=\n=@Point(\x00", 14) << QStringList{"default"} << "default";
}

void TestTemplateFiles::listReading()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    // isNull, not isEmpty, tells the "no file" row apart.
    if (!file.isNull())
        QVERIFY(m_folder->write(QStringLiteral("Template/List.ini"), file));
    const TemplateList list = readTemplateList(listFile(workbookFolder()));
    QCOMPARE(list.names, names);
    QCOMPARE(list.current, current);
    QCOMPARE(listFile(workbookFolder()), m_folder->path() + QStringLiteral("/Template/List.ini"));
    QCOMPARE(listFile(reportFolder()), m_folder->path() + QStringLiteral("/WordTemplate/List.ini"));
    // templateFile gives an empty path for a path-like name and for "List", so no template can
    // resolve outside the folder or onto the list file.
    QCOMPARE(templateFile(workbookFolder(), QStringLiteral("../x")), QString());
    QCOMPARE(templateFile(workbookFolder(), QStringLiteral("List")), QString());
}

void TestTemplateFiles::renameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    // Per these rows only letters and numbers are kept: spaces, hyphens, dots, underscores,
    // punctuation and slashes go.
    QTest::newRow("spaces, hyphen, dot") << "plate 7-A.x" << "plate7Ax";
    QTest::newRow("underscore") << "template_1" << "template1";
    // A name of only underscores filters to an empty string.
    QTest::newRow("underscores only") << "____" << "";
    QTest::newRow("punctuation") << "My report 2!" << "Myreport2";
    QTest::newRow("path") << "../etc/passwd" << "etcpasswd";
    QTest::newRow("Chinese letters kept") << "模板 一" << "模板一";
    QTest::newRow("full-width colon dropped") << "日期：" << "日期";
    // Ⅻ and ² count as numbers and are kept.
    QTest::newRow("other numbers kept") << "Ⅻ²" << "Ⅻ²";
    // A letter written as a surrogate pair is kept whole.
    QTest::newRow("letter beyond the BMP") << QString::fromUcs4(U"a𝒜b") << QString::fromUcs4(U"a𝒜b");
    // Control characters and emoji are dropped.
    QTest::newRow("controls and emoji") << QString::fromUcs4(U"a\u0001\t😀b") << "ab";
}

void TestTemplateFiles::renameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(filteredTemplateName(typed), name);
}

void TestTemplateFiles::nextNameSkipsListedAndExisting_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("next");
    // The next name is template_N with the smallest N taken by neither the list nor a file.
    QTest::newRow("first") << QStringList{"default"} << QStringList() << "template_1";
    QTest::newRow("gap") << QStringList{"default", "template_1", "template_3"} << QStringList() << "template_2";
    // Names are compared case-sensitively: a listed "Template_1" does not block "template_1".
    QTest::newRow("case counts") << QStringList{"Template_1"} << QStringList() << "template_1";
    // A file on disk with no list entry still counts as taken.
    QTest::newRow("file without entry") << QStringList{"template_1"} << QStringList{"template_2"} << "template_3";
    QStringList many;
    for (int i = 1; i <= 99; ++i)
        many << QStringLiteral("template_%1").arg(i);
    // With 1 to 99 taken the answer is template_100: N is not capped at two digits.
    QTest::newRow("past 98") << many << QStringList() << "template_100";
}

void TestTemplateFiles::nextNameSkipsListedAndExisting()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, files);
    QFETCH(QString, next);
    // Each name becomes a file Template/<name>.ini in the workbook folder.
    for (const QString& f : qAsConst(files))
        QVERIFY(m_folder->write(QStringLiteral("Template/%1.ini").arg(f), "[General]\n"));
    QCOMPARE(nextTemplateName(listed, workbookFolder()), next);
}

void TestTemplateFiles::defaultsPlacedWhenMissingOnly()
{
    const QString workbook = m_folder->file(QStringLiteral("Template/default.ini"));
    const QString report = m_folder->file(QStringLiteral("WordTemplate/default.ini"));
    QVERIFY(installDefaultTemplates());
    QVERIFY(QFileInfo(workbook).isFile());
    QVERIFY(QFileInfo(report).isFile());
    QVERIFY(QFileInfo(workbook).isWritable());
    // The owner-write bit is tested directly as well as isWritable.
    QCOMPARE(QFileInfo(workbook).permissions() & QFile::WriteOwner, QFile::WriteOwner);

    // The operator's own files stay byte for byte; only what is missing comes back.
    const QByteArray mine("[General]\nimagePos=@Point(7 7)\n");
    QVERIFY(m_folder->write(QStringLiteral("Template/default.ini"), mine));
    QVERIFY(QFile::remove(report));
    // The second install leaves the edited workbook default as it is and puts back only the
    // removed report default.
    QVERIFY(installDefaultTemplates());
    QFile file(workbook);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), mine);
    QVERIFY(QFileInfo(report).isFile());

    // A folder where a file should be: reported, nothing else touched.
    QVERIFY(QFile::remove(report));
    QVERIFY(QDir().mkpath(report));
    // The expected warning; the install reports false and leaves the folder in place.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] no default template")));
    QVERIFY(!installDefaultTemplates());
    QVERIFY(QFileInfo(report).isDir());
}

void TestTemplateFiles::defaultsAreWhatTheWritersRead()
{
    QVERIFY(installDefaultTemplates());
    // The same installed defaults read back with captions in the language given: 1 gives the
    // English set, 0 the shipped one.
    for (int language : {0, 1}) {
        const WorkbookTemplate workbook = readWorkbookTemplate(language);
        QCOMPARE(workbook.name, QStringLiteral("default"));
        // Positions are cell points; timeUp is absent while timeDown is at (6,1).
        QCOMPARE(workbook.chart, std::optional<QPoint>(QPoint(0, 2)));
        QVERIFY(!workbook.timeUp);
        QCOMPARE(workbook.timeDown, std::optional<QPoint>(QPoint(6, 1)));
        QStringList captions;
        for (const WorkbookTemplate::Caption& c : workbook.captions)
            captions << c.text;
        const QStringList expected = language == 1 ? QStringList{"Corporate:", "Product:", "Operator:", "Date:"}
                                                   : QStringList{"公司名称：", "产品名称：", "操作员：", "日期："};
        QCOMPARE(captions, expected);
        // The first two captions are placed by their up position, the last two by their down
        // position.
        QCOMPARE(workbook.captions.at(0).up, std::optional<QPoint>(QPoint(0, 0)));
        QCOMPARE(workbook.captions.at(1).up, std::optional<QPoint>(QPoint(5, 0)));
        QCOMPARE(workbook.captions.at(2).down, std::optional<QPoint>(QPoint(0, 1)));
        QCOMPARE(workbook.captions.at(3).down, std::optional<QPoint>(QPoint(5, 1)));

        const ReportTemplate report = readReportTemplate(language);
        QCOMPARE(report.name, QStringLiteral("default"));
        const QStringList fields = language == 1
            ? QStringList{"Tilte:", "Subtilte:", "Corporate:", "Product:", "Operator:", "Date:", "Summarize:"}
            : QStringList{"大标题", "小标题", "公司名称：", "产品名称：", "操作员：", "日期：", "总结："};
        QCOMPARE(report.fields, fields);
        // The shipped report default names no logo.
        QCOMPARE(report.logoFile, QString());
    }
}

void TestTemplateFiles::freshStartOfTheProgramSeedsBoth()
{
    // The program itself, started on an empty data folder.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program's home variable points it at the test folder; the offscreen platform needs no
    // display.
    env.insert(QStringLiteral("ZELTORA_HOME"), m_folder->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Leak detection is off, since the program is killed, not closed.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // With the virtual camera variable removed, the program starts as it would on a machine with
    // no camera set up.
    env.remove(QStringLiteral("ZELTORA_VIRTUAL_CAMERA"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZELTORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const QString workbook = m_folder->file(QStringLiteral("Template/default.ini"));
    const QString report = m_folder->file(QStringLiteral("WordTemplate/default.ini"));
    // Polls up to 60 s for both default files to appear.
    const bool seeded = QTest::qWaitFor([&] { return QFileInfo(workbook).isFile() && QFileInfo(report).isFile(); },
                                        60000);
    // The program is killed either way, and seeded is checked only after it has finished, so no
    // process outlives a failure.
    program.kill();
    program.waitForFinished();
    QVERIFY(seeded);
    QFile shipped(QStringLiteral(ZELTORA_SHIPPED_WORKBOOK));
    QFile placed(workbook);
    QVERIFY(shipped.open(QIODevice::ReadOnly) && placed.open(QIODevice::ReadOnly));
    // The placed workbook default is byte for byte the shipped one.
    QCOMPARE(placed.readAll(), shipped.readAll());
}

QTEST_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
