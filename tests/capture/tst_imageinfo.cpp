/*
 * Tests ImageInfo, which takes a file URL and reports a picture's format name, width and height,
 * byte count, date and title, with debug trace lines and a hex dump of the signature bytes on
 * stdout. Each case gets a fresh TestDataFolder, writes bytes built in memory into it and reads
 * them back through ImageInfo. The bytes are real pictures encoded by Qt or OpenCV, or headers
 * built byte by byte. Truncated copies are checked against referenceFormat and referenceDimension,
 * which read the same header tables over the bytes in memory. LogCapture and StdoutCapture swallow
 * that output so cases can compare it, and bytesReadSoFar measures how much a call read.
 */
#include "ImageInfo.h"

#include "TestDataFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QUrl>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// Bytes this process has read from files so far (the kernel's count of what
// read() and its kin returned), or -1 when the system does not say.
qint64 bytesReadSoFar()
{
    // This file exists only on Linux; elsewhere the open fails, -1 comes back, and the caller's
    // check on it fails the huge-file case.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Each line looks like "rchar: 12345"; mid(6) drops the six-character prefix before the number
    // is parsed.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Debug lines written while alive, kept instead of printed.
class LogCapture
{
public:
    // The list is static and shared, so a new capture wipes what an earlier one still alive has
    // gathered; logsAndSignatureBytes reads its first capture before it makes the second.
    LogCapture()
    {
        s_lines.clear();
        // The previous handler is put back by the destructor, so captures must end in reverse
        // order of creation, which locals in one scope give.
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Messages of other types are neither kept nor passed on to the previous handler.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg)
            s_lines << text;
    }
    static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
QStringList LogCapture::s_lines;

// What is written to the standard output while alive.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Both the C and the C++ buffers are flushed first, so output written earlier goes to the
        // real stdout and not into the capture.
        std::fflush(stdout);
        std::cout.flush();
        m_file = std::tmpfile();
        // A duplicate of descriptor 1 keeps the real stdout open; dup2 then points descriptor 1 at
        // the temporary file, so anything written there lands in it.
        m_saved = dup(1);
        dup2(fileno(m_file), 1);
    }
    // The destructor restores stdout even when a failed QCOMPARE returns early from the case.
    ~StdoutCapture() { take(); }
    QByteArray take()
    {
        // Once taken, later calls return the stored text, so take may be called from both a case
        // and the destructor.
        if (!m_file)
            return m_text;
        // Flush again so text still buffered reaches the file before descriptor 1 is switched
        // back.
        std::fflush(stdout);
        std::cout.flush();
        dup2(m_saved, 1);
        close(m_saved);
        std::rewind(m_file);
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            m_text.append(buffer, int(n));
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
    QByteArray m_text;
};

// Low byte first; for example 300 gives 2C 01.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

QByteArray le32(qint32 v)
{
    // The cast makes the shift logical, so a negative value such as -25 gives E7 FF FF FF, as a
    // top-down bitmap needs.
    return le16(v & 0xffff) + le16((quint32(v) >> 16) & 0xffff);
}

QByteArray be32(quint32 v)
{
    // High byte first, the order PNG uses for its lengths, widths and heights.
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray gif(const char* version, int width, int height)
{
    // The six version bytes are followed by width and height as 16-bit little-endian values, at
    // bytes 6 to 9 where referenceDimension reads them.
    return QByteArray(version) + le16(width) + le16(height) + QByteArray("\xf7\x00\x00", 3) + QByteArray(16, '\0');
}

// A bitmap header whose pixels run from the top row down (negative height).
QByteArray topDownBmp(int width, int height)
{
    QByteArray b("BM");
    // For 5 x 25 the file size field is 54 + 5 * 4 * 25 = 554; the pixels start at offset 54,
    // after the 14-byte file header and the 40-byte info header.
    b += le32(54 + width * 4 * height) + le32(0) + le32(54);
    // The width lands at offset 18 and the negative height at 22, the offsets referenceDimension
    // reads as signed.
    b += le32(40) + le32(width) + le32(-height) + le16(1) + le16(32) + le32(0) + le32(width * 4 * height);
    b += le32(2835) + le32(2835) + le32(0) + le32(0);
    // Pixel bytes are filled, so the file is as long as its header says.
    b += QByteArray(width * 4 * height, '\x7f');
    return b;
}

QByteArray pngHeader(quint32 width, quint32 height)
{
    // Signature, IHDR length 13, type, width and height big-endian at offsets 16 and 20, five more
    // IHDR bytes and a zero CRC field: 33 bytes in all, the length the wide PNG row cuts up to.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height)
           + QByteArray("\x08\x02\x00\x00\x00", 5) + be32(0);
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // When encoding fails, the array stays empty.
    image.save(&buffer, format);
    return bytes;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff));
    return image;
}

QByteArray cvJpeg(int width, int height, bool progressive)
{
    // Values wrap through uchar for pictures wider or taller than 256.
    cv::Mat mat(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mat.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar(x + y));
    std::vector<uchar> out;
    // With the progressive flag the frame header is the progressive one (FF C2), not baseline, so
    // the reference walk reports 0 x 0.
    cv::imencode(".jpg", mat, out, {cv::IMWRITE_JPEG_PROGRESSIVE, progressive ? 1 : 0});
    return QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size()));
}

// The JPEG without its first segment when that is the JFIF APP0: starts FF D8 FF DB.
QByteArray withoutApp0(const QByteArray& jpeg)
{
    // The APP0 length at bytes 4 and 5 counts its own two bytes, so the segment ends at 4 +
    // length; the result is SOI followed by the next marker. It expects APP0 at byte 2.
    const int length = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
    return jpeg.left(2) + jpeg.mid(4 + length);
}

QByteArray withByte(QByteArray bytes, int at, char value)
{
    // The array is taken by value, so the caller's copy is left unchanged.
    bytes[at] = value;
    return bytes;
}

// Reference reading of the header tables over the bytes in memory, missing bytes 0.
uchar byteAt(const QByteArray& d, qint64 i)
{
    return i < d.size() ? uchar(d[int(i)]) : 0;
}

int referenceFormat(const QByteArray& d)
{
    // The return value indexes kFormatText. A JPEG is accepted only when its fourth byte is DB, E0
    // to E3 or E8, so APP4 and APP14 files come out as NA.
    const uchar b0 = byteAt(d, 0), b1 = byteAt(d, 1), b2 = byteAt(d, 2), b3 = byteAt(d, 3);
    if (b0 == 'B' && b1 == 'M')
        return 0;
    if (b0 == 0xff && b1 == 0xd8 && b2 == 0xff && (b3 == 0xdb || (b3 >= 0xe0 && b3 <= 0xe3) || b3 == 0xe8))
        return 1;
    if (b0 == 0x89 && b1 == 'P' && b2 == 'N' && b3 == 'G')
        return 3;
    // Fewer than six bytes give a shorter array, which never equals either GIF signature.
    const QByteArray six = QByteArray(reinterpret_cast<const char*>(d.constData()), qMin(6, d.size()));
    if (six == "GIF87a" || six == "GIF89a")
        return 2;
    return 4;
}

// The walk as first written: the whole file in memory, every read bounded by it.
QSize referenceJpeg(const QByteArray& d)
{
    // From byte 2, past SOI: skip to an FF, skip fill FFs, take the marker code. Markers without a
    // length (00, 01, D0 to D7) are passed over; others carry a 16-bit length counting from the
    // byte after the code.
    const qint64 L = d.size();
    int w = 0, h = 0;
    qint64 pos = 2;
    while (pos < L) {
        while (pos < L && byteAt(d, pos) != 0xff)
            ++pos;
        while (pos < L && byteAt(d, pos) == 0xff)
            ++pos;
        if (pos >= L)
            break;
        const qint64 m = pos;
        const uchar code = byteAt(d, pos++);
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        if (pos + 1 >= L)
            break;
        const int n = byteAt(d, pos) << 8 | byteAt(d, pos + 1);
        if (code == 0xc0) {
            // Baseline frame header: m is the code, m+1 and m+2 the length, m+3 the precision, so
            // height sits at m+4 and m+5 and width at m+6 and m+7. A short file stops here with
            // what was found so far.
            if (m + 7 >= L)
                break;
            h = byteAt(d, m + 4) << 8 | byteAt(d, m + 5);
            w = byteAt(d, m + 6) << 8 | byteAt(d, m + 7);
        }
        const qint64 next = pos + n;
        // The walk stops at the start of scan, so no scan data is read, and also when the next
        // segment would start at or past the end.
        if (next >= L || code == 0xda)
            break;
        pos = next;
    }
    return QSize(w, h);
}

QSize referenceDimension(const QByteArray& d)
{
    auto u32le = [&](int at) {
        return quint32(byteAt(d, at)) | quint32(byteAt(d, at + 1)) << 8 | quint32(byteAt(d, at + 2)) << 16
               | quint32(byteAt(d, at + 3)) << 24;
    };
    auto u32be = [&](int at) {
        return quint32(byteAt(d, at)) << 24 | quint32(byteAt(d, at + 1)) << 16 | quint32(byteAt(d, at + 2)) << 8
               | quint32(byteAt(d, at + 3));
    };
    // BMP fields are read as signed 32-bit values, so a top-down height stays negative. PNG values
    // are unsigned 32-bit, so 70000 survives, where 16-bit fields would not hold it.
    switch (referenceFormat(d)) {
    case 0:
        return QSize(int(qint32(u32le(18))), int(qint32(u32le(22))));
    case 1:
        return referenceJpeg(d);
    case 2:
        return QSize(byteAt(d, 6) | byteAt(d, 7) << 8, byteAt(d, 8) | byteAt(d, 9) << 8);
    case 3:
        return QSize(int(u32be(16)), int(u32be(20)));
    default:
        return QSize(-1, -1);
    }
}

// Indexed by referenceFormat's result: 0 BMP, 1 JPG, 2 GIF, 3 PNG, 4 NA.
const char* const kFormatText[] = {"BMP", "JPG", "GIF", "PNG", "NA"};

// Offset of the first byte after the start-of-scan header, or the size.
int scanStart(const QByteArray& jpeg)
{
    const int sos = jpeg.indexOf(QByteArray("\xff\xda", 2));
    // The length after FF DA counts its own two bytes, so the scan data starts at sos + 2 +
    // length; it expects two bytes after the marker.
    return sos < 0 ? jpeg.size() : sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

} // namespace

// Every case gets a new folder through init and cleanup; put writes a file there and returns its
// file URL, or an empty string when the write failed, which the cases check.
class TestImageInfo : public QObject
{
    Q_OBJECT

private slots:
    // The trace lines are what these cases read; they are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true")); }
    void init() { m_folder = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_folder.reset(); }

    void formatAndDimension_data();
    void formatAndDimension();
    void truncatedCopiesReadOnlyWhatIsThere_data();
    void truncatedCopiesReadOnlyWhatIsThere();
    void logsAndSignatureBytes_data();
    void logsAndSignatureBytes();
    void defaultsWithoutAReadableFile_data();
    void defaultsWithoutAReadableFile();
    void unreadableFile();
    void sizeTitleAndDateThroughTheMetaObject();
    void hugeFileCountsInSixtyFourBits();

private:
    QString url(const QString& name) const { return QUrl::fromLocalFile(m_folder->file(name)).toString(); }
    QString put(const QString& name, const QByteArray& bytes)
    {
        return m_folder->write(name, bytes) ? url(name) : QString();
    }

    std::unique_ptr<TestDataFolder> m_folder;
};

void TestImageInfo::formatAndDimension_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("dimension");

    // One Qt-encoded baseline is shared by the rows that alter it, so they differ from it only
    // where they change it.
    const QByteArray baseline = encoded(picture(640, 480), "JPG");
    QTest::newRow("baseline JPEG (Qt)") << baseline << "JPG" << QSize(640, 480);
    QTest::newRow("baseline JPEG (OpenCV)") << cvJpeg(320, 200, false) << "JPG" << QSize(320, 200);
    // Only the baseline frame header gives JPEG dimensions.
    QTest::newRow("progressive JPEG") << cvJpeg(640, 480, true) << "JPG" << QSize(0, 0);
    QTest::newRow("JPEG starting with its tables (DB)") << withoutApp0(baseline) << "JPG" << QSize(640, 480);
    QTest::newRow("JPEG with APP1 (E1)") << withByte(baseline, 3, '\xe1') << "JPG" << QSize(640, 480);
    QTest::newRow("JPEG with APP8 (E8)") << withByte(baseline, 3, '\xe8') << "JPG" << QSize(640, 480);
    // Only the fourth byte differs from a valid JPEG, yet these rows expect NA and -1 x -1.
    QTest::newRow("JPEG with APP14 (EE) is not one") << withByte(baseline, 3, '\xee') << "NA" << QSize(-1, -1);
    QTest::newRow("JPEG with APP4 (E4) is not one") << withByte(baseline, 3, '\xe4') << "NA" << QSize(-1, -1);
    QTest::newRow("PNG") << encoded(picture(300, 200), "PNG") << "PNG" << QSize(300, 200);
    QTest::newRow("PNG wider than 65535") << pngHeader(70000, 3) << "PNG" << QSize(70000, 3);
    QTest::newRow("BMP (bottom-up)") << encoded(picture(33, 17), "BMP") << "BMP" << QSize(33, 17);
    QTest::newRow("BMP (top-down)") << topDownBmp(5, 25) << "BMP" << QSize(5, -25);
    QTest::newRow("GIF89a") << gif("GIF89a", 200, 300) << "GIF" << QSize(200, 300);
    QTest::newRow("GIF87a") << gif("GIF87a", 65535, 1) << "GIF" << QSize(65535, 1);
    QTest::newRow("GIF88a is not one") << gif("GIF88a", 200, 300) << "NA" << QSize(-1, -1);
    // TIFF and WebP signatures are not among the recognised ones.
    QTest::newRow("TIFF") << QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0') << "NA" << QSize(-1, -1);
    QTest::newRow("WEBP") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) + QByteArray(40, '\0') << "NA" << QSize(-1, -1);
    QTest::newRow("empty file") << QByteArray() << "NA" << QSize(-1, -1);
}

void TestImageInfo::formatAndDimension()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QSize, dimension);
    const QString u = put(QStringLiteral("pic.img"), bytes);
    QVERIFY(!u.isEmpty());
    LogCapture log;
    StdoutCapture out;
    ImageInfo info;
    QCOMPARE(info.getImageFormat(u), format);
    QCOMPARE(info.getImageDimension(u), dimension);
    // The size comes back as a decimal string of the byte count.
    QCOMPARE(info.getImageSize(u), QString::number(bytes.size()));
    // A read-only picture reads the same.
    QVERIFY(QFile::setPermissions(m_folder->file(QStringLiteral("pic.img")), QFile::ReadOwner | QFile::ReadGroup));
    QCOMPARE(info.getImageDimension(u), dimension);
}

void TestImageInfo::truncatedCopiesReadOnlyWhatIsThere_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("upTo");

    const QByteArray qtJpeg = encoded(picture(64, 48), "JPG");
    const QByteArray progressive = cvJpeg(64, 48, true);
    // upTo is how far the lengths run: for JPEG, eight bytes past the scan header, so the walk
    // reaches and passes SOS. 60 covers both BMP headers (54 bytes), 14 covers the GIF fields (10
    // bytes).
    QTest::newRow("baseline JPEG") << qtJpeg << scanStart(qtJpeg) + 8;
    QTest::newRow("JPEG without APP0") << withoutApp0(qtJpeg) << scanStart(withoutApp0(qtJpeg)) + 8;
    QTest::newRow("progressive JPEG") << progressive << scanStart(progressive) + 8;
    QTest::newRow("PNG") << encoded(picture(300, 200), "PNG") << 40;
    QTest::newRow("wide PNG") << pngHeader(70000, 3) << 33;
    QTest::newRow("BMP") << encoded(picture(33, 17), "BMP") << 60;
    QTest::newRow("top-down BMP") << topDownBmp(5, 25) << 60;
    QTest::newRow("GIF") << gif("GIF89a", 200, 300) << 14;
}

void TestImageInfo::truncatedCopiesReadOnlyWhatIsThere()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, upTo);
    LogCapture log;
    StdoutCapture out;
    ImageInfo info;
    // Every length up to past the headers: the missing bytes count as 0 and the
    // JPEG walk ends where its data does, as over the bytes in memory.
    for (int length = 0; length <= qMin(upTo, int(bytes.size())); ++length) {
        const QByteArray cut = bytes.left(length);
        const QString u = put(QStringLiteral("cut.img"), cut);
        const int format = referenceFormat(cut);
        QCOMPARE(info.getImageFormat(u), QString::fromLatin1(kFormatText[format]));
        const QSize got = info.getImageDimension(u);
        if (got != referenceDimension(cut)) {
            // Restoring stdout first keeps QtTest's failure message from going into the temporary
            // file.
            out.take();
            QFAIL(qPrintable(QStringLiteral("length %1: %2 x %3, expected %4 x %5")
                                 .arg(length)
                                 .arg(got.width())
                                 .arg(got.height())
                                 .arg(referenceDimension(cut).width())
                                 .arg(referenceDimension(cut).height())));
        }
        // The size matches the cut length, 0 included.
        QCOMPARE(info.getImageSize(u), QString::number(length));
    }
    // And the whole file gives the full answer.
    const QString u = put(QStringLiteral("whole.img"), bytes);
    QCOMPARE(info.getImageDimension(u), referenceDimension(bytes));
    // Guards the data: a full file must give a real width, unless it is progressive and has no
    // baseline frame header.
    QVERIFY(referenceDimension(bytes).width() != 0 || bytes.contains("\xff\xc2"));
}

void TestImageInfo::logsAndSignatureBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("printed");

    const QByteArray jpeg = encoded(picture(40, 30), "JPG");
    // The first expected line takes the local path; the printed bytes are lowercase hex without
    // leading zeros, each followed by a tab: 4 for JPEG and PNG, 2 for BMP, 6 for GIF and unknown
    // files.
    QTest::newRow("JPEG") << jpeg
                          << QStringList{"文件路径: %1", "文件格式特征码:", "JPG格式", "APP0段", "width=40", "height=30",
                                         "图片尺寸:QSize(40, 30)"}
                          << QByteArray("ff\td8\tff\te0\t\n");
    QTest::newRow("BMP") << topDownBmp(5, 25)
                         << QStringList{"文件路径: %1", "文件格式特征码:", "BMP格式", "width=5", "height=-25",
                                        "图片尺寸:QSize(5, -25)"}
                         << QByteArray("42\t4d\t\n");
    QTest::newRow("PNG") << pngHeader(70000, 3)
                         << QStringList{"文件路径: %1", "文件格式特征码:", "PNG格式", "width=70000", "height=3",
                                        "图片尺寸:QSize(70000, 3)"}
                         << QByteArray("89\t50\t4e\t47\t\n");
    QTest::newRow("GIF") << gif("GIF89a", 200, 300)
                         << QStringList{"文件路径: %1", "文件格式特征码:", "GIF格式", "width=200", "height=300",
                                        "图片尺寸:QSize(200, 300)"}
                         << QByteArray("47\t49\t46\t38\t39\t61\t\n");
    // Bytes 0 to 5 of a short file: the missing ones print as 0.
    QTest::newRow("none of them") << QByteArray("\x00\x0a\x7f", 3)
                                  << QStringList{"文件路径: %1", "文件格式特征码:", "不属于以上任何一种格式",
                                                 "图片尺寸:QSize(-1, -1)"}
                                  << QByteArray("0\ta\t7f\t0\t0\t0\t\n");
}

void TestImageInfo::logsAndSignatureBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, printed);
    const QString u = put(QStringLiteral("a.pic"), bytes);
    // ImageInfo is made before the captures, so its construction line is not among the expected
    // ones.
    ImageInfo info;
    LogCapture log;
    StdoutCapture out;
    info.getImageDimension(u);
    const QByteArray text = out.take();
    // The trace shows the local path, not the URL.
    lines[0] = lines[0].arg(m_folder->file(QStringLiteral("a.pic")));
    QCOMPARE(log.lines(), lines);
    QCOMPARE(text, printed);

    LogCapture sizeLog;
    info.getImageSize(u);
    // A second capture clears the shared list, so it holds just the two lines the size call
    // writes.
    QCOMPARE(sizeLog.lines(), QStringList({QStringLiteral("!!!!!%1").arg(bytes.size()), QString::number(bytes.size())}));
}

void TestImageInfo::defaultsWithoutAReadableFile_data()
{
    QTest::addColumn<QString>("imageUrl");
    // Rows cannot know the folder, so the case replaces the placeholder; a plain path, even to a
    // real file, is not a file URL and gives the defaults like the rest.
    QTest::newRow("empty") << QString();
    QTest::newRow("drive path") << "C:/x.png";
    QTest::newRow("plain path") << "/data/x.png";
    QTest::newRow("plain path of a real file") << "<folder>/real.png";
    QTest::newRow("other scheme") << "http://127.0.0.1/x.png";
    QTest::newRow("missing file") << "file://<folder>/missing.png";
    QTest::newRow("folder") << "file://<folder>/album.png";
    QTest::newRow("garbage") << "::%%\x01";
}

void TestImageInfo::defaultsWithoutAReadableFile()
{
    QFETCH(QString, imageUrl);
    // These give the real-file row an existing file and the folder row a directory named like a
    // picture.
    QVERIFY(m_folder->write(QStringLiteral("real.png"), pngHeader(10, 10)));
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("album.png"))));
    imageUrl.replace(QLatin1String("<folder>"), m_folder->path());

    ImageInfo info;
    LogCapture log;
    StdoutCapture out;
    QCOMPARE(info.getImageFormat(imageUrl), QStringLiteral("NA"));
    QCOMPARE(info.getImageSize(imageUrl), QStringLiteral("0"));
    QCOMPARE(info.getImageDimension(imageUrl), QSize(-1, -1));
    QVERIFY(!info.getImageDate(imageUrl).isValid());
    QCOMPARE(info.getImageTitle(imageUrl), QString());
    QCOMPARE(out.take(), QByteArray());
    // Only the final lines of size and dimension.
    QCOMPARE(log.lines(), QStringList({"!!!!!0", "0", "图片尺寸:QSize(-1, -1)"}));
}

void TestImageInfo::unreadableFile()
{
    // As root a file without read permission still opens; a write-only system
    // attribute does not.
    QString path = m_folder->file(QStringLiteral("locked.jpg"));
    QVERIFY(m_folder->write(QStringLiteral("locked.jpg"), encoded(picture(8, 8), "JPG")));
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    // When the locked file still opens, a system file that is writable only is tried; if that is
    // missing or opens too, the case is skipped.
    if (QFile(path).open(QIODevice::ReadOnly)) {
        path = QStringLiteral("/sys/bus/pci/rescan");
        if (!QFileInfo(path).isFile() || QFile(path).open(QIODevice::ReadOnly))
            QSKIP("every file opens for reading here");
    }
    const QString u = QUrl::fromLocalFile(path).toString();
    ImageInfo info;
    LogCapture log;
    StdoutCapture out;
    QCOMPARE(info.getImageFormat(u), QStringLiteral("NA"));
    QCOMPARE(info.getImageDimension(u), QSize(-1, -1));
    QCOMPARE(info.getImageSize(u), QStringLiteral("0"));
    QVERIFY(log.lines().contains(QStringLiteral("打开文件失败")));
    // Title and date come from the file's name and times, so they are there even when the contents
    // cannot be read.
    QCOMPARE(info.getImageTitle(u), QFileInfo(path).baseName());
    QVERIFY(info.getImageDate(u).isValid());
}

void TestImageInfo::sizeTitleAndDateThroughTheMetaObject()
{
    const QByteArray bytes = gif("GIF89a", 200, 300);
    // GIF contents under a .jpg name: the format comes from the bytes, and the title is the base
    // name up to the first dot, "a".
    const QString u = put(QStringLiteral("a.b.jpg"), bytes);
    QFile file(m_folder->file(QStringLiteral("a.b.jpg")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime stamp(QDate(2021, 3, 4), QTime(23, 30));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    LogCapture log;
    StdoutCapture out;
    QObject* info = new ImageInfo(this);
    QString format, size, title;
    QSize dimension;
    QDate date;
    // invokeMethod succeeds only for methods the meta-object knows, so each call checks the method
    // is invokable as well as its result.
    QVERIFY(QMetaObject::invokeMethod(info, "getImageFormat", Q_RETURN_ARG(QString, format), Q_ARG(QString, u)));
    QVERIFY(QMetaObject::invokeMethod(info, "getImageSize", Q_RETURN_ARG(QString, size), Q_ARG(QString, u)));
    QVERIFY(QMetaObject::invokeMethod(info, "getImageDimension", Q_RETURN_ARG(QSize, dimension), Q_ARG(QString, u)));
    QVERIFY(QMetaObject::invokeMethod(info, "getImageDate", Q_RETURN_ARG(QDate, date), Q_ARG(QString, u)));
    QVERIFY(QMetaObject::invokeMethod(info, "getImageTitle", Q_RETURN_ARG(QString, title), Q_ARG(QString, u)));
    QCOMPARE(format, QStringLiteral("GIF"));
    QCOMPARE(size, QString::number(bytes.size()));
    QCOMPARE(dimension, QSize(200, 300));
    QCOMPARE(date, QDate(2021, 3, 4));
    QCOMPARE(title, QStringLiteral("a"));
    // The five are the class's own invokable methods, in this order.
    const QMetaObject* meta = info->metaObject();
    QStringList names;
    // Starting at methodOffset skips the methods QObject itself declares.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        names << QString::fromLatin1(meta->method(i).name());
    QCOMPARE(names, QStringList({"getImageFormat", "getImageSize", "getImageDimension", "getImageDate", "getImageTitle"}));
    QCOMPARE(log.lines().value(0), QStringLiteral("---------------------------- image info constructed "));
    delete info;
}

void TestImageInfo::hugeFileCountsInSixtyFourBits()
{
    // 3 GiB, sparse: a baseline JPEG whose scan runs on to the end. The walk
    // stops at the scan instead of reading the file.
    const QByteArray jpeg = encoded(picture(640, 480), "JPG");
    const QString path = m_folder->file(QStringLiteral("huge.jpg"));
    QVERIFY(m_folder->write(QStringLiteral("huge.jpg"), jpeg.left(scanStart(jpeg))));
    // 3221225472 bytes is more than a signed 32-bit count holds, so the size string checks that
    // 64-bit counting is used.
    const qint64 size = 3LL * 1024 * 1024 * 1024;
    // Resizing pads with zeros after the scan header, so the rest of the file is never written.
    QVERIFY(QFile::resize(path, size));
    const QString u = QUrl::fromLocalFile(path).toString();
    LogCapture log;
    StdoutCapture out;
    ImageInfo info;
    QCOMPARE(info.getImageSize(u), QStringLiteral("3221225472"));
    // Measured after the size call, so only the dimension reading is counted.
    const qint64 before = bytesReadSoFar();
    QVERIFY(before >= 0);
    QCOMPARE(info.getImageDimension(u), QSize(640, 480));
    // The header is a few kilobytes; reading on would be gigabytes.
    const qint64 read = bytesReadSoFar() - before;
    QVERIFY2(read < 1024 * 1024, qPrintable(QStringLiteral("the walk read %1 bytes").arg(read)));
}

QTEST_MAIN(TestImageInfo)
#include "tst_imageinfo.moc"
