/*
 * Checks that a written zip package reads back whole. checkPackage builds a Reader for one path
 * and runs it: readAll first opens the file with QFile for the system's reason, then walks
 * minizip's central directory entry by entry. Each entry goes to checkEntry to be inflated and,
 * for XML parts, parsed. The sizes of entries under xl/media/ are matched against the expected
 * picture sizes. The first fault recorded wins and stops the walk, and the destructor closes the
 * zip handle on every return path.
 */
#include "PackageCheck.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Bytes inflated per read; each chunk is also what the XML parser is fed at a time.
constexpr unsigned kChunk = 64 * 1024;

// Read through minizip, the zip library libxlsxwriter writes with: it checks
// each entry's size and CRC as it inflates it.
class Reader
{
public:
    Reader(const QString& path, const QVector<qint64>& pictureSizes)
        : m_strPath(path)
        , m_pictureSizes(pictureSizes)
    {
    }
    ~Reader()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    PackageCheck run()
    {
        PackageCheck result;
        result.whole = readAll();
        result.fault = m_fault;
        result.systemReason = m_systemReason;
        return result;
    }

private:
    // Keeps only the first fault, so a later failure cannot replace the cause; always returns
    // false so callers can return it directly.
    bool fail(const QString& fault)
    {
        if (m_fault.isEmpty())
            m_fault = fault;
        return false;
    }

    // A minizip failure: the system's reason where reading the file failed.
    bool failWith(const QString& name, int code, int error)
    {
        // UNZ_ERRNO only says a system call failed; errno, captured by the caller right after that
        // call, gives the text. With errno 0 the code falls through to the line with the name and
        // the numeric code.
        if (code == UNZ_ERRNO && error != 0) {
            m_systemReason = qt_error_string(error);
            return fail(QStringLiteral("%1: %2").arg(name, m_systemReason));
        }
        if (code == UNZ_CRCERROR)
            return fail(QStringLiteral("%1: CRC mismatch").arg(name));
        return fail(QStringLiteral("%1: zip error %2").arg(name).arg(code));
    }

    bool readAll()
    {
        // Opened first for the system's reason, which minizip does not give.
        QFile probe(m_strPath);
        if (!probe.open(QIODevice::ReadOnly)) {
            m_systemReason = probe.errorString();
            return fail(m_systemReason);
        }
        probe.close();
        m_zip = unzOpen64(QFile::encodeName(m_strPath).constData());
        if (!m_zip)
            return fail(QStringLiteral("no zip directory"));
        std::vector<qint64> pictures;
        // Any code other than UNZ_OK or the end of the list means the directory itself cannot be
        // walked.
        for (int code = unzGoToFirstFile(m_zip); code != UNZ_END_OF_LIST_OF_FILE; code = unzGoToNextFile(m_zip)) {
            if (code != UNZ_OK)
                return failWith(QStringLiteral("the zip directory"), code, errno);
            unz_file_info64 info{};
            char rawName[512] = {};
            // One byte short of the buffer, so the zeroed last byte always ends the name.
            code = unzGetCurrentFileInfo64(m_zip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0);
            if (code != UNZ_OK)
                return failWith(QStringLiteral("the zip directory"), code, errno);
            const QByteArray name(rawName);
            if (!checkEntry(name, qint64(info.uncompressed_size)))
                return false;
            if (name.startsWith("xl/media/")) {
                const qint64 size = qint64(info.uncompressed_size);
                // Sizes are compared as values: each media entry needs some expected size, then
                // each expected size needs some media entry, without counting repeats.
                if (!m_pictureSizes.contains(size))
                    return fail(QStringLiteral("%1: %2 bytes, not the picture put in")
                                    .arg(QString::fromUtf8(name))
                                    .arg(size));
                pictures.push_back(size);
            }
        }
        for (qint64 size : m_pictureSizes) {
            if (std::find(pictures.begin(), pictures.end(), size) == pictures.end())
                return fail(QStringLiteral("a picture of %1 bytes is missing").arg(size));
        }
        return true;
    }

    // Inflates the current entry chunk by chunk; an XML part must also parse
    // to its end.
    bool checkEntry(const QByteArray& rawName, qint64 size)
    {
        const QString name = QString::fromUtf8(rawName);
        int code = unzOpenCurrentFile(m_zip);
        if (code != UNZ_OK)
            return failWith(name, code, errno);
        const bool xml = rawName.endsWith(".xml") || rawName.endsWith(".rels");
        QXmlStreamReader parser;
        QString xmlFault;
        QByteArray chunk(int(kChunk), Qt::Uninitialized);
        qint64 produced = 0;
        int read = 0;
        // Reading goes on after an XML fault so every byte is still inflated and the CRC still
        // checked at close.
        while ((read = unzReadCurrentFile(m_zip, chunk.data(), kChunk)) > 0) {
            produced += read;
            if (!xml || !xmlFault.isEmpty())
                continue;
            // Only the bytes just read; the rest of the buffer may hold earlier data.
            parser.addData(chunk.left(read));
            while (!parser.atEnd())
                parser.readNext();
            // A premature end only means the chunk ended mid-document; any other error is final
            // and kept.
            if (parser.hasError() && parser.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                xmlFault = parser.errorString();
        }
        // Saved before closing, which may change errno.
        const int readError = errno;
        // Closing checks the CRC of an entry read to its end.
        code = unzCloseCurrentFile(m_zip);
        // A negative read is a minizip error code and is reported ahead of the close result.
        if (read < 0)
            return failWith(name, read, readError);
        if (code != UNZ_OK)
            return failWith(name, code, errno);
        // e.g. an entry recorded as 1000 bytes that inflates to 900 fails here.
        if (produced != size)
            return fail(QStringLiteral("%1: %2 bytes instead of %3").arg(name).arg(produced).arg(size));
        if (xml) {
            // After the last chunk the parser must stand on EndDocument; a document cut short
            // leaves only the premature-end error, which is reported here.
            if (xmlFault.isEmpty() && parser.tokenType() != QXmlStreamReader::EndDocument)
                xmlFault = parser.hasError() ? parser.errorString() : QStringLiteral("no end of the document");
            if (!xmlFault.isEmpty())
                return fail(QStringLiteral("%1: %2 (line %3)").arg(name, xmlFault).arg(parser.lineNumber()));
        }
        return true;
    }

    QString m_strPath;
    QVector<qint64> m_pictureSizes;
    unzFile m_zip = nullptr;
    QString m_fault;
    QString m_systemReason;
};

} // namespace

PackageCheck checkPackage(const QString& path, const QVector<qint64>& pictureSizes)
{
    // The Reader is a temporary, so its zip handle is closed as soon as the check returns.
    return Reader(path, pictureSizes).run();
}
