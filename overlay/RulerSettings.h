#pragma once

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

// The rulers' settings files. Every one is opened here, as a SettingsFile, and
// every value is read through a check, so a hand-edited or damaged file gives defaults or skipped
// records, never a value the rulers cannot use.
//
// Writes leave the GUI thread: the cross lines rewrite their file at every
// drag step, and a sync to a slow or busy disk must not hold the picture.
// Changes are applied on one writer thread in the order given; a failed
// write (read-only or full disk) is logged, not shown, and what changed stays
// in memory.
namespace RulerSettings {

using Change = std::function<void(QSettings&)>;

// For reading: waits until the changes queued before are written.
std::unique_ptr<QSettings> open(const QString& path);
// Queues a change of the file, named relative to the working folder of now.
// A replacing change stands for the whole of what it writes: one still
// waiting for the same file is dropped in its favour.
void write(const QString& path, Change change, bool replacing = false);
// Waits until every queued change is written.
void flushWrites();

// Each reader gives fallback for a missing key and false for a key whose
// value is not of its kind (the record it belongs to is then not trusted).
bool readInt(const QSettings& settings, const QString& key, int fallback, int& out);
bool readFloat(const QSettings& settings, const QString& key, float fallback, float& out);
bool readPoint(const QSettings& settings, const QString& key, const QPointF& fallback, QPointF& out);
bool readBool(const QSettings& settings, const QString& key, bool fallback, bool& out);

} // namespace RulerSettings
