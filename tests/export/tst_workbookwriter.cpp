/*
 * Tests for WorkbookWriter that build a workbook in a fresh TestDataFolder, save it, and then
 * inspect the result, mostly through readExport's JSON or through checkPackage. They compare
 * sheets, cells, styles, column widths, merges, picture anchors and media. The failure cases break
 * saves on purpose, with a missing or wrong target, hostile picture files, a refused cell, or a
 * FailingFolder that leaves little or no room, and then check that the folders still hold only
 * what they held before. The writer is always used in the same order: construct it with the path
 * and a creator name, call addSheet, add content, then call save once. Most tests scope the writer
 * in a block, so it is destroyed before the file is examined.
 */
#include "ExportReader.h"
#include "FailingFolder.h"
#include "HostilePictures.h"
#include "PackageCheck.h"
#include "TestDataFolder.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include <zlib.h>

#include <cerrno>
#include <memory>

namespace {

// A picture of this size and resolution in the given format; JPEG units other
// than dots per inch are patched into the file's JFIF header afterwards.
QString writePicture(const TestDataFolder& folder, const QString& name, QSize size, int dotsPerMeter,
                     int jfifUnits = 1, int jfifDensity = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QString path = folder.file(name);
    // QImage picks the format from the file's suffix. An empty return tells the caller that the
    // picture could not be made, and every caller checks for it.
    if (!image.save(path))
        return QString();
    // With units of 1 (dots per inch) the file stays as Qt wrote it. Patching happens only for the
    // other JPEG unit codes.
    if (jfifUnits != 1) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return QString();
        QByteArray bytes = f.readAll();
        // SOI, then APP0: marker, length, "JFIF\0", version, units, densities.
        if (bytes.mid(6, 5) != QByteArray("JFIF\0", 5))
            return QString();
        // Byte 13 holds the units, and bytes 14–15 and 16–17 hold the X and Y densities, high byte
        // first. For example, a jfifDensity of 300 writes 0x01 and 0x2C twice.
        bytes[13] = char(jfifUnits);
        bytes[14] = char(jfifDensity >> 8);
        bytes[15] = char(jfifDensity & 0xFF);
        bytes[16] = char(jfifDensity >> 8);
        bytes[17] = char(jfifDensity & 0xFF);
        // The bytes go back over the start of the same file at the same length, so the file keeps
        // its size.
        f.seek(0);
        f.write(bytes);
    }
    return path;
}

// One anchor corner in the shape readExport reports it. Zero offsets mean the picture sits exactly
// on the corner of a cell.
QJsonObject corner(int col, int row)
{
    return QJsonObject{{"col", col}, {"colOff", 0}, {"row", row}, {"rowOff", 0}};
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover dot-file or special file still shows
    // up when a folder is compared with its earlier listing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestWorkbookWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureEndsOnTheCornerOfItsLastCell_data();
    void pictureEndsOnTheCornerOfItsLastCell();
    void unreadablePictureIsLeftOut_data();
    void unreadablePictureIsLeftOut();
    void sheetStylesAndFile();
    void cellTextRoundTrips_data();
    void cellTextRoundTrips();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void fullTemporaryFolderKeepsTheWorkbookWhole_data();
    void fullTemporaryFolderKeepsTheWorkbookWhole();
    void readBackFindsWhatIsBroken_data();
    void readBackFindsWhatIsBroken();
    void abandonedWriterKeepsTheOldFile();
    void replacedWorkbookKeepsItsPermissions();

private:
    // Recreated for every test function by init and destroyed in cleanup, so no test sees another
    // test's files.
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestWorkbookWriter::init()
{
    m_folder = std::make_unique<TestDataFolder>();
}

void TestWorkbookWriter::cleanup()
{
    m_folder.reset();
}

// Every row expects the same end corner whatever its pixel size and resolution: the anchor must
// follow the cell range alone.
void TestWorkbookWriter::pictureEndsOnTheCornerOfItsLastCell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::addColumn<int>("jfifUnits");
    QTest::addColumn<int>("jfifDensity");
    // The cell range, and the column width of its columns (0 for the default).
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<double>("width");

    const QRect chart(0, 1, 11, 17); // columns 0..10, rows 1..17: corner at (11, 18)
    // 3780 dots per meter is the 96 dpi in the row's name, and 2835 is 72 dpi.
    QTest::newRow("JPEG 96 dpi, 4K") << "a.jpg" << QSize(3840, 2160) << 3780 << 1 << 0 << chart << 8.0;
    QTest::newRow("JPEG 72 dpi") << "a.jpg" << QSize(640, 360) << 2835 << 1 << 0 << chart << 8.0;
    QTest::newRow("JPEG 300 dpi, odd size") << "a.jpg" << QSize(333, 71) << 11811 << 1 << 0 << chart << 8.0;
    // The header is patched to 118 dots per centimetre, about 300 dpi, while Qt's own resolution
    // said 96. The anchor must not change.
    QTest::newRow("JPEG dots per cm") << "a.jpg" << QSize(500, 400) << 3780 << 2 << 118 << chart << 8.0;
    QTest::newRow("JPEG no units") << "a.jpg" << QSize(500, 400) << 3780 << 0 << 300 << chart << 8.0;
    QTest::newRow("PNG 72 dpi") << "a.png" << QSize(640, 360) << 2835 << 1 << 0 << chart << 8.0;
    QTest::newRow("PNG 150 dpi, tall") << "a.png" << QSize(90, 1200) << 5906 << 1 << 0 << chart << 8.0;
    QTest::newRow("BMP") << "a.bmp" << QSize(257, 129) << 2835 << 1 << 0 << chart << 8.0;
    // Columns 7..9 and rows 40..48, so the end corner is (10, 49). No widths are set, so the
    // default column widths apply.
    QTest::newRow("away from A1, default widths") << "a.jpg" << QSize(640, 360) << 3780 << 1 << 0
                                                  << QRect(7, 40, 3, 9) << 0.0;
    // Columns 2..5 and rows 3..7, with columns 0 through 5 widened to 23.5.
    QTest::newRow("wide columns") << "a.png" << QSize(1000, 1000) << 2835 << 1 << 0 << QRect(2, 3, 4, 5) << 23.5;
}

void TestWorkbookWriter::pictureEndsOnTheCornerOfItsLastCell()
{
    QFETCH(QString, name);
    QFETCH(QSize, pixels);
    QFETCH(int, dotsPerMeter);
    QFETCH(int, jfifUnits);
    QFETCH(int, jfifDensity);
    QFETCH(QRect, cells);
    QFETCH(double, width);

    const QString picture = writePicture(*m_folder, name, pixels, dotsPerMeter, jfifUnits, jfifDensity);
    QVERIFY(!picture.isEmpty());
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        // Widths go from column 0 through the range's last column, covering every column the
        // picture spans.
        if (width > 0.0)
            QVERIFY(book.setColumnWidth(0, cells.right(), width));
        // Arguments are the start row and column, then the end row and column, one past the last
        // cell. For the chart rect this is (1, 0, 18, 11).
        QVERIFY(book.addPicture(picture, cells.top(), cells.left(), cells.bottom() + 1, cells.right() + 1));
        QVERIFY2(book.save(), qPrintable(book.error()));
    }
    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    const QJsonArray anchors = read.value("anchors").toArray();
    QCOMPARE(anchors.size(), 1);
    QCOMPARE(anchors.at(0).toObject().value("from").toObject(), corner(cells.left(), cells.top()));
    QCOMPARE(anchors.at(0).toObject().value("to").toObject(), corner(cells.right() + 1, cells.bottom() + 1));
    QCOMPARE(read.value("media").toArray().size(), 1);
}

void TestWorkbookWriter::unreadablePictureIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("special"); // a special file in the picture's place, as the hostile pictures make it
    // Nothing is written here, so addPicture gets a path where no file exists.
    QTest::newRow("missing") << QByteArray() << QString();
    QTest::newRow("text") << QByteArray("not a picture at all") << QString();
    QTest::newRow("JPEG without a frame") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00", 20) << QString();
    QTest::newRow("PNG cut in the header") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16) << QString();
    // Never waited on.
    QTest::newRow("FIFO") << QByteArray() << "fifo";
    QTest::newRow("folder") << QByteArray() << "folder";
    QTest::newRow("link to a device") << QByteArray() << "device";
}

void TestWorkbookWriter::unreadablePictureIsLeftOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, special);
    const QString picture = m_folder->file(QStringLiteral("picture.jpg"));
    if (!bytes.isEmpty())
        QVERIFY(m_folder->write(QStringLiteral("picture.jpg"), bytes));
    if (!special.isEmpty())
        QVERIFY(hostile::make(special, picture));
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    WorkbookWriter book(path, QStringLiteral("workbook"));
    QVERIFY(book.addSheet(QStringLiteral("sheet")));
    QVERIFY(book.writeText(0, 0, QStringLiteral("kept"), -1));
    // The picture is refused, yet the writer must stay usable and the rest of the workbook must
    // still save.
    QVERIFY(!book.addPicture(picture, 1, 0, 18, 11));
    QVERIFY(book.ok());
    QVERIFY2(book.save(), qPrintable(book.error()));

    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QVERIFY(read.value("anchors").toArray().isEmpty());
    // readExport keys cells as "row,col".
    QCOMPARE(read.value("cells").toObject().value("0,0").toObject().value("v").toString(), QStringLiteral("kept"));
}

void TestWorkbookWriter::sheetStylesAndFile()
{
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        QVERIFY(book.setColumnWidth(0, 10, 8.0));
        const int title = book.addStyle(true, WorkbookWriter::Align::Center);
        const int cell = book.addStyle(false, WorkbookWriter::Align::Left);
        // Two different settings must give two distinct, non-negative style indexes.
        QVERIFY(title >= 0 && cell >= 0 && title != cell);
        QVERIFY(book.writeText(0, 0, QStringLiteral("Title"), title));
        QVERIFY(book.writeText(1, 0, QStringLiteral("名称"), cell));
        // Empty text with a style makes a blank styled cell. It is missing from "cells" and is
        // counted under "blankStyles" instead.
        QVERIFY(book.writeText(1, 1, QString(), cell));
        // Row 0, columns 0 through 9, which readExport reports as A1:J1.
        QVERIFY(book.mergeCells(0, 0, 9, QStringLiteral("Title"), title));
        // Nothing reaches the target path before save.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY2(book.save(), qPrintable(book.error()));
        // A second save on the same writer must fail.
        QVERIFY(!book.save());
    }
    // Only the workbook is left, readable by others as any document.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("out.xlsx")});
    // A new workbook must be readable by others, unlike the replaced file in
    // replacedWorkbookKeepsItsPermissions, which keeps narrower permissions.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("sheets").toArray(), QJsonArray{"sheet"});
    QCOMPARE(read.value("creator").toString(), QStringLiteral("workbook"));
    QCOMPARE(read.value("lastModifiedBy").toString(), QStringLiteral("workbook"));
    const QJsonObject cells = read.value("cells").toObject();
    QCOMPARE(cells.value("0,0").toObject().value("style").toString(), QStringLiteral("bold/center"));
    QCOMPARE(cells.value("1,0").toObject().value("v").toString(), QStringLiteral("名称"));
    QCOMPARE(cells.value("1,0").toObject().value("style").toString(), QStringLiteral("plain/left"));
    QVERIFY(!cells.contains("1,1"));
    // The blank cell keeps its style; the merged cells take the title's.
    QCOMPARE(read.value("blankStyles").toObject().value("plain/left").toInt(), 1);
    QCOMPARE(read.value("merged").toArray(), QJsonArray{"A1:J1"});
    const QJsonObject widths = read.value("widths").toObject();
    for (int c = 0; c <= 10; ++c)
        QCOMPARE(widths.value(QString::number(c)).toDouble(), 8.7109375);
    QVERIFY(!widths.contains("11"));
}

void TestWorkbookWriter::cellTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString a40k(40000, QLatin1Char('a'));
    const QString cjk40k(40000, QChar(0x6D4B));
    QString pairAtTheEnd = QString(32766, QLatin1Char('b')) + QString::fromUtf8("\xF0\x9F\x94\xAC") + "tail";
    // Cell text is cut to 32767 UTF-16 units.
    QTest::newRow("40,000 characters") << a40k << a40k.left(32767);
    QTest::newRow("40,000 Chinese characters") << cjk40k << cjk40k.left(32767);
    // 32766 'b's are followed by one character that takes two UTF-16 units. Keeping 32767 units
    // would split the pair, so the expected text drops the whole pair and keeps 32766.
    QTest::newRow("surrogate pair across the limit") << pairAtTheEnd << pairAtTheEnd.left(32766);
    QTest::newRow("markup and placeholders") << "<b>x</b> & %1 \"q\"" << "<b>x</b> & %1 \"q\"";
    QTest::newRow("text that looks escaped") << "_x0041_" << "_x0041_";
    // Control characters other than tab must survive the round trip too, not only printable
    // markup.
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x1f" "c\td") << QStringLiteral("a\x01" "b\x1f" "c\td");
}

void TestWorkbookWriter::cellTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        QVERIFY2(book.writeText(2, 3, text, -1), qPrintable(book.error()));
        QVERIFY2(book.save(), qPrintable(book.error()));
    }
    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    const QString back = read.value("cells").toObject().value("2,3").toObject().value("v").toString();
    // Sizes are compared first, so a wrong length fails with a short message before the long
    // strings are compared.
    QCOMPARE(back.size(), expected.size());
    QCOMPARE(back, expected);
}

namespace {

// Noise, stored as it is: a picture several times the room a nearly full disk leaves.
QString writeNoise(const TestDataFolder& folder)
{
    QImage noise(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x + 3 * y) % 256));
    const QString picture = folder.file(QStringLiteral("noise.png"));
    return noise.save(picture) ? picture : QString();
}

// Rows 1..rows of column 9: a sheet whose parts are larger than that room too.
// A text repeated packs into a small part of the zip.
void writeRows(WorkbookWriter& book, int rows, int repeats = 1)
{
    // Row 0 is left to the caller; the rows start at 1 in column 9.
    for (int r = 1; r <= rows; ++r)
        book.writeText(r, 9, QStringLiteral("row %1 of the sheet").arg(r).repeated(repeats), -1);
}

} // namespace

void TestWorkbookWriter::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("nearlyFull"); // the folder "disk" lacks room for the workbook
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("repeats"); // of each row's text
    QTest::addColumn<bool>("picture");
    // What the failure says; "disk" is the nearly full disk's own reason.
    QTest::addColumn<QString>("reason");
    // These three rows check no particular reason, only that some error is reported.
    QTest::newRow("missing folder") << "missing/out.xlsx" << false << 0 << 1 << false << QString();
    QTest::newRow("folder is a file") << "plain.txt/out.xlsx" << false << 0 << 1 << false << QString();
    QTest::newRow("target is a folder") << "folder" << false << 0 << 1 << false << QString();
    // The incompressible noise picture is what overflows the nearly full folder.
    QTest::newRow("disk full part-way") << "disk/out.xlsx" << true << 0 << 1 << true << "disk";
    // The parts are cut short where they are written first.
    QTest::newRow("disk full part-way, large sheet") << "disk/out.xlsx" << true << 3000 << 1 << true << "disk";
    // The shared strings, 50 KB that pack into a few hundred bytes, are cut
    // short; closing their file frees the room for what the zip still has to
    // write, and libxlsxwriter closes the workbook without an error.
    QTest::newRow("disk full in one part, the zip closes") << "disk/out.xlsx" << true << 50 << 50 << false
                                                          << "The workbook was written incomplete";
}

void TestWorkbookWriter::failedSaveLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, nearlyFull);
    QFETCH(int, rows);
    QFETCH(int, repeats);
    QFETCH(bool, picture);
    QFETCH(QString, reason);
    // Targets for the rows: plain.txt for "folder is a file", folder for "target is a folder", and
    // disk for the nearly full rows.
    QVERIFY(m_folder->write(QStringLiteral("plain.txt"), "x"));
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("disk")));
    const QString noise = writeNoise(*m_folder);
    QVERIFY(!noise.isEmpty());
    // Every row constructs the folder, but only nearly full rows arm it. A row that cannot arm it
    // is skipped rather than failed.
    FailingFolder disk(FailingFolder::NearlyFull, m_folder->file(QStringLiteral("disk")));
    if (nearlyFull && !disk.arm())
        QSKIP(qPrintable(disk.why()));
    // The snapshots are taken after arming, so whatever the armed folder holds at that point is
    // the baseline.
    const QStringList before = entriesOf(m_folder->path());
    const QStringList beforeOnDisk = entriesOf(m_folder->file(QStringLiteral("disk")));
    const QString path = m_folder->file(target);
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        // The results here are not checked. The test asserts only on what save reports.
        book.addSheet(QStringLiteral("sheet"));
        book.writeText(0, 0, QStringLiteral("x"), -1);
        writeRows(book, rows, repeats);
        if (picture)
            QVERIFY2(book.addPicture(noise, 1, 0, 20, 8), qPrintable(book.error()));
        QVERIFY(!book.save());
        QVERIFY(!book.error().isEmpty());
        QVERIFY(!book.ok());
        if (!reason.isEmpty())
            QVERIFY2(book.error().contains(reason == QLatin1String("disk") ? disk.reason() : reason),
                     qPrintable(book.error()));
    }
    // A failed save must leave no partial workbook and no temporary files in either folder, and
    // must put nothing inside the folder used as a target.
    QCOMPARE(entriesOf(m_folder->path()), before);
    QCOMPARE(entriesOf(m_folder->file(QStringLiteral("disk"))), beforeOnDisk);
    QVERIFY(entriesOf(m_folder->file(QStringLiteral("folder"))).isEmpty());
}

void TestWorkbookWriter::fullTemporaryFolderKeepsTheWorkbookWhole_data()
{
    QTest::addColumn<int>("kind"); // FailingFolder::Kind of the temporary folder
    QTest::newRow("no room") << int(FailingFolder::Full);
    QTest::newRow("room for part of a part") << int(FailingFolder::NearlyFull);
}

// libxlsxwriter does not check the writes of its parts: in a full temporary
// folder they came out cut short, in a workbook saved without error.
void TestWorkbookWriter::fullTemporaryFolderKeepsTheWorkbookWhole()
{
    QFETCH(int, kind);
    const QString picture = writeNoise(*m_folder);
    QVERIFY(!picture.isEmpty());
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("temp")));
    const QString temporary = m_folder->file(QStringLiteral("temp"));
    FailingFolder disk(FailingFolder::Kind(kind), temporary);
    if (!disk.arm())
        QSKIP(qPrintable(disk.why()));
    // Only a real out-of-space error makes this test meaningful. With just a file-size limit, the
    // workbook's own folder would fail as well.
    if (disk.reason() != qt_error_string(ENOSPC))
        QSKIP("only a file-size limit here, which the workbook's folder does not escape");
    const QStringList beforeInTemporary = entriesOf(temporary);
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    constexpr int kRows = 3000;
    {
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        // The guard is declared before the writer, so it is destroyed after it. TMPDIR is restored
        // only once the writer's destructor has run.
        const auto restoreTemporary = qScopeGuard([&oldTemporary] {
            if (oldTemporary.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemporary);
        });
        // Temporary files created through TMPDIR land in the failing folder, while the workbook
        // itself goes to the roomy test folder.
        qputenv("TMPDIR", QFile::encodeName(temporary));
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        writeRows(book, kRows);
        QVERIFY2(book.addPicture(picture, 1, 0, 20, 8), qPrintable(book.error()));
        // The save must still succeed, even though the temporary folder is full.
        QVERIFY2(book.save(), qPrintable(book.error()));
    }
    // Nothing may be left behind in the temporary folder.
    QCOMPARE(entriesOf(temporary), beforeInTemporary);
    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    // This is stricter than a non-empty result: readExport must report no fault at all.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject cells = read.value("cells").toObject();
    // Exactly rows 1..3000 of column 9, with the last row's text intact, show that no part was cut
    // short.
    QCOMPARE(cells.size(), kRows);
    QCOMPARE(cells.value(QStringLiteral("%1,9").arg(kRows)).toObject().value("v").toString(),
             QStringLiteral("row %1 of the sheet").arg(kRows));
    QCOMPARE(read.value("media").toArray().size(), 1);
}

namespace {

// Little-endian: for example, 0x1234 appends 0x34, then 0x12. Bits above 16 are dropped.
void put16(QByteArray& bytes, quint32 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& bytes, quint32 value)
{
    // The low half goes first, so 0x12345678 becomes 78 56 34 12.
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// A zip of (name, contents) entries stored as they are, with their CRCs.
QByteArray storedZip(const QVector<QPair<QByteArray, QByteArray>>& entries)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto& entry : entries) {
        const QByteArray& name = entry.first;
        const QByteArray& data = entry.second;
        // Version needed, flags, method (stored), time, date, CRC, both sizes, name and extra lengths.
        QByteArray common;
        put16(common, 20);
        put16(common, 0);
        put16(common, 0);
        put16(common, 0);
        put16(common, 0x21);
        // The CRC covers the data exactly as it is given. A caller that alters the zip afterwards
        // gets an entry whose CRC no longer matches.
        put32(common, quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))));
        put32(common, quint32(data.size()));
        put32(common, quint32(data.size()));
        put16(common, quint32(name.size()));
        put16(common, 0);
        // The offset is recorded before the local header is appended, so the directory entry
        // points at that header.
        const quint32 offset = quint32(zip.size());
        put32(zip, 0x04034b50u);
        zip += common + name + data;
        put32(directory, 0x02014b50u);
        // The directory entry has an extra leading version field, then the shared fields, its own
        // trailing fields, and the name.
        put16(directory, 20);
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    // The directory follows all the entry data. Its start offset and size go into the closing
    // record.
    const quint32 start = quint32(zip.size());
    zip += directory;
    put32(zip, 0x06054b50u);
    // Both disk numbers are zero, the entry count appears twice, and the closing comment length is
    // zero.
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, quint32(entries.size()));
    put16(zip, quint32(entries.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, start);
    put16(zip, 0);
    return zip;
}

} // namespace

void TestWorkbookWriter::readBackFindsWhatIsBroken_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("whole");
    QTest::newRow("as written") << "" << true;
    QTest::newRow("file cut short") << "cut file" << false;
    QTest::newRow("a byte of the sheet changed") << "change byte" << false;
    QTest::newRow("picture of another size") << "other picture" << false;
    QTest::newRow("a picture missing") << "missing picture" << false;
    QTest::newRow("stored zip, parts whole") << "stored" << true;
    // As a part cut short on a nearly full disk ends up: its CRC and size are the short part's.
    QTest::newRow("stored zip, sheet cut short") << "stored, sheet cut" << false;
    // Still well-formed XML: only the CRC shows it.
    QTest::newRow("stored zip, a letter of the sheet changed") << "stored, letter changed" << false;
}

void TestWorkbookWriter::readBackFindsWhatIsBroken()
{
    QFETCH(QString, damage);
    QFETCH(bool, whole);
    const QString picture = writePicture(*m_folder, QStringLiteral("a.jpg"), QSize(640, 360), 3780);
    QVERIFY(!picture.isEmpty());
    // Each value is the byte size of a picture the package is expected to hold.
    QVector<qint64> pictureSizes{QFileInfo(picture).size()};
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        // 300 rows of 10 cells give the sheet part real content to damage.
        for (int r = 0; r < 300; ++r)
            for (int c = 0; c < 10; ++c)
                QVERIFY(book.writeText(r, c, QStringLiteral("%1 x %2").arg(r).arg(c), -1));
        QVERIFY(book.addPicture(picture, 1, 0, 18, 11));
        QVERIFY2(book.save(), qPrintable(book.error()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray sheetName("xl/worksheets/sheet1.xml");
    // A minimal sheet, used only by the rows that replace the whole file with a hand-built zip.
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                             "</row></sheetData></worksheet>";
    if (damage == QLatin1String("cut file")) {
        // The file is cut to two thirds of its length.
        QVERIFY(file.resize(bytes.size() * 2 / 3));
    } else if (damage == QLatin1String("change byte")) {
        // The first copy of the name is in the sheet's local header, before its data.
        const int name = bytes.indexOf(sheetName);
        // This guarantees that a full local header, with both length fields, lies before the name.
        QVERIFY(name >= 30);
        // The two bytes before the name are read as the little-endian extra-field length. The data
        // starts after the name and that extra field. With the name at 30 and no extra field, the
        // data starts at 54 and byte 94 is flipped.
        const int data = name + sheetName.size() + (uchar(bytes[name - 2]) | (uchar(bytes[name - 1]) << 8));
        QVERIFY(file.seek(data + 40));
        QVERIFY(file.putChar(char(bytes[data + 40] ^ 0x5A)));
    } else if (damage == QLatin1String("other picture")) {
        // The expected size is off by one, so the stored picture no longer matches.
        pictureSizes = {pictureSizes.first() + 1};
    } else if (damage == QLatin1String("missing picture")) {
        // A second picture is expected that the package does not hold.
        pictureSizes.append(pictureSizes.first() + 1);
    } else if (damage.startsWith(QLatin1String("stored"))) {
        const QByteArray types = "<?xml version=\"1.0\"?><Types/>";
        // Removing the last 20 bytes leaves the sheet ending in "</row></sh". The CRC is then
        // computed on the cut text, so only the broken XML can reveal it.
        const QByteArray cut = damage.endsWith(QLatin1String("cut")) ? sheet.left(sheet.size() - 20) : sheet;
        // The hand-built zip holds no pictures, so no picture sizes are expected.
        pictureSizes.clear();
        QVERIFY(file.resize(0));
        QByteArray zip = storedZip({{"[Content_Types].xml", types}, {sheetName, cut}});
        if (damage.endsWith(QLatin1String("changed")))
            zip.replace("<t>x</t>", "<t>y</t>");
        QVERIFY(file.write(zip) == zip.size());
    }
    file.close();

    const PackageCheck check = checkPackage(path, pictureSizes);
    QVERIFY2(check.whole == whole, qPrintable(check.fault));
    QCOMPARE(check.fault.isEmpty(), whole);
    // The damage must be reported as a fault in the package, not as a failure to read the file.
    QVERIFY(check.systemReason.isEmpty());
}

void TestWorkbookWriter::abandonedWriterKeepsTheOldFile()
{
    QVERIFY(m_folder->write(QStringLiteral("out.xlsx"), "old"));
    {
        WorkbookWriter book(m_folder->file(QStringLiteral("out.xlsx")), QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        QVERIFY(book.writeText(0, 0, QStringLiteral("new"), -1));
        // A cell outside the sheet spoils the workbook: save refuses.
        QVERIFY(!book.writeText(WorkbookWriter::kMaxRows, 0, QStringLiteral("x"), -1));
        // Because of the refused cell, save fails before touching the existing file.
        QVERIFY(!book.save());
    }
    QFile f(m_folder->file(QStringLiteral("out.xlsx")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old contents remain, and no temporary file is left beside them.
    QCOMPARE(f.readAll(), QByteArray("old"));
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("out.xlsx")});
}

void TestWorkbookWriter::replacedWorkbookKeepsItsPermissions()
{
    const QString path = m_folder->file(QStringLiteral("out.xlsx"));
    QVERIFY(m_folder->write(QStringLiteral("out.xlsx"), "old"));
    // The old file grants read and write to the owner only, with nothing for others.
    const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(path, mine));
    {
        WorkbookWriter book(path, QStringLiteral("workbook"));
        QVERIFY(book.addSheet(QStringLiteral("sheet")));
        QVERIFY(book.writeText(0, 0, QStringLiteral("new"), -1));
        QVERIFY2(book.save(), qPrintable(book.error()));
    }
    // The permissions must match exactly: saving over the file must not add the read-by-others bit
    // that a new workbook gets.
    QCOMPARE(QFileInfo(path).permissions(), mine);
    QString error;
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("cells").toObject().value("0,0").toObject().value("v").toString(), QStringLiteral("new"));
}

QTEST_MAIN(TestWorkbookWriter)
#include "tst_workbookwriter.moc"
