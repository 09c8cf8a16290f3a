/*
 * Builds picture files that readers must refuse, and measures how much peak memory a refusal
 * costs. lyingPicture takes a small valid JPEG or hand-built PNG and BMP headers and writes a
 * claimed size into the header. make() turns each kind from addRows() into such a file or into a
 * special entry: a FIFO, a folder or a link to a device. PeakGrowth resets the kernel's peak
 * resident size through /proc and reads VmHWM again later.
 */
#include "HostilePictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace hostile {

namespace {

// The bitwise, reflected CRC-32 that PNG chunks carry over their type and data, with the value
// inverted before and after.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray le16(quint16 v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // The length counts the data only; for IEND it is 0, and the CRC still covers the type.
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

QByteArray smallJpeg()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QByteArray lyingPicture(const QByteArray& format, QSize claimed)
{
    const quint32 w = quint32(claimed.width());
    const quint32 h = quint32(claimed.height());
    if (format == "jpg") {
        // The start-of-frame marker holds the height and width, big-endian.
        QByteArray bytes = smallJpeg();
        // In the JPEG frame header, the two marker bytes are followed by a two-byte length and a
        // one-byte precision. So the height sits at +5 and +6 and the width at +7 and +8.
        const int sof = bytes.indexOf("\xff\xc0");
        if (sof < 0)
            return QByteArray();
        // For example, 60000 is 0xEA60, so the bytes are 0xEA and 0x60.
        bytes[sof + 5] = char(h >> 8);
        bytes[sof + 6] = char(h & 0xff);
        bytes[sof + 7] = char(w >> 8);
        bytes[sof + 8] = char(w & 0xff);
        return bytes;
    }
    if (format == "png") {
        QByteArray header = be32(w) + be32(h);
        header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
        // A zlib stream (qCompress puts the length first) of a few rows.
        const QByteArray rows = qCompress(QByteArray(4096, '\0')).mid(4);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
               + pngChunk("IEND", QByteArray());
    }
    if (format == "bmp") {
        const QByteArray pixels(1024, '\0');
        QByteArray info = le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0) + le32(0) + le32(2835)
                          + le32(2835) + le32(0) + le32(0);
        // The file size field is 14 + 40 + 1024 = 1078, and the pixels start at offset 54.
        return QByteArray("BM") + le32(quint32(14 + info.size() + pixels.size())) + le32(0) + le32(14 + 40) + info
               + pixels;
    }
    return QByteArray();
}

void addColumns()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
}

void addRows()
{
    const QString side = QStringLiteral("more than 21000 on a side");
    const QString budget = QStringLiteral("more than the 134217728");
    QTest::newRow("JPEG claiming 60000 x 60000") << "huge jpg" << side;
    QTest::newRow("PNG claiming 60000 x 60000") << "huge png" << side;
    // Qt's own reader already refuses this header; any reason will do.
    QTest::newRow("BMP claiming 60000 x 60000") << "huge bmp" << QString();
    QTest::newRow("JPEG 30000 wide, 8 high") << "wide jpg" << side;
    QTest::newRow("JPEG 12000 x 12000") << "budget jpg" << budget;
    QTest::newRow("PNG 12000 x 12000") << "budget png" << budget;
    QTest::newRow("cut inside the header") << "truncated" << QString();
    QTest::newRow("zero bytes") << "empty" << QStringLiteral("empty file");
    QTest::newRow("text named like a picture") << "text" << QString();
    QTest::newRow("FIFO") << "fifo" << QStringLiteral("not a regular file");
    QTest::newRow("folder") << "folder" << QStringLiteral("a folder");
    QTest::newRow("link to a device") << "device" << QStringLiteral("not a regular file");
}

bool make(const QString& kind, const QString& path)
{
    // mkfifo and link create no parent folders, so the folder is made first for every kind.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == QLatin1String("huge jpg"))
        return writeFile(path, lyingPicture("jpg", QSize(60000, 60000)));
    if (kind == QLatin1String("huge png"))
        return writeFile(path, lyingPicture("png", QSize(60000, 60000)));
    if (kind == QLatin1String("huge bmp"))
        return writeFile(path, lyingPicture("bmp", QSize(60000, 60000)));
    if (kind == QLatin1String("wide jpg"))
        return writeFile(path, lyingPicture("jpg", QSize(30000, 8)));
    if (kind == QLatin1String("budget jpg"))
        return writeFile(path, lyingPicture("jpg", QSize(12000, 12000)));
    if (kind == QLatin1String("budget png"))
        return writeFile(path, lyingPicture("png", QSize(12000, 12000)));
    // The first 30 bytes of the 16×16 JPEG, a start that breaks off among its headers.
    if (kind == QLatin1String("truncated"))
        return writeFile(path, smallJpeg().left(30));
    if (kind == QLatin1String("empty"))
        return writeFile(path, QByteArray());
    if (kind == QLatin1String("text"))
        return writeFile(path, "not a picture at all\n");
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // A folder with a folder inside it, so it is not empty.
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path + QStringLiteral("/inside"));
    // A symbolic link, so the path reaches the device only once it is followed.
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    return false;
}

namespace {

bool resetPeak()
{
    // "5" starts the peak resident size again from the current one.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

PeakGrowth::PeakGrowth()
    : m_bValid(resetPeak())
{
    // Right after the reset, the peak equals the current use, so it becomes the baseline; a failed
    // read (-1) marks the object invalid.
    m_nStart = peakKiB();
    m_bValid = m_bValid && m_nStart > 0;
}

qint64 PeakGrowth::kib() const
{
    // For example, a peak of 250000 KiB against a start of 200000 gives 50000, which is above
    // kRefusalPeakKiB (49152).
    return peakKiB() - m_nStart;
}

} // namespace hostile
