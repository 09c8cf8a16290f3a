#pragma once

#include <QPointF>
#include <QString>

#include <memory>

class QSettings;

// The rulers' settings files: every one is opened here, and every value is
// read through a check, so a hand-edited or damaged file gives defaults or
// skipped records, never a value the rulers cannot use.
namespace RulerSettings {

std::unique_ptr<QSettings> open(const QString& path);
// Syncs; a failed write (read-only or full disk) is logged, not shown: the
// rulers write at every drag step and keep working in memory.
bool sync(QSettings& settings);

// Each reader gives fallback for a missing key and false for a key whose
// value is not of its kind (the record it belongs to is then not trusted).
bool readInt(const QSettings& settings, const QString& key, int fallback, int& out);
bool readFloat(const QSettings& settings, const QString& key, float fallback, float& out);
bool readPoint(const QSettings& settings, const QString& key, const QPointF& fallback, QPointF& out);
bool readBool(const QSettings& settings, const QString& key, bool fallback, bool& out);

} // namespace RulerSettings
