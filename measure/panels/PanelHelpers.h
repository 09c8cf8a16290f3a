#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QEvent;
class SettingsFile;
class QObject;
class QToolButton;
class QWidget;

// Shared by the measurement side panels: size-index scaling, title lines,
// button pictures and hover hints.
namespace PanelHelpers {

// Texts of one widget in language order: Simplified Chinese, English, Traditional Chinese.
using TextMap = QMap<QString, QStringList>;

// value × size index × 0.1 in single precision, cut toward zero or rounded.
int scaledTrunc(int value);
int scaledRound(int value);
QSize scaledRound(const QSize& size);

// The grey one-pixel lines on either side of a panel title.
void setTitleLines(const QList<QWidget*>& lines);

// Resizes and moves every widget below content by the size index, rounded.
void scaleChildrenRounded(QWidget* content);

// Loads ":/res/<folder>/<objectName>_<sizeIndex>.png", fitted to side pixels wide.
void setButtonPicture(QToolButton* button, const QString& folder, const QSize& iconSize);

// The text of key at the current language, empty when the key is unknown.
QString currentText(const TextMap& map, const QString& key);
QString textAt(const TextMap& map, const QString& key, int language);

// Raises the hub's hover hint for a watched button with a text in map: shown on
// Enter and on mouse release at the middle of its top edge, hidden on Leave.
void hoverHint(QObject* watched, QEvent* event, const TextMap& map);

// A panel's own settings file, kept open for the panel's lifetime. Every
// settings object on the same file in this process shares what this one
// holds, so a choice whose write failed (read-only data folder) is still what
// every reader of the file sees for the rest of the session.
class KeptSettings
{
public:
    explicit KeptSettings(const QString& path);
    ~KeptSettings();
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

    QString path() const { return m_strPath; }
    QVariant value(const QString& key, const QVariant& fallback) const;
    // fallback for a missing key, text, or a number that does not fit an int.
    int intValue(const QString& key, int fallback) const;
    // Sets one key and syncs at once. A failed write is logged with the file
    // and key and returns false; the value still holds in this process.
    bool write(const QString& key, const QVariant& value) const;

private:
    QString m_strPath;
    std::unique_ptr<SettingsFile> m_pFile;
};

} // namespace PanelHelpers
