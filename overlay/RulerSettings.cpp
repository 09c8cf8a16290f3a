#include "RulerSettings.h"

#include <QDebug>
#include <QSettings>
#include <QVariant>

#include <cmath>

namespace RulerSettings {

namespace {

// Positions beyond this are no picture's pixels.
constexpr double kMaxCoordinate = 1.0e7;

} // namespace

std::unique_ptr<QSettings> open(const QString& path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool sync(QSettings& settings)
{
    // QSettings writes through a temporary file: a failed write leaves the old file.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning() << "[Rulers] cannot write" << settings.fileName();
    return false;
}

bool readInt(const QSettings& settings, const QString& key, int fallback, int& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

bool readFloat(const QSettings& settings, const QString& key, float fallback, float& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
        return false;
    out = float(value);
    return true;
}

bool readPoint(const QSettings& settings, const QString& key, const QPointF& fallback, QPointF& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    const QVariant value = settings.value(key);
    const int type = value.userType();
    if (type != QMetaType::QPointF && type != QMetaType::QPoint)
        return false;
    const QPointF p = value.toPointF();
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::fabs(p.x()) > kMaxCoordinate
        || std::fabs(p.y()) > kMaxCoordinate)
        return false;
    out = p;
    return true;
}

bool readBool(const QSettings& settings, const QString& key, bool fallback, bool& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    const QVariant value = settings.value(key);
    if (value.userType() == QMetaType::Bool) {
        out = value.toBool();
        return true;
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

} // namespace RulerSettings
