/*
 * Reports facts about a picture named by a file URL: its format, byte size, pixel size,
 * modification date and base name. Each public method first turns the URL into a local regular
 * file through localFile. When that fails, it returns a default: "NA", "0", -1 × -1, a null date
 * or an empty text. detectFormat reads the first six bytes to choose the format. The dimension
 * readers then read size fields at fixed offsets for BMP, PNG and GIF, or walk the JPEG markers
 * through a ByteWindow. Trace output depends on the lcZeltora category.
 */
#include "ImageInfo.h"
#include "DebugLog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// The local file a URL names, or an empty text: only file URLs name files, and
// only a regular file is read (a folder or a pipe gives the defaults).
QString localFile(const QString& imageUrl)
{
    if (imageUrl.isEmpty())
        return QString();
    // A URL that does not use the file scheme gives an empty local path, and so the defaults.
    const QString path = QUrl(imageUrl, QUrl::TolerantMode).toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return path;
}

// Part of the trace lines: printed only while they are on.
void printBytes(const unsigned char* bytes, int count)
{
    // Checked first because printf bypasses the logging category, so nothing would stop it
    // otherwise.
    if (!lcZeltora().isDebugEnabled())
        return;
    for (int i = 0; i < count; ++i)
        std::printf("%0x\t", static_cast<unsigned int>(bytes[i]));
    std::printf("\n");
    std::fflush(stdout);
}

// Reads count bytes at offset; bytes the file does not have stay 0.
void readAt(std::FILE* file, long offset, unsigned char* bytes, int count)
{
    // Zeroed first so that a short file or a failed seek leaves zeros rather than leftover bytes.
    for (int i = 0; i < count; ++i)
        bytes[i] = 0;
    if (std::fseek(file, offset, SEEK_SET) == 0)
        std::fread(bytes, 1, std::size_t(count), file);
}

quint32 bigEndian32(const unsigned char* b)
{
    // Example: the bytes 00 00 01 00 give 256.
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

quint32 littleEndian32(const unsigned char* b)
{
    // Example: the bytes 00 01 00 00 give 256.
    return quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]);
}

void logSize(int width, int height)
{
    qCDebug(lcZeltora).nospace() << "width=" << width;
    qCDebug(lcZeltora).nospace() << "height=" << height;
}

// Forward reads through a file with a small window, so walking the markers of
// a picture of any size costs a few kilobytes; at() answers false past the end.
class ByteWindow
{
public:
    explicit ByteWindow(std::FILE* file)
        : m_file(file)
    {
    }

    bool at(qint64 pos, unsigned char* byte)
    {
        // The buffer is refilled only when pos falls outside the range it holds. A forward walk
        // therefore reads each 4096-byte block once, and any jump seeks and refills from pos.
        if (pos < m_nStart || pos >= m_nStart + m_nLength) {
            if (std::fseek(m_file, long(pos), SEEK_SET) != 0)
                return false;
            m_nStart = pos;
            m_nLength = qint64(std::fread(m_buffer, 1, sizeof m_buffer, m_file));
            // A fill that starts at or past the end of the file reads nothing, so pos stays
            // uncovered and the answer is false.
            if (pos >= m_nStart + m_nLength)
                return false;
        }
        *byte = m_buffer[pos - m_nStart];
        return true;
    }

private:
    std::FILE* m_file;
    unsigned char m_buffer[4096];
    qint64 m_nStart = 0;
    qint64 m_nLength = 0;
};

} // namespace

ImageInfo::ImageInfo(QObject* parent)
    : QObject(parent)
{
    qCDebug(lcZeltora).noquote() << "---------------------------- image info constructed ";
}

QString ImageInfo::getImageFormat(QString imageUrl)
{
    const QString path = localFile(imageUrl);
    if (path.isEmpty())
        return QStringLiteral("NA");
    switch (detectFormat(path.toUtf8())) {
    case Bmp:
        return QStringLiteral("BMP");
    case Jpeg:
        return QStringLiteral("JPG");
    case Gif:
        return QStringLiteral("GIF");
    case Png:
        return QStringLiteral("PNG");
    default:
        return QStringLiteral("NA");
    }
}

QString ImageInfo::getImageSize(QString imageUrl)
{
    const QString path = localFile(imageUrl);
    qint64 size = 0;
    if (!path.isEmpty()) {
        QFile file(path);
        // A file that cannot be opened reports 0, as does an unusable URL.
        if (file.open(QIODevice::ReadOnly))
            size = file.size();
        else
            qCDebug(lcZeltora).noquote() << "打开文件失败";
    }
    qCDebug(lcZeltora).nospace() << "!!!!!" << size;
    const QString text = QString::number(size);
    qCDebug(lcZeltora).noquote() << text;
    return text;
}

QSize ImageInfo::getImageDimension(QString imageUrl)
{
    const QString path = localFile(imageUrl);
    // -1 × -1 marks an unusable URL or an unknown format; a reader that cannot open the file gives
    // 0 × 0 instead.
    QSize size(-1, -1);
    if (!path.isEmpty()) {
        const QByteArray bytes = path.toUtf8();
        switch (detectFormat(bytes)) {
        case Bmp:
            size = bmpDimension(bytes);
            break;
        case Jpeg:
            size = jpegDimension(bytes);
            break;
        case Gif:
            size = gifDimension(bytes);
            break;
        case Png:
            size = pngDimension(bytes);
            break;
        default:
            break;
        }
    }
    qCDebug(lcZeltora).nospace() << "图片尺寸:" << size;
    return size;
}

QDate ImageInfo::getImageDate(QString imageUrl)
{
    const QString path = localFile(imageUrl);
    if (path.isEmpty())
        return QDate();
    // The date part of the last-modified time, in local time.
    return QFileInfo(path).lastModified().date();
}

QString ImageInfo::getImageTitle(QString imageUrl)
{
    const QString path = localFile(imageUrl);
    if (path.isEmpty())
        return QString();
    // baseName stops at the first dot, so "a.b.jpg" gives "a".
    return QFileInfo(path).baseName();
}

int ImageInfo::detectFormat(const QByteArray& path)
{
    qCDebug(lcZeltora).noquote() << QStringLiteral("文件路径: ") + QString::fromUtf8(path);
    std::FILE* file = std::fopen(path.constData(), "rb");
    if (!file) {
        qCDebug(lcZeltora).noquote() << "打开文件失败";
        return Unknown;
    }
    unsigned char b[6];
    // Six bytes cover the longest signature checked, the GIF one. The file is closed before any
    // comparison.
    readAt(file, 0, b, 6);
    std::fclose(file);

    if (b[0] == 0x42 && b[1] == 0x4D) {
        qCDebug(lcZeltora).noquote() << "文件格式特征码:";
        printBytes(b, 2);
        qCDebug(lcZeltora).noquote() << "BMP格式";
        return Bmp;
    }
    // Besides the three leading bytes, the fourth must be one of the listed codes; any other
    // fourth byte is not taken as JPEG here.
    const bool jpegApp = b[3] == 0xDB || (b[3] >= 0xE0 && b[3] <= 0xE3) || b[3] == 0xE8;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && jpegApp) {
        qCDebug(lcZeltora).noquote() << "文件格式特征码:";
        printBytes(b, 4);
        qCDebug(lcZeltora).noquote() << "JPG格式";
        return Jpeg;
    }
    if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) {
        qCDebug(lcZeltora).noquote() << "文件格式特征码:";
        printBytes(b, 4);
        qCDebug(lcZeltora).noquote() << "PNG格式";
        return Png;
    }
    // Both GIF versions, 7 and 9, are accepted.
    const bool gif = b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9')
                     && b[5] == 'a';
    qCDebug(lcZeltora).noquote() << "文件格式特征码:";
    printBytes(b, 6);
    if (gif) {
        qCDebug(lcZeltora).noquote() << "GIF格式";
        return Gif;
    }
    qCDebug(lcZeltora).noquote() << "不属于以上任何一种格式";
    return Unknown;
}

QSize ImageInfo::bmpDimension(const QByteArray& path)
{
    std::FILE* file = std::fopen(path.constData(), "rb");
    if (!file) {
        qCDebug(lcZeltora).noquote() << "打开文件失败";
        return QSize(0, 0);
    }
    unsigned char w[4];
    unsigned char h[4];
    // Width and height are read as 32-bit little-endian values at offsets 18 and 22; a file too
    // short for them reads 0.
    readAt(file, 18, w, 4);
    readAt(file, 22, h, 4);
    std::fclose(file);
    // Signed: a top-down bitmap stores a negative height.
    const int width = int(qint32(littleEndian32(w)));
    const int height = int(qint32(littleEndian32(h)));
    logSize(width, height);
    return QSize(width, height);
}

QSize ImageInfo::pngDimension(const QByteArray& path)
{
    std::FILE* file = std::fopen(path.constData(), "rb");
    if (!file) {
        qCDebug(lcZeltora).noquote() << "打开文件失败";
        return QSize(0, 0);
    }
    unsigned char w[4];
    unsigned char h[4];
    // The values are big-endian at offsets 16 and 20. For example, the bytes 00 00 07 80 give a
    // width of 1920.
    readAt(file, 16, w, 4);
    readAt(file, 20, h, 4);
    std::fclose(file);
    const int width = int(bigEndian32(w));
    const int height = int(bigEndian32(h));
    logSize(width, height);
    return QSize(width, height);
}

QSize ImageInfo::gifDimension(const QByteArray& path)
{
    std::ifstream in(path.constData(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        if (lcZeltora().isDebugEnabled())
            std::cout << "Can not open this file." << std::endl;
        return QSize(0, 0);
    }
    unsigned char b[4] = {0, 0, 0, 0};
    // Offset 6, right after the six-byte signature, holds the width and then the height, each
    // 16-bit little-endian.
    in.seekg(6);
    in.read(reinterpret_cast<char*>(b), 4);
    in.close();
    // Example: the bytes 40 01 F0 00 give 320 × 240.
    const int width = b[0] | b[1] << 8;
    const int height = b[2] | b[3] << 8;
    logSize(width, height);
    return QSize(width, height);
}

QSize ImageInfo::jpegDimension(const QByteArray& path)
{
    std::FILE* file = std::fopen(path.constData(), "rb");
    if (!file) {
        qCDebug(lcZeltora).noquote() << "打开文件失败";
        return QSize(0, 0);
    }
    ByteWindow data(file);
    int width = 0;
    int height = 0;
    unsigned char byte = 0;
    qint64 pos = 2; // after the start-of-image marker
    for (;;) {
        // The next marker: an FF, any fill FFs, then its code.
        while (data.at(pos, &byte) && byte != 0xFF)
            ++pos;
        while (data.at(pos, &byte) && byte == 0xFF)
            ++pos;
        unsigned char marker = 0;
        // Running off the end ends the walk with whatever size was found, or 0 × 0 if none was.
        if (!data.at(pos, &marker))
            break;
        const qint64 markerPos = pos++;
        // These codes have no length field, so the next search starts at the byte after the code.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        unsigned char hi = 0;
        unsigned char lo = 0;
        if (!data.at(pos, &hi) || !data.at(pos + 1, &lo))
            break;
        // The length counts its own two bytes. Because pos points at them, pos + length lands on
        // the next marker.
        const int length = hi << 8 | lo;
        // In a 0xC0 segment, the height and then the width are 16-bit big-endian values at
        // markerPos + 4, which skips the code, the two length bytes and one more byte.
        if (marker == 0xC0) {
            unsigned char f[4];
            bool complete = true;
            for (int i = 0; i < 4 && complete; ++i)
                complete = data.at(markerPos + 4 + i, &f[i]);
            // A segment cut short ends the walk, keeping 0 × 0 or a size found earlier.
            if (!complete)
                break;
            height = f[0] << 8 | f[1];
            // A later 0xC0 segment overwrites an earlier one. For example, the bytes 04 38 07 80
            // give 1920 × 1080.
            width = f[2] << 8 | f[3];
        } else if (marker == 0xE0) {
            qCDebug(lcZeltora).noquote() << "APP0段";
        }
        if (marker == 0xDA)
            break; // start of scan: no header follows
        // A length of 0 or 1 lands at or just past the length bytes, and the search for the next
        // FF carries the walk on from there.
        pos += length;
    }
    std::fclose(file);
    logSize(width, height);
    return QSize(width, height);
}

#include "moc_ImageInfo.cpp"
