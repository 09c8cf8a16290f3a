#include "PackageCheck.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr qint64 kCentralEntrySize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kChunk = 64 * 1024;
constexpr quint32 kEndRecordSignature = 0x06054b50u;
constexpr quint32 kCentralEntrySignature = 0x02014b50u;
constexpr quint32 kLocalHeaderSignature = 0x04034b50u;
// Fields at these values stand for the 64-bit records, which libxlsxwriter
// writes only for workbooks past 4 GB: none are written here.
constexpr quint16 kZip64Count = 0xFFFF;
constexpr quint32 kZip64Size = 0xFFFFFFFFu;

quint16 u16At(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 u32At(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

struct Entry
{
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 localHeader = 0;
};

class Reader
{
public:
    Reader(const QString& path, const QVector<qint64>& pictureSizes)
        : m_file(path)
        , m_pictureSizes(pictureSizes)
    {
    }

    PackageCheck run()
    {
        PackageCheck result;
        result.whole = readAll();
        result.fault = m_fault;
        result.systemReason = m_systemReason;
        return result;
    }

private:
    bool fail(const QString& fault)
    {
        if (m_fault.isEmpty())
            m_fault = fault;
        return false;
    }

    // Exactly size bytes at at; a short read is the system's failure or a file that ends early.
    bool readAt(qint64 at, qint64 size, QByteArray& out)
    {
        out.resize(int(size));
        if (m_file.seek(at) && m_file.read(out.data(), size) == size)
            return true;
        if (m_file.error() != QFileDevice::NoError) {
            m_systemReason = m_file.errorString();
            return fail(m_systemReason);
        }
        return fail(QStringLiteral("the file ends early"));
    }

    bool readAll()
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_systemReason = m_file.errorString();
            return fail(m_systemReason);
        }
        std::vector<Entry> entries;
        if (!readDirectory(entries))
            return false;
        std::vector<qint64> pictures;
        for (const Entry& entry : entries) {
            if (!checkEntry(entry))
                return false;
            if (entry.name.startsWith("xl/media/")) {
                if (!m_pictureSizes.contains(entry.size))
                    return fail(QStringLiteral("%1: %2 bytes, not the picture put in")
                                    .arg(QString::fromUtf8(entry.name))
                                    .arg(entry.size));
                pictures.push_back(entry.size);
            }
        }
        for (qint64 size : m_pictureSizes) {
            if (std::find(pictures.begin(), pictures.end(), size) == pictures.end())
                return fail(QStringLiteral("a picture of %1 bytes is missing").arg(size));
        }
        return true;
    }

    bool readDirectory(std::vector<Entry>& entries)
    {
        const qint64 fileSize = m_file.size();
        if (fileSize < kEndRecordSize)
            return fail(QStringLiteral("no end of the central directory"));
        // The end record closes the file, after a comment of up to 64 KB.
        const qint64 tailStart = std::max<qint64>(0, fileSize - kEndRecordSize - kMaxCommentSize);
        QByteArray tail;
        if (!readAt(tailStart, fileSize - tailStart, tail))
            return false;
        qint64 end = -1;
        for (qint64 at = tail.size() - kEndRecordSize; at >= 0; --at) {
            const char* p = tail.constData() + at;
            if (u32At(p) == kEndRecordSignature && at + kEndRecordSize + u16At(p + 20) == tail.size()) {
                end = at;
                break;
            }
        }
        if (end < 0)
            return fail(QStringLiteral("no end of the central directory"));
        const char* record = tail.constData() + end;
        const quint16 count = u16At(record + 10);
        const quint32 directorySize = u32At(record + 12);
        const quint32 directoryStart = u32At(record + 16);
        if (count == kZip64Count || directorySize == kZip64Size || directoryStart == kZip64Size)
            return fail(QStringLiteral("64-bit zip records"));
        if (u16At(record + 4) != 0 || u16At(record + 6) != 0 || u16At(record + 8) != count)
            return fail(QStringLiteral("a zip of several volumes"));
        m_directoryStart = directoryStart;
        if (qint64(directoryStart) + directorySize > tailStart + end)
            return fail(QStringLiteral("central directory beyond its end record"));

        QByteArray directory;
        if (!readAt(directoryStart, directorySize, directory))
            return false;
        qint64 at = 0;
        for (int i = 0; i < count; ++i) {
            const char* p = directory.constData() + at;
            if (at + kCentralEntrySize > directory.size() || u32At(p) != kCentralEntrySignature)
                return fail(QStringLiteral("central directory entry %1 broken").arg(i));
            const qint64 nameSize = u16At(p + 28);
            const qint64 next = at + kCentralEntrySize + nameSize + u16At(p + 30) + u16At(p + 32);
            if (next > directory.size())
                return fail(QStringLiteral("central directory entry %1 broken").arg(i));
            Entry entry;
            entry.name = directory.mid(int(at + kCentralEntrySize), int(nameSize));
            entry.flags = u16At(p + 8);
            entry.method = u16At(p + 10);
            entry.crc = u32At(p + 16);
            const quint32 packedSize = u32At(p + 20);
            const quint32 size = u32At(p + 24);
            const quint32 localHeader = u32At(p + 42);
            if (packedSize == kZip64Size || size == kZip64Size || localHeader == kZip64Size)
                return fail(QStringLiteral("64-bit zip records"));
            entry.packedSize = packedSize;
            entry.size = size;
            entry.localHeader = localHeader;
            entries.push_back(entry);
            at = next;
        }
        if (at != directory.size())
            return fail(QStringLiteral("central directory longer than its entries"));
        return true;
    }

    bool checkEntry(const Entry& entry)
    {
        const QString name = QString::fromUtf8(entry.name);
        if (entry.flags & 1)
            return fail(QStringLiteral("%1: encrypted").arg(name));
        if (entry.method != 0 && entry.method != Z_DEFLATED)
            return fail(QStringLiteral("%1: compression method %2").arg(name).arg(entry.method));
        if (entry.method == 0 && entry.packedSize != entry.size)
            return fail(QStringLiteral("%1: stored with two sizes").arg(name));
        QByteArray header;
        if (entry.localHeader + kLocalHeaderSize > m_directoryStart
            || !readAt(entry.localHeader, kLocalHeaderSize, header))
            return fail(QStringLiteral("%1: local header missing").arg(name));
        if (u32At(header.constData()) != kLocalHeaderSignature)
            return fail(QStringLiteral("%1: local header broken").arg(name));
        const qint64 dataStart = entry.localHeader + kLocalHeaderSize + u16At(header.constData() + 26)
                                 + u16At(header.constData() + 28);
        if (dataStart + entry.packedSize > m_directoryStart)
            return fail(QStringLiteral("%1: data beyond the central directory").arg(name));

        const bool xml = entry.name.endsWith(".xml") || entry.name.endsWith(".rels");
        QXmlStreamReader parser;
        QString xmlFault;
        std::function<void(const char*, qint64)> consume;
        if (xml) {
            consume = [&parser, &xmlFault](const char* data, qint64 size) {
                if (!xmlFault.isEmpty())
                    return;
                parser.addData(QByteArray(data, int(size)));
                while (!parser.atEnd())
                    parser.readNext();
                if (parser.hasError() && parser.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    xmlFault = parser.errorString();
            };
        }
        if (!unpack(entry, dataStart, consume))
            return false;
        if (xml) {
            if (xmlFault.isEmpty() && parser.tokenType() != QXmlStreamReader::EndDocument)
                xmlFault = parser.hasError() ? parser.errorString() : QStringLiteral("no end of the document");
            if (!xmlFault.isEmpty())
                return fail(QStringLiteral("%1: %2 (line %3)").arg(name, xmlFault).arg(parser.lineNumber()));
        }
        return true;
    }

    // Inflates (or copies) the entry chunk by chunk into consume, checking its size and CRC.
    bool unpack(const Entry& entry, qint64 dataStart, const std::function<void(const char*, qint64)>& consume)
    {
        const QString name = QString::fromUtf8(entry.name);
        z_stream stream{};
        if (entry.method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return fail(QStringLiteral("%1: %2").arg(name, QStringLiteral("Out of memory")));
        struct End
        {
            z_stream* s;
            bool inflating;
            ~End()
            {
                if (inflating)
                    inflateEnd(s);
            }
        } end{&stream, entry.method == Z_DEFLATED};

        QByteArray in;
        QByteArray out(int(kChunk), Qt::Uninitialized);
        qint64 left = entry.packedSize;
        qint64 produced = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        auto take = [&](const char* data, qint64 size) {
            produced += size;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(size));
            if (consume)
                consume(data, size);
        };
        qint64 at = dataStart;
        if (entry.method == 0) {
            while (left > 0) {
                const qint64 n = std::min(left, kChunk);
                if (!readAt(at, n, in))
                    return false;
                take(in.constData(), n);
                at += n;
                left -= n;
            }
        } else {
            for (;;) {
                if (stream.avail_in == 0 && left > 0) {
                    const qint64 n = std::min(left, kChunk);
                    if (!readAt(at, n, in))
                        return false;
                    stream.next_in = reinterpret_cast<Bytef*>(in.data());
                    stream.avail_in = uInt(n);
                    at += n;
                    left -= n;
                }
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(kChunk);
                const int status = inflate(&stream, Z_NO_FLUSH);
                take(out.constData(), kChunk - stream.avail_out);
                if (status == Z_STREAM_END)
                    break;
                if (status == Z_BUF_ERROR && left == 0 && stream.avail_in == 0)
                    return fail(QStringLiteral("%1: compressed data cut short").arg(name));
                if (status != Z_OK && status != Z_BUF_ERROR)
                    return fail(QStringLiteral("%1: %2").arg(
                        name, stream.msg ? QString::fromLatin1(stream.msg) : QStringLiteral("inflate failed")));
                if (produced > entry.size)
                    break;
            }
            if (left != 0 || stream.avail_in != 0)
                return fail(QStringLiteral("%1: compressed data of another length").arg(name));
        }
        if (produced != entry.size)
            return fail(QStringLiteral("%1: %2 bytes instead of %3").arg(name).arg(produced).arg(entry.size));
        if (crc != entry.crc)
            return fail(QStringLiteral("%1: CRC mismatch").arg(name));
        return true;
    }

    QFile m_file;
    QVector<qint64> m_pictureSizes;
    qint64 m_directoryStart = 0;
    QString m_fault;
    QString m_systemReason;
};

} // namespace

PackageCheck checkPackage(const QString& path, const QVector<qint64>& pictureSizes)
{
    return Reader(path, pictureSizes).run();
}
