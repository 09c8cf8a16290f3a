#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

class QIODevice;
class QSplitter;

// Every settings (INI) file of the program is opened through SettingsFile:
//
//     SettingsFile settings(QStringLiteral("./OtherSet.ini"));
//     const int language = settings.value(QStringLiteral("language"), 0).toInt();
//     settings.setValue(QStringLiteral("language"), 1);
//
// It reads and writes the same text as QSettings::IniFormat, but a value that
// cannot be read safely (a serialised "@Variant(...)" of an unknown type or
// claiming more items than the file holds, a broken line) counts as missing:
// value() gives the default, the file and key are logged once, and the line is
// written back unchanged whenever the file is saved. Every good key still loads.
// Values stay outside input: range-check what you read.
//
// A name that leads to something other than a regular file (a FIFO, a device,
// a folder) or to a file larger than 16 MB is neither read nor written: reading
// a FIFO would wait for a writer for ever, a huge file would be read whole. The
// settings then live in memory only; it is logged once per file.
class SettingsFile : public QSettings
{
public:
    explicit SettingsFile(const QString& fileName, QObject* parent = nullptr);

    // The format behind SettingsFile, for code that must build a QSettings itself.
    static QSettings::Format format();

    // Why the last sync() left the file unwritten, in the system's words where
    // it can tell (a read-only file or disk, a missing folder, a full disk);
    // empty when status() is NoError.
    QString writeError() const;

private:
    QString m_strFileName;
};

// Restores a splitter state read from a settings file only when it is well
// formed (sizes bounded, counts within the bytes); returns false and leaves the
// splitter alone otherwise. Never hand stored bytes to QSplitter::restoreState directly.
bool restoreSplitterState(QSplitter* splitter, const QByteArray& state);

namespace settingsfile {
// The reader and writer behind format(); public for their tests.
bool readIni(QIODevice& device, QSettings::SettingsMap& map);
bool writeIni(QIODevice& device, const QSettings::SettingsMap& map);
} // namespace settingsfile
