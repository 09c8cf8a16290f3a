#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Picture files that must not be decoded, for every reader of pictures: a
// `_data()` table calls addRows(), the test calls make() with the row's kind
// and the path its reader looks at.
namespace hostile {

// Columns "kind" (QString) and "why" (QString, what the refusal names).
void addColumns();
void addRows();

// Writes the file of kind at path (its folder is created). False when the
// machine can't make it (a FIFO where mkfifo is refused).
bool make(const QString& kind, const QString& path);

// A JPEG, PNG or BMP ("jpg", "png", "bmp") of the given size whose header
// claims claimed: small files that say they are huge.
QByteArray lyingPicture(const QByteArray& format, QSize claimed);

// How far the process's peak resident memory rises from its construction
// on, in KiB: the peak starts again at the current use.
class PeakGrowth
{
public:
    PeakGrowth();
    // False where the system can't restart the peak.
    bool valid() const { return m_bValid; }
    qint64 kib() const;

private:
    qint64 m_nStart = 0;
    bool m_bValid = false;
};

// How much any reader may add to the peak while refusing a picture: the
// decoders' plug-ins and tables, nowhere near the gigabytes of a decode.
constexpr qint64 kRefusalPeakKiB = 48 * 1024;

} // namespace hostile
