/*
 * Checks the settingsfile reader and writer and the SettingsFile class against QSettings' own INI
 * handling and against damaged or special files. Round-trip tests write with one side and read
 * with the other, each case in a fresh file from uniqueFile inside a TestDataFolder. The hostile
 * tests build files by hand and count the [Settings] warnings. Bad values must read as absent, and
 * the file on disk must stay byte for byte as it was until setValue and sync rewrite it. Splitter
 * state, special files, an oversized file and failing disks close the set; each expects a refusal
 * with a reason.
 */
#include "FailingFolder.h"
#include "HostilePictures.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"
#include "WarningLog.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSplitter>
#include <QtTest>

#include <cerrno>
#include <memory>

// The reader and writer against QSettings' own INI format (files must move
// freely between the two), then hostile files: unreadable values count as
// missing, good keys load, and what could not be read is never rewritten.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    // Each test function works in a TestDataFolder made here and released in cleanup.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void readsWhatQSettingsWrites_data();
    void readsWhatQSettingsWrites();
    // The writer is checked on exactly the same rows as the reader, so every value type is tested
    // in both directions.
    void writesWhatQSettingsReads_data() { readsWhatQSettingsWrites_data(); }
    void writesWhatQSettingsReads();
    void readsHandWrittenTextAsQSettings_data();
    void readsHandWrittenTextAsQSettings();
    void hostileValueCountsAsMissing_data();
    void hostileValueCountsAsMissing();
    void randomBytesNeverStopTheReader();
    void splitterStateIsCheckedBeforeRestoring_data();
    void splitterStateIsCheckedBeforeRestoring();
    void specialFileIsNeitherReadNorWritten_data();
    void specialFileIsNeitherReadNorWritten();
    void hugeFileIsNeitherReadNorWritten();
    void unwritableFileGivesTheSystemsReason_data();
    void unwritableFileGivesTheSystemsReason();

private:
    QString uniqueFile();
    // Static helper giving the reference reading: every key QSettings finds in the file, with the
    // value it returns.
    static QMap<QString, QVariant> readWithQt(const QString& path);

    std::unique_ptr<TestDataFolder> m_data;
    // Counts the files handed out by uniqueFile; it is never reset, so names stay distinct across
    // all test functions within one run.
    int m_nFile = 0;
};

// QSettings caches files by name: every comparison uses a fresh one.
QString TestSettingsFile::uniqueFile()
{
    // Pre-increment makes the first file f1.ini, then f2.ini, and so on.
    return m_data->file(QStringLiteral("f%1.ini").arg(++m_nFile));
}

QMap<QString, QVariant> TestSettingsFile::readWithQt(const QString& path)
{
    QMap<QString, QVariant> map;
    QSettings s(path, QSettings::IniFormat);
    // allKeys gives grouped keys as "group/key", the same form that readIni's map is compared
    // against.
    for (const QString& key : s.allKeys())
        map.insert(key, s.value(key));
    return map;
}

void TestSettingsFile::readsWhatQSettingsWrites_data()
{
    // Each row is one key and one value for QSettings to store; they are picked to hit INI
    // quoting, escaping, typed @ values and key encoding.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << "language" << QVariant(-12);
    QTest::newRow("double") << "rate" << QVariant(0.1234567);
    QTest::newRow("bool") << "isAutoName" << QVariant(true);
    QTest::newRow("plain text") << "name" << QVariant(QStringLiteral("Q71 virtual camera"));
    QTest::newRow("chinese") << "title" << QVariant(QStringLiteral("测量数据：长度"));
    QTest::newRow("quotes, commas, semicolons") << "x" << QVariant(QStringLiteral(" a \"b\", c; d = e "));
    QTest::newRow("backslashes and tabs") << "path" << QVariant(QStringLiteral("C:\\dir\\\tx\n"));
    // A plain string that begins like a typed value: QSettings escapes the leading @ on write, and
    // the reader must give back the text, not a variant.
    QTest::newRow("leading at") << "at" << QVariant(QStringLiteral("@Variant(nothing)"));
    QTest::newRow("empty") << "empty" << QVariant(QString());
    // The explicit length keeps the embedded zero bytes, where a C-string length would stop; the
    // punctuation at the end has meaning in INI.
    QTest::newRow("bytes") << "splitterLeft" << QVariant(QByteArray("\0\0\0\xff\0\0\0\x01\0\0\0\x02,;=\"\\", 18));
    // List items with a leading space, a comma and a leading @ test the list quoting.
    QTest::newRow("string list") << "list" << QVariant(QStringList{"a", " b", "c,d", "@e"});
    QTest::newRow("mixed list") << "mixed" << QVariant(QVariantList{1, QStringLiteral("two"), QByteArray("3")});
    // QSettings stores these types in typed @ forms rather than as text, so both sides must handle
    // those forms.
    QTest::newRow("colour") << "color" << QVariant(QColor(12, 34, 56, 78));
    QTest::newRow("rect") << "rect" << QVariant(QRect(-1, 2, 300, 400));
    QTest::newRow("size") << "size" << QVariant(QSize(1920, 1080));
    QTest::newRow("point") << "point" << QVariant(QPoint(-5, 7));
    QTest::newRow("date time") << "when" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC));
    QTest::newRow("map") << "map" << QVariant(QVariantMap{{"k", 1}, {"l", QStringList{"x", "y"}}});
    // The slash makes INI the group and "Color Red" the key, whose space QSettings must encode.
    QTest::newRow("group key") << "INI/Color Red" << QVariant(255);
    // A group literally named General clashes with the INI top level, and QSettings writes it
    // under the escaped name %General; the hand-written crlf row covers it from the other side.
    QTest::newRow("general group") << "General/x" << QVariant(1);
    // Characters that INI gives meaning to (%, =, ;) and non-ASCII text inside a key, all of which
    // QSettings encodes.
    QTest::newRow("odd key") << "Lenght/测量 %a=b;c" << QVariant(QStringLiteral("v"));
}

void TestSettingsFile::readsWhatQSettingsWrites()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString path = uniqueFile();
    {
        // The QSettings is destroyed at the closing brace, which writes the file before the reader
        // opens it.
        QSettings s(path, QSettings::IniFormat);
        // Neighbours on both sides: a value that throws the parser off shows up as a lost or
        // altered "before" or "zz/after".
        s.setValue(QStringLiteral("before"), 1);
        s.setValue(key, value);
        s.setValue(QStringLiteral("zz/after"), QStringLiteral("last"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSettings::SettingsMap map;
    QVERIFY(settingsfile::readIni(file, map));
    // Two checks: the whole map must equal what QSettings reads back, and the tested key must
    // return exactly the value written.
    QCOMPARE(map, readWithQt(path));
    QCOMPARE(map.value(key), value);
}

void TestSettingsFile::writesWhatQSettingsReads()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString path = uniqueFile();
    QSettings::SettingsMap map{{QStringLiteral("before"), 1}, {key, value}, {QStringLiteral("zz/after"), "last"}};
    {
        // The file closes at the brace, so everything is on disk before QSettings reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(settingsfile::writeIni(file, map));
    }
    const QMap<QString, QVariant> read = readWithQt(path);
    QCOMPARE(read.value(key), value);
    // Exactly three keys: the writer must add nothing and lose nothing.
    QCOMPARE(read.size(), 3);
}

void TestSettingsFile::readsHandWrittenTextAsQSettings_data()
{
    // Text as a person might type it; each row must come out exactly as QSettings parses it,
    // quirks included.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("comments and spaces") << QByteArray("; note\n  a = 1 ; trailing\n\n[S]\nb=  two  words  \n");
    QTest::newRow("quoted over lines") << QByteArray("[S]\nq=\"x\ny\", z\nr=\"  \"\n");
    QTest::newRow("escapes") << QByteArray("a=\\x41\\102\\tc\\\ncontinued\nb=x\\\nc=end\\x\n");
    QTest::newRow("crlf and keys") << QByteArray("[%General]\r\nk%20y=1\r\n[a\\b]\r\nc%U6D4B=2\r\n");
    QTest::newRow("general any case") << QByteArray("[GENERAL]\nx=1\n[general]\ny=2\n");
    QTest::newRow("utf-8 mark") << QByteArray("\xef\xbb\xbf[S]\nname=\xe6\xb5\x8b\xe9\x87\x8f\n");
    // The same section twice: keys from both parts must merge, and the repeated key must take
    // whatever QSettings gives it.
    QTest::newRow("repeated section") << QByteArray("[S]\na=1\n[T]\nb=2\n[S]\na=3\nc=4\n");
    // Lines without = and a header missing its ] must be handled as QSettings handles them, and
    // the later [ok] section must still be readable.
    QTest::newRow("no equals, broken header") << QByteArray("junk\n[S\nx=1\n[ok]\ny=2\n");
    // Typed @ forms, including short and unusual ones, and a comma list whose parts are quoted or
    // escaped.
    QTest::newRow("typed values") << QByteArray("r=@Rect(1 2 3 4)\ns=@Size(5)\np=@Point(1 2)\nat=@@x\ni=@Invalid()\n"
                                                "l=@String(a,b)\nlist=1, \"2\", @@3\n");
}

// Only files that are harmless for QSettings: it is the reference here.
void TestSettingsFile::readsHandWrittenTextAsQSettings()
{
    QFETCH(QByteArray, text);
    const QString path = uniqueFile();
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The raw bytes are written directly, so nothing normalises the text before either reader
        // sees it.
        out.write(text);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSettings::SettingsMap map;
    QVERIFY(settingsfile::readIni(file, map));
    // Only the map comparison here: there is no original value, so QSettings' reading is the
    // expected result.
    QCOMPARE(map, readWithQt(path));
}

void TestSettingsFile::hostileValueCountsAsMissing_data()
{
    // Each row is one bad line placed between good keys. The row names say what the serialized
    // data claims. None of it may be loaded, stop the reader, or cost the neighbouring keys.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("string list of 2^31") << QByteArray("x=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)");
    QTest::newRow("variant list of 2^31") << QByteArray("x=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)");
    QTest::newRow("map of 2^31") << QByteArray("x=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)");
    QTest::newRow("list claiming 5 items of none") << QByteArray("x=@Variant(\\0\\0\\0\\xb\\0\\0\\0\\x5)");
    QTest::newRow("string longer than the file")
        << QByteArray("x=@Variant(\\0\\0\\0\\xb\\0\\0\\0\\x1\\x7f\\xff\\xff\\xfe)");
    QTest::newRow("picture") << QByteArray("x=@Variant(\\0\\0\\0\\x46\\0\\0\\0\\0)");
    QTest::newRow("user type") << QByteArray("x=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4QFoo\\0)");
    QTest::newRow("date time stream") << QByteArray("x=@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)");
    QTest::newRow("hidden by escapes") << QByteArray("x=\\x40Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)");
    QTest::newRow("inside a comma list") << QByteArray("x=a, @Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)");
    // Two hundred copies of one fragment build a single value that is deeply nested rather than
    // large.
    QByteArray deep = "x=@Variant(";
    for (int i = 0; i < 200; ++i)
        deep += "\\0\\0\\0\\t\\0\\0\\0\\x1";
    QTest::newRow("lists nested 200 deep") << deep + ")";
    // A line with no = at all, starting with escape sequences.
    QTest::newRow("no equals sign") << QByteArray("\\x01\\x02 garbage without a value");
}

void TestSettingsFile::hostileValueCountsAsMissing()
{
    QFETCH(QByteArray, line);
    // The bad line sits between a plain key before it and, after it, a valid serialized colour and
    // another section, so the test shows the reader recovers for what follows.
    const QByteArray text = "[General]\nlanguage=1\n" + line + "\nz=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\xff\\xff\\0\\0"
                                                               "\\0\\0\\0\\0)\n[INI]\nColorRed=200\n";
    m_data->write(QStringLiteral("OtherSet.ini"), text);
    const QString path = m_data->file(QStringLiteral("OtherSet.ini"));

    int warnings = 0;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture; a
    // static pointer carries the counter into it.
    static int* s_warnings = nullptr;
    s_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        // Only warnings tagged [Settings] that name this file count, so unrelated Qt warnings
        // leave the tally alone.
        if (type == QtWarningMsg && m.contains(QLatin1String("[Settings]")) && m.contains(QLatin1String("OtherSet.ini")))
            ++*s_warnings;
    });
    {
        SettingsFile s(path);
        // An unreadable value is not a file error: status stays NoError.
        QCOMPARE(s.status(), QSettings::NoError);
        QCOMPARE(s.value(QStringLiteral("language")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("INI/ColorRed")).toInt(), 200);
        // The serialized value after the bad line still loads as the colour it encodes.
        QCOMPARE(s.value(QStringLiteral("z")).value<QColor>(), QColor(255, 0, 0));
        // The bad key is absent: the default 7 comes back, and contains reports false.
        QCOMPARE(s.value(QStringLiteral("x"), 7).toInt(), 7);
        QVERIFY(!s.contains(QStringLiteral("x")));
    }
    {
        SettingsFile again(path); // read once more: logged only once
        QCOMPARE(again.value(QStringLiteral("language")).toInt(), 1);
    }
    // The earlier handler is put back before the count is checked.
    qInstallMessageHandler(previous);
    // One warning across both opens of the file.
    QCOMPARE(warnings, 1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text); // nothing written when nothing was set
    file.close();

    {
        SettingsFile s(path);
        // Setting one key and syncing forces a rewrite, which must carry the unread line through
        // unchanged.
        s.setValue(QStringLiteral("language"), 2);
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains(line), saved.constData()); // kept as it stood
    QVERIFY(saved.contains("language=2"));
    // A fresh read of the rewritten file sees the same keys: the INI group survives, and x is
    // still absent.
    SettingsFile reread(path);
    QCOMPARE(reread.value(QStringLiteral("INI/ColorRed")).toInt(), 200);
    QVERIFY(!reread.contains(QStringLiteral("x")));
}

void TestSettingsFile::randomBytesNeverStopTheReader()
{
    // A fixed seed gives the same 300 inputs on every run, so a failure can be reproduced.
    QRandomGenerator random(14);
    // Fragments of INI and @Variant syntax, mixed half and half with raw bytes, reach parser
    // states that random bytes alone rarely hit.
    const QByteArray pieces[] = {"@Variant(", "\\0\\0\\0\\xb", "\\x7f\\xff", "\\0\\0\\0\\t", "=", "\n", "[", "]",
                                 "\"", ",", "\\", ";", "@ByteArray(", ")", "%U", "\r"};
    for (int round = 0; round < 300; ++round) {
        QByteArray text = "language=1\n";
        // Up to 59 chunks follow the first line, since bounded(60) yields 0 to 59.
        const int n = int(random.bounded(60));
        for (int i = 0; i < n; ++i) {
            if (random.bounded(2))
                text += pieces[random.bounded(int(std::size(pieces)))];
            else
                text += char(random.bounded(256));
        }
        QBuffer buffer(&text);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QSettings::SettingsMap map;
        // Whatever follows, readIni must report success and keep the first line's key.
        QVERIFY(settingsfile::readIni(buffer, map));
        QCOMPARE(map.value(QStringLiteral("language")).toInt(), 1);
    }
}

void TestSettingsFile::splitterStateIsCheckedBeforeRestoring_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("restored");
    // A real splitter with sizes 100 and 300 gives a known-good state; most bad rows are that
    // state cut short or with one byte changed.
    QSplitter model;
    model.addWidget(new QWidget);
    model.addWidget(new QWidget);
    model.setSizes({100, 300});
    const QByteArray good = model.saveState();
    QTest::newRow("saved by a splitter") << good << true;
    // Hand-built data; the row name gives the count it claims.
    QTest::newRow("count of 2^31") << QByteArray("\0\0\0\xff\0\0\0\0\x7f\xff\xff\xff", 12) << false;
    // Dropping the last six bytes leaves a state that ends early.
    QTest::newRow("truncated") << good.left(good.size() - 6) << false;
    QByteArray huge = good;
    huge[12] = '\x7f'; // the first size
    QTest::newRow("huge size") << huge << false;
    QByteArray negative = good;
    negative[12] = '\xff';
    QTest::newRow("negative size") << negative << false;
    QByteArray orientation = good;
    // Changes the second-to-last byte, which the row name calls the orientation.
    orientation[orientation.size() - 2] = '\x09';
    QTest::newRow("bad orientation") << orientation << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSettingsFile::splitterStateIsCheckedBeforeRestoring()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, restored);
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    // A refused state must make restoreSplitterState return false and leave the splitter at its
    // default horizontal orientation; the good state must return true.
    QCOMPARE(restoreSplitterState(&splitter, state), restored);
    QCOMPARE(splitter.orientation(), Qt::Horizontal);
}

void TestSettingsFile::specialFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("kind"); // as the hostile pictures make them
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a device") << "device";
}

void TestSettingsFile::specialFileIsNeitherReadNorWritten()
{
    QFETCH(QString, kind);
    const QString path = uniqueFile();
    // hostile::make turns the path into the requested kind of special file; the test stops here if
    // it cannot.
    QVERIFY(hostile::make(kind, path));
    const QFileInfo before(path);
    // WarningLog is given the [Settings] tag; its lines are counted at the end.
    WarningLog log(QStringLiteral("[Settings]"));
    // Two rounds: the second open must not block either, and the log must still hold only one
    // line.
    for (int round = 0; round < 2; ++round) {
        // A FIFO would hold the reader here until something writes to it.
        SettingsFile settings(path);
        // Nothing is read: the default comes back.
        QCOMPARE(settings.value(QStringLiteral("language"), 7).toInt(), 7);
        // A value set in memory is still returned, even though it cannot reach the disk.
        settings.setValue(QStringLiteral("language"), 1);
        QCOMPARE(settings.value(QStringLiteral("language")).toInt(), 1);
        // sync must fail with AccessError and a stated reason instead of replacing the special
        // file.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::AccessError);
        QVERIFY(!settings.writeError().isEmpty());
    }
    // The path keeps its kind: a folder stays a folder, a link stays a link, and nothing became a
    // regular file.
    const QFileInfo after(path);
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QVERIFY(!after.isFile());
    // One warning for both rounds, naming the path.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().contains(path));
}

void TestSettingsFile::hugeFileIsNeitherReadNorWritten()
{
    // 64 MB of nothing behind a good first line: read whole, it would be held whole.
    const QString path = uniqueFile();
    const QByteArray head = "[General]\nlanguage=2\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // Extends the file to 64 MiB (64 << 20 bytes) after the short head.
        QVERIFY(file.resize(qint64(64) << 20));
    }
    WarningLog log(QStringLiteral("[Settings]"));
    // Measures how far memory use grows from here; below, it must stay under 16 MiB, that is 16 *
    // 1024 KiB.
    const hostile::PeakGrowth peak;
    QVERIFY(peak.valid());
    {
        SettingsFile settings(path);
        // Even the good first line is not read: the size limit refuses the whole file, so the
        // default 7 comes back.
        QCOMPARE(settings.value(QStringLiteral("language"), 7).toInt(), 7);
        settings.setValue(QStringLiteral("language"), 1);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::AccessError);
        // The reason must name the 16 MB limit.
        QVERIFY2(settings.writeError().contains(QLatin1String("16 MB")), qPrintable(settings.writeError()));
    }
    QVERIFY2(peak.kib() < 16 * 1024, qPrintable(QString::number(peak.kib())));
    // Left as it was, said once.
    QFile file(path);
    // Same size and same head: the write was refused, not truncated.
    QCOMPARE(file.size(), qint64(64) << 20);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(head.size()), head);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().contains(path));
}

void TestSettingsFile::unwritableFileGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("read-only disk") << "disk";
    QTest::newRow("disk full part-way") << "nearly full disk";
    QTest::newRow("a file where the folder should be") << "taken";
}

void TestSettingsFile::unwritableFileGivesTheSystemsReason()
{
    QFETCH(QString, where);
    const QString folder = m_data->file(where);
    std::unique_ptr<FailingFolder> disk;
    // The expected reason for the "taken" row: a regular file stands where the folder should be,
    // and the system reports ENOTDIR.
    QString expected = qt_error_string(ENOTDIR);
    if (where == QLatin1String("taken")) {
        // Writes a file at the folder's own path.
        QVERIFY(m_data->write(where, "a file"));
    } else {
        QVERIFY(QDir().mkpath(folder));
        // The other rows put a FailingFolder on the folder, either read-only or nearly full.
        disk = std::make_unique<FailingFolder>(where == QLatin1String("disk") ? FailingFolder::ReadOnly
                                                                              : FailingFolder::NearlyFull,
                                               folder);
        // The settings file exists before arming, so the failure comes from rewriting it.
        QVERIFY(m_data->write(where + QStringLiteral("/Set.ini"), "[General]\nlanguage=2\n"));
        // Where the failing folder cannot be set up, the row is skipped with its reason.
        if (!disk->arm())
            QSKIP(qPrintable(disk->why()));
        // The expected text is the reason the armed folder reports.
        expected = disk->reason();
    }
    SettingsFile settings(folder + QStringLiteral("/Set.ini"));
    settings.setValue(QStringLiteral("language"), 1);
    // More than a nearly full disk has room for: its write stops part-way.
    settings.setValue(QStringLiteral("notes"), QString(4 * FailingFolder::kNearlyFullRoom, QLatin1Char('n')));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::AccessError);
    // writeError must equal the system's text exactly, not a generic message.
    QCOMPARE(settings.writeError(), expected);
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
