#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class QEvent;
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

} // namespace PanelHelpers
