/*
 * Reads and writes settings files as a QSettings format registered under "ini". readIni splits the
 * bytes into logical lines with readLine, unescapes keys and values, and turns "@Type(...)" forms
 * into values; streamed values are first walked by checkVariant before QDataStream decodes them.
 * Lines that cannot be read are stored per file name in a shared table under one mutex. writeIni
 * puts them back after the sorted sections unless their key has been set since, and records why a
 * write failed. SettingsFile refuses folders and oversized files and explains access errors, and
 * restoreSplitterState checks splitter state bytes before restoring them.
 */
#include "SettingsFile.h"

#include "ImageFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QSplitter>
#include <QTextCodec>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <mutex>

// The INI text read and written here is the one QSettings::IniFormat uses
// (sections, %-escaped keys, quoted and backslash-escaped values, comma lists,
// "@Type(...)" values), so files move freely between the two. What differs is
// only that nothing is decoded before it is known to fit in the file.

namespace {

// A line of the file that could not be read: kept as it stands, written back.
struct KeptLine
{
    // writeIni compares these bytes as they stand to decide when a kept line needs a new header
    // line above it.
    QByteArray section; // the section's header line as it stands, empty before the first
    // Includes the section prefix ("Window/size"), so writeIni's map.contains check matches the
    // key QSettings uses.
    QString key;        // the full key, empty when the line has none
    // The logical line from readLine, without its line end.
    QByteArray line;
};

// Guards all four tables below; every access in this file takes it.
std::mutex g_keptMutex;
// Replaced whole by each readIni of a named file and removed when that file has no kept lines.
// Devices without a file name never touch it.
QHash<QString, QVector<KeptLine>> g_keptLines; // by file name
// usableFileName also uses it, with an absolute path alone as the id.
QSet<QString> g_logged;                         // "file\nkey" already logged
// Why the last write of a file stopped, by absolute file name: QSettings keeps
// only "access error", and once its temporary file is dropped the disk no
// longer shows why (a full disk has room again).
QHash<QString, QString> g_writeFailures;

// True the first time id is reported in this run.
bool firstReport(const QString& id)
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_logged.contains(id))
        return false;
    g_logged.insert(id);
    return true;
}

void logOnce(const QString& file, const QString& key, const char* why)
{
    // The newline joins file and key, so the same key in two files is logged once for each. Lines
    // without '=' share the empty key, so they are logged once per file.
    if (!firstReport(file + QLatin1Char('\n') + key))
        return;
    qWarning().noquote() << "[Settings]" << file << "key" << (key.isEmpty() ? QStringLiteral("(none)") : key) << why
                         << "- treated as missing and kept as it is";
}

QString deviceFileName(const QIODevice& device)
{
    // Empty for a device that is not a file (a QBuffer, say): readIni then keeps no lines and
    // writeIni finds none.
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        return file->fileName();
    return QString();
}

// ---- lines -----------------------------------------------------------------

enum : char { Space = 0x1, Special = 0x2 };

// Space marks what is skipped before a line starts; Special marks what readLine must stop at. Line
// ends are both.
char traits(char c)
{
    switch (c) {
    case '\t':
    case ' ':
        return Space;
    case '\n':
    case '\r':
        return Space | Special;
    case '"':
    case ';':
    case '=':
    case '\\':
        return Special;
    default:
        return 0;
    }
}

// Finds the next logical line from dataPos: quotes may span line ends, a
// backslash escapes the next character, ';' starts a comment. Returns false at
// the end of the data.
bool readLine(const QByteArray& data, int& dataPos, int& lineStart, int& lineLen, int& equalsPos)
{
    const int dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;

    lineStart = dataPos;
    // Leading blanks and empty lines are skipped before the line starts.
    while (lineStart < dataLen && (traits(data.at(lineStart)) & Space))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        char ch = data.at(i);
        // Fast scan over ordinary characters up to the next Special one or the end of the data.
        while (!(traits(ch) & Special)) {
            if (++i == dataLen)
                goto done;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            // Only the first '=' outside quotes splits key from value, so "a=b=c" gives the key
            // "a" and the value "b=c".
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            // A line end right at the start moves the start past it, so runs of line ends never
            // yield an empty line.
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // Outside quotes a line end closes the line; stepping back leaves it out of
                // lineLen, and the next call skips it as a Space. Inside quotes it stays part of
                // the value.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The escaped character is consumed, together with a CR LF or LF CR pair, so an
            // escaped line end continues the logical line.
            if (i < dataLen) {
                const char c1 = data.at(i++);
                if (i < dataLen) {
                    const char c2 = data.at(i);
                    if ((c1 == '\n' && c2 == '\r') || (c1 == '\r' && c2 == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            // An unclosed quote runs the line on to the end of the data.
            inQuotes = !inQuotes;
        } else { // ';'
            // A ';' first on the line makes it a comment: the rest of the line and the blanks
            // after it are skipped, and scanning restarts at the next line.
            if (i == lineStart + 1) {
                while (i < dataLen && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < dataLen && (traits(data.at(i)) & Space))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // A later ';' outside quotes ends the line before it. The next call starts at that
                // ';' and skips it as a comment line.
                --i;
                goto done;
            }
        }
    }
done:
    dataPos = i;
    lineLen = i - lineStart;
    // Also false when only blanks or comments were left.
    return lineLen > 0;
}

// "%XX", "%UXXXX" and "\" (for "/") in keys and section names.
void unescapeKey(const QByteArray& key, int from, int to, QString& result)
{
    // Appends to result, which readIni has already filled with the section prefix.
    int i = from;
    while (i < to) {
        int ch = uchar(key.at(i));
        // A backslash stands for '/', as escapeKey writes it.
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' in the last position is kept as it is.
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int numDigits = 2;
        int firstDigitPos = i + 1;
        // Safe to read: i is below to - 1 here.
        if (key.at(i + 1) == 'U') {
            ++firstDigitPos;
            numDigits = 4;
        }
        // When too few digits follow, the '%' is kept and the digits are then read as plain
        // characters.
        if (firstDigitPos + numDigits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        // Parsed in base 16, so "a%20b" gives "a b"; two digits give at most 0xFF and four at most
        // 0xFFFF.
        ch = key.mid(firstDigitPos, numDigits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ch);
        i = firstDigitPos + numDigits;
    }
}

void chopTrailingSpaces(QString& str, int limit)
{
    int n = str.size() - 1;
    // Stops at limit, so characters that came from escapes or quotes keep their trailing blanks.
    while (n >= limit && (str.at(n) == QLatin1Char(' ') || str.at(n) == QLatin1Char('\t')))
        str.truncate(n--);
}

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Unquotes and unescapes a value; returns true when it is a comma list
// (then in list, else in str).
bool unescapeValue(const QByteArray& s, int from, int to, QString& str, QStringList& list, QTextCodec* codec)
{
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;

    auto skipSpaces = [&] {
        while (i < to && (s.at(i) == ' ' || s.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    // Chopping never reaches below this index, which starts at str's current length (empty when
    // readIni calls).
    int chopLimit = str.size();
    bool endsInEscape = false; // a lone backslash or "\x" at the end keeps the spaces before it
    while (i < to) {
        const char c = s.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to) {
                endsInEscape = true;
                break;
            }
            const char e = s.at(i++);
            // The simple escapes and the characters they stand for.
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool simple = false;
            for (const auto& code : codes) {
                if (e == code[0]) {
                    str += QLatin1Char(code[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                // An escaped character protects itself and everything before it from the
                // trailing-space chop.
                chopLimit = str.size();
                continue;
            }
            if (e == 'x') {
                if (i >= to) {
                    endsInEscape = true;
                    break;
                }
                // "\x" takes every hex digit that follows and keeps the low 16 bits; followed by
                // no hex digit it adds nothing.
                if (hexValue(s.at(i)) >= 0) {
                    quint32 v = 0;
                    while (i < to && hexValue(s.at(i)) >= 0)
                        v = (v << 4) + quint32(hexValue(s.at(i++)));
                    str += QChar(ushort(v & 0xffff));
                }
            } else if (e >= '0' && e <= '7') {
                // Octal likewise, so "\101" gives 'A'.
                quint32 v = quint32(e - '0');
                while (i < to && s.at(i) >= '0' && s.at(i) <= '7')
                    v = (v << 3) + quint32(s.at(i++) - '0');
                str += QChar(ushort(v & 0xffff));
            } else if (e == '\n' || e == '\r') {
                if (i < to) {
                    const char e2 = s.at(i);
                    if ((e2 == '\n' || e2 == '\r') && e2 != e)
                        ++i;
                }
            }
            chopLimit = str.size();
            continue;
        }
        if (c == '"') {
            // Quotes are removed. After a closing one the blanks are skipped, and quoted keeps the
            // current item's trailing blanks from being chopped.
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = str.size();
            }
            continue;
        }
        // A comma outside quotes ends an item, so "a, b" becomes the list ["a", "b"].
        if (c == ',' && !inQuotes) {
            // Trailing blanks of an unquoted item are chopped before it is added.
            if (!quoted)
                chopTrailingSpaces(str, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(str);
            str.clear();
            quoted = false;
            ++i;
            skipSpaces();
            // Zero because str has just been cleared for the next item.
            chopLimit = 0;
            continue;
        }
        // A plain run up to the next backslash, quote or comma is decoded in one piece. It is read
        // as UTF-8 when readIni found the UTF-8 marker, otherwise as Latin-1.
        int j = i + 1;
        while (j < to && s.at(j) != '\\' && s.at(j) != '"' && s.at(j) != ',')
            ++j;
        if (codec)
            str += codec->toUnicode(s.constData() + i, j - i);
        else
            str += QString::fromLatin1(s.constData() + i, j - i);
        i = j;
    }
    // Skipped after a quote in the current item or a trailing lone escape.
    if (!endsInEscape && !quoted)
        chopTrailingSpaces(str, chopLimit);
    // The last item is always added, so "a," gives ["a", ""].
    if (isList)
        list.append(str);
    return isList;
}

// ---- serialised values -----------------------------------------------------

constexpr int kMaxDepth = 16;

bool readU32(const QByteArray& a, int& pos, quint32& out)
{
    if (a.size() - pos < 4)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(a.constData() + pos);
    // Big-endian, the order QDataStream uses by default. On failure pos is left where it was.
    out = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    pos += 4;
    return true;
}

// A QString or QByteArray in the stream: its byte count fits in what is left.
bool skipBytes(const QByteArray& a, int& pos, bool utf16)
{
    quint32 len = 0;
    if (!readU32(a, pos, len))
        return false;
    // The length QDataStream writes for a null string or array; no bytes follow it.
    if (len == 0xffffffffu)
        return true;
    // QString lengths count UTF-16 bytes and must be even. A length beyond the remaining bytes is
    // refused before anything is skipped.
    if ((utf16 && (len & 1)) || len > quint32(a.size() - pos))
        return false;
    pos += int(len);
    return true;
}

bool isPlainType(int type)
{
    // The types checkVariant hands straight to QDataStream; any other type must be a container
    // walked here, or it is refused.
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QColor:
    case QMetaType::QFont:
        return true;
    default:
        return false;
    }
}

// Walks one streamed QVariant at pos without allocating by its counts: known
// plain types are decoded by Qt (their sizes are fixed or read in chunks);
// lists and maps are checked item by item against the bytes left; any other
// type (pictures, user types, ...) is refused.
bool checkVariant(QDataStream& stream, const QByteArray& a, int& pos, int depth)
{
    if (depth > kMaxDepth)
        return false;
    // Kept so the plain case can rewind the stream to this variant's first byte.
    const int start = pos;
    quint32 type = 0;
    if (!readU32(a, pos, type))
        return false;
    const int version = stream.version();
    // Type numbers of older stream versions are remapped to the current numbering before
    // isPlainType and the switch see them.
    if (version < QDataStream::Qt_5_0) {
        if (type == 127 || type == 75)
            return false; // a user type, QSizePolicy
        if (type >= 128)
            type -= 97;
        else if (type > 75 && type <= 86)
            type -= 1;
    }
    // Keeps the int casts below non-negative.
    if (type > 0x7fffffffu)
        return false;
    if (isPlainType(int(type))) {
        // stream reads the same bytes as a, so seeking to start makes Qt decode exactly this
        // variant; pos then follows the device.
        stream.device()->seek(start);
        QVariant v;
        stream >> v;
        if (stream.status() != QDataStream::Ok)
            return false;
        pos = int(stream.device()->pos());
        return true;
    }
    // Containers: streams from Qt 4.2 on carry a one-byte null flag after the type.
    if (version >= QDataStream::Qt_4_2)
        ++pos; // the null flag
    quint32 n = 0;
    if (!readU32(a, pos, n))
        return false;
    switch (type) {
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
        // Each string needs at least its 4-byte length, so with 12 bytes left at most 3 can be
        // real. A larger count is refused before the loop.
        if (n > quint32(a.size() - pos) / 4)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            if (!skipBytes(a, pos, type == QMetaType::QStringList))
                return false;
        }
        return true;
    case QMetaType::QVariantList:
        if (n > quint32(a.size() - pos) / 4)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            if (!checkVariant(stream, a, pos, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        // A map entry needs at least 8 bytes: its key's length and its value's type.
        if (n > quint32(a.size() - pos) / 8)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            // The key is a QString (UTF-16), and the value is a nested variant one level deeper.
            if (!skipBytes(a, pos, true) || !checkVariant(stream, a, pos, depth + 1))
                return false;
        }
        return true;
    default:
        return false;
    }
}

bool decodeStreamed(const QString& text, int offset, QDataStream::Version version, QVariant& out)
{
    // The text after the prefix, up to and including the closing ')'. Latin-1 gives back the bytes
    // because toText wrote each byte as one Latin-1 character.
    const QByteArray a = text.midRef(offset).toLatin1();
    QDataStream stream(a);
    stream.setVersion(version);
    int pos = 0;
    // Nothing is decoded until the walk has accepted the whole variant.
    if (!checkVariant(stream, a, pos, 0))
        return false;
    // The walk leaves the device at some later position, so it is rewound and the status cleared
    // before the real read.
    stream.device()->seek(0);
    stream.resetStatus();
    QVariant v;
    // The trailing ')' stays unread.
    stream >> v;
    if (stream.status() != QDataStream::Ok)
        return false;
    out = v;
    return true;
}

QStringList splitArgs(const QString& s, int idx)
{
    // idx is the position of '('. Items are split at single spaces and end at ')'. Two spaces give
    // an empty item, and a missing ')' drops the last item, so the caller's count check fails.
    const int l = s.length();
    QStringList result;
    QString item;
    for (++idx; idx < l; ++idx) {
        const QChar c = s.at(idx);
        if (c == QLatin1Char(')')) {
            result.append(item);
            break;
        }
        if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// The "@Type(...)" forms; false for a value that cannot be read safely.
bool toVariant(const QString& s, QVariant& out)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                // "@ByteArray(" is 11 characters: "@ByteArray(ab)", of size 14, gives midRef(11,
                // 2), which is "ab".
                out = s.midRef(11, s.size() - 12).toLatin1();
                return true;
            }
            if (s.startsWith(QLatin1String("@String("))) {
                out = s.mid(8, s.size() - 9);
                return true;
            }
            // The same stream versions toText writes with.
            if (s.startsWith(QLatin1String("@Variant(")))
                return decodeStreamed(s, 9, QDataStream::Qt_4_0, out);
            if (s.startsWith(QLatin1String("@DateTime(")))
                return decodeStreamed(s, 10, QDataStream::Qt_5_6, out);
            if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList args = splitArgs(s, 5);
                // With the wrong number of arguments the text falls through and stays a plain
                // string; only the two streamed forms can return false.
                if (args.size() == 4) {
                    out = QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
                    return true;
                }
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 2) {
                    out = QSize(args[0].toInt(), args[1].toInt());
                    return true;
                }
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList args = splitArgs(s, 6);
                if (args.size() == 2) {
                    out = QPoint(args[0].toInt(), args[1].toInt());
                    return true;
                }
            } else if (s == QLatin1String("@Invalid()")) {
                out = QVariant();
                return true;
            }
        }
        // A leading "@@" is the escape for a string that begins with '@': one '@' is dropped.
        if (s.startsWith(QLatin1String("@@"))) {
            out = s.mid(1);
            return true;
        }
    }
    out = s;
    return true;
}

bool listToVariant(const QStringList& l, QVariant& out)
{
    // With no item starting with a single '@', the result stays a string list, with "@@" items
    // unescaped.
    QStringList strings = l;
    for (int i = 0; i < strings.size(); ++i) {
        const QString& s = strings.at(i);
        if (!s.startsWith(QLatin1Char('@')))
            continue;
        if (s.size() >= 2 && s.at(1) == QLatin1Char('@')) {
            strings[i].remove(0, 1);
            continue;
        }
        // As soon as one item has a single '@', every item of the original list is converted with
        // toVariant into a variant list. One unreadable item fails the whole value.
        QVariantList variants;
        for (const QString& item : l) {
            QVariant v;
            if (!toVariant(item, v))
                return false;
            variants.append(v);
        }
        out = variants;
        return true;
    }
    out = strings;
    return true;
}

// ---- writing ---------------------------------------------------------------

const char kHex[] = "0123456789ABCDEF";

void escapeKey(const QString& key, QByteArray& result)
{
    for (const QChar qc : key) {
        const uint ch = qc.unicode();
        // '/' inside a key is written as '\', which unescapeKey turns back into '/'.
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += kHex[ch / 16];
            result += kHex[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += kHex[(ch >> shift) & 0xf];
        }
    }
}

void escapeString(const QString& str, QByteArray& result)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Quotes, when needed, wrap only this value, because callers append it to text already in
    // result.
    const int startPos = result.size();
    for (const QChar qc : str) {
        const uint ch = qc.unicode();
        // Unquoted, these would start a comment or split a list.
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // After a "\x" or "\0" escape, unescapeValue would read a following digit as part of that
        // escape, so the digit is written as "\x" too. The flag stays set, so a whole run of
        // digits is escaped.
        if (escapeNextIfDigit
            && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            // Control and non-ASCII characters are written as "\x" with lower-case hex digits, so
            // é becomes "\xe9".
            if (ch <= 0x1F || ch >= 0x7F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                result += char(ch);
            }
        }
    }
    // A value that begins or ends with a space is quoted, so the reader's chopping keeps the
    // space.
    if (needsQuotes
        || (startPos < result.size() && (result.at(startPos) == ' ' || result.at(result.size() - 1) == ' '))) {
        result.insert(startPos, '"');
        result += '"';
    }
}

QString toText(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        // Each byte becomes one Latin-1 character; toVariant's toLatin1 reverses this.
        return QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
    }
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString result = v.toString();
        // Wrapped in "@String(...)", which toVariant unwraps.
        if (result.contains(QChar::Null))
            result = QLatin1String("@String(") + result + QLatin1Char(')');
        else if (result.startsWith(QLatin1Char('@')))
            result.prepend(QLatin1Char('@'));
        return result;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        // Plain numbers, read back by splitArgs.
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        // Every other type is streamed: QDateTime with Qt 5.6, the rest with Qt 4.0, the versions
        // decodeStreamed uses.
        const bool dateTime = v.userType() == QMetaType::QDateTime;
        QByteArray a;
        {
            QDataStream s(&a, QIODevice::WriteOnly);
            s.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            s << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(a.constData(), a.size())
             + QLatin1Char(')');
    }
    }
}

QSettings::Format registeredFormat()
{
    // Registered once by the static initialiser, so every SettingsFile shares one format with
    // case-sensitive keys.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), &settingsfile::readIni, &settingsfile::writeIni,
                                  Qt::CaseSensitive);
    return format;
}

} // namespace

namespace settingsfile {

bool readIni(QIODevice& device, QSettings::SettingsMap& map)
{
    // Empty for devices that are not files; their kept lines are then not stored.
    const QString fileName = deviceFileName(device);
    const QByteArray data = device.readAll();
    QVector<KeptLine> kept;

    int dataPos = 0;
    QTextCodec* codec = nullptr;
    // With these leading bytes the plain runs of values are decoded as UTF-8; the marker itself is
    // skipped.
    if (data.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");
        dataPos = 3;
    }

    QString section; // with its trailing '/', empty for [General]
    QByteArray sectionHeader;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    while (readLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        const char first = data.at(lineStart);
        // The name runs to the first ']' on the line, or to the line's end, and is trimmed.
        if (first == '[') {
            sectionHeader = data.mid(lineStart, lineLen);
            const int idx = data.indexOf(']', lineStart);
            QByteArray name = (idx == -1 || idx >= lineStart + lineLen)
                                  ? data.mid(lineStart + 1, lineLen - 1)
                                  : data.mid(lineStart + 1, idx - lineStart - 1);
            name = name.trimmed();
            section.clear();
            // "[General]" in any case is the root section; "[%General]" is a section named
            // "General".
            if (qstricmp(name.constData(), "general") != 0) {
                if (qstricmp(name.constData(), "%general") == 0)
                    section = QString::fromLatin1(name.constData() + 1);
                else
                    unescapeKey(name, 0, name.size(), section);
                section += QLatin1Char('/');
            }
            continue;
        }
        // A line without '=' is kept as it stands and never enters the map. A line that starts
        // with ';' is dropped.
        if (equalsPos == -1) {
            if (first != ';') {
                kept.append({sectionHeader, QString(), data.mid(lineStart, lineLen)});
                logOnce(fileName, QString(), "has a line without '='");
            }
            continue;
        }
        int keyEnd = equalsPos;
        // Blanks before '=' are not part of the key; readLine has already skipped those at the
        // line start.
        while (keyEnd > lineStart && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        // The section prefix comes first, so "size" under "[Window]" becomes "Window/size".
        QString key = section;
        unescapeKey(data, lineStart, keyEnd, key);

        QString str;
        QStringList list;
        QVariant value;
        const bool isList = unescapeValue(data, equalsPos + 1, lineStart + lineLen, str, list, codec);
        // A good value replaces any earlier one of the same key.
        if (isList ? listToVariant(list, value) : toVariant(str, value)) {
            map.insert(key, value);
        } else {
            // A later good line of the same key still wins, as in the file.
            map.remove(key);
            kept.append({sectionHeader, key, data.mid(lineStart, lineLen)});
            logOnce(fileName, key, "has a value that cannot be read");
        }
    }

    // The table entry is replaced as a whole, so lines kept from an earlier read of the file do
    // not linger.
    if (!fileName.isEmpty()) {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        if (kept.isEmpty())
            g_keptLines.remove(fileName);
        else
            g_keptLines.insert(fileName, kept);
    }
    // Unreadable lines are reported above; the file as a whole is usable.
    return true;
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Sections and their keys sorted by name, [General] first.
    QVector<QString> order;
    // Grouped by the text before the first '/'; root keys fall under the empty string.
    QHash<QString, QVector<QSettings::SettingsMap::const_iterator>> sections;
    // SettingsMap is a QMap, so the keys within each section come out sorted.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash == -1 ? QString() : it.key().left(slash);
        if (!sections.contains(section))
            order.append(section);
        sections[section].append(it);
    }
    // The empty root name sorts first.
    std::sort(order.begin(), order.end());

    QByteArray out;
    bool firstSection = true;
    for (const QString& section : order) {
        QByteArray header;
        escapeKey(section, header);
        // A section spelt "general" in any case would be read as the root, so it is written as
        // "[%General]".
        if (header.isEmpty())
            header = "[General]";
        else if (qstricmp(header.constData(), "general") == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        // A blank line between sections.
        if (!firstSection)
            out += '\n';
        firstSection = false;
        out += header + '\n';
        for (const auto& it : sections.value(section)) {
            // The key without its section and that section's slash.
            const QString key = section.isEmpty() ? it.key() : it.key().mid(section.size() + 1);
            escapeKey(key, out);
            out += '=';
            const QVariant& value = it.value();
            // String lists and variant lists become comma lists. A one-item variant list is
            // written as a single value, because a lone item without a comma would read back as a
            // plain value.
            if (value.userType() == QMetaType::QStringList
                || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1)) {
                const QVariantList items = value.toList();
                if (items.isEmpty()) {
                    // An empty list is read back as an invalid value.
                    out += "@Invalid()";
                } else {
                    for (int i = 0; i < items.size(); ++i) {
                        if (i != 0)
                            out += ", ";
                        // The reader's skipSpaces drops the blank after each comma.
                        escapeString(toText(items.at(i)), out);
                    }
                }
            } else {
                escapeString(toText(value), out);
            }
            out += '\n';
        }
    }

    // Lines that could not be read go back as they stood, unless their key was set since.
    QVector<KeptLine> kept;
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        // Copied under the lock and then used without it.
        kept = g_keptLines.value(deviceFileName(device));
    }
    QByteArray lastHeader;
    bool headerWritten = false;
    for (const KeptLine& line : kept) {
        // Skipped when the map holds the key, whether it was set since or was read from another
        // line.
        if (!line.key.isEmpty() && map.contains(line.key))
            continue;
        // A header is written whenever consecutive kept lines change section, so a section may
        // appear twice in the file; readIni merges such sections.
        if (!headerWritten || line.section != lastHeader) {
            if (!out.isEmpty())
                out += '\n';
            // Lines kept from before the first header go under "[General]".
            out += (line.section.isEmpty() ? QByteArray("[General]") : line.section) + '\n';
            lastHeader = line.section;
            headerWritten = true;
        }
        out += line.line + '\n';
    }
    auto* file = qobject_cast<QFileDevice*>(&device);
    // A device that is not a file is written directly and succeeds only if every byte went out; no
    // reason is recorded.
    if (!file)
        return device.write(out) == out.size();
    QString why;
    const bool written = writeWhole(*file, out, &why);
    // The absolute path is the key writeError looks up.
    const QString name = QFileInfo(file->fileName()).absoluteFilePath();
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (written)
        g_writeFailures.remove(name);
    else
        g_writeFailures.insert(name, why);
    return written;
}

} // namespace settingsfile

namespace {

// The largest settings file read. The program's own stay far below (the
// history's hundred entries, a few hundred measurements): a file this large is
// not one of ours, and it would be read whole into memory.
constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;

bool oversized(const QFileInfo& info)
{
    // False for a name that does not exist and for anything but a regular file.
    return info.isFile() && info.size() > kMaxSettingsFileBytes;
}

// The name QSettings may open: none for anything but a regular file (or a file
// yet to be made) of a settings file's size.
QString usableFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing file passes, so QSettings can create it.
    if (!info.exists() || (info.isFile() && !oversized(info)))
        return fileName;
    // Warned once per absolute path; the warnings share g_logged with the line reports.
    if (firstReport(info.absoluteFilePath())) {
        const char* what = info.isDir() ? "is a folder" : info.isFile() ? "is too large" : "is not a regular file";
        qWarning().noquote() << "[Settings]" << fileName << what << "- neither read nor written";
    }
    // An empty name is handed to QSettings instead of the refused one.
    return QString();
}

} // namespace

// m_strFileName keeps the caller's file even when usableFileName refused it, so writeError can
// still explain the refusal.
SettingsFile::SettingsFile(const QString& fileName, QObject* parent)
    : QSettings(usableFileName(fileName), registeredFormat(), parent)
    // The file QSettings writes, fixed now as it does: the reasons are asked
    // of that file even after the working folder changed.
    , m_strFileName(fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath())
{
}

QString SettingsFile::writeError() const
{
    switch (status()) {
    case NoError:
        return QString();
    case FormatError:
        return QStringLiteral("The file is not in the settings format.");
    case AccessError:
        // Only an access error goes on to find a reason.
        break;
    }
    const QFileInfo info(m_strFileName);
    // Folders and files that are not regular come first, then size: the same refusals
    // usableFileName makes.
    if (info.exists() && !info.isFile())
        return info.isDir() ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file");
    if (oversized(info))
        return QStringLiteral("larger than the %1 MB a settings file may have").arg(kMaxSettingsFileBytes >> 20);
    // QSettings keeps only "access error"; ask the system the same question it
    // did, then what stopped the last write.
    QString why = accessFailureReason(m_strFileName);
    if (why.isEmpty()) {
        // Next, the reason writeIni recorded for its last failed write of this file.
        std::lock_guard<std::mutex> lock(g_keptMutex);
        why = g_writeFailures.value(info.absoluteFilePath());
    }
    if (why.isEmpty())
        why = writeFailureReason(m_strFileName);
    return why.isEmpty() ? QStringLiteral("The file cannot be written.") : why;
}

QSettings::Format SettingsFile::format()
{
    return registeredFormat();
}

bool restoreSplitterState(QSplitter* splitter, const QByteArray& state)
{
    // magic 0xff, version, sizes, collapsible, handle width, opaque, orientation[, opaque set]
    int pos = 0;
    quint32 magic = 0;
    quint32 version = 0;
    quint32 n = 0;
    // Refused unless the magic is 0xff, the version is at most 1, and the count is at most 64 and
    // fits the bytes left; 20 bytes left allow at most 5 sizes.
    if (!splitter || !readU32(state, pos, magic) || !readU32(state, pos, version) || magic != 0xff || version > 1
        || !readU32(state, pos, n) || n > 64 || n > quint32(state.size() - pos) / 4)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        quint32 size = 0;
        // It cannot fail here: the count check above left room for every size.
        readU32(state, pos, size);
        // A size that is negative as a signed number, or above 100000, refuses the whole state.
        if (qint32(size) < 0 || size > 100000)
            return false;
    }
    quint32 handle = 0;
    quint32 orientation = 0;
    // Ten bytes: a one-byte flag, the handle width, another one-byte flag, and the orientation.
    if (state.size() - pos < 1 + 4 + 1 + 4)
        return false;
    ++pos;
    readU32(state, pos, handle);
    ++pos;
    readU32(state, pos, orientation);
    // The handle width must lie within -1 to 1000 and the orientation must be Qt::Horizontal or
    // Qt::Vertical. Only then does QSplitter read the bytes itself.
    if (qint32(handle) < -1 || qint32(handle) > 1000 || (orientation != Qt::Horizontal && orientation != Qt::Vertical))
        return false;
    return splitter->restoreState(state);
}
