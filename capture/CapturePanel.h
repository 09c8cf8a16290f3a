#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;
class QWidget;

// Shared by the capture settings panels: the size-index scaling of their
// forms, the title lines, the three-language texts and the reading and
// writing of their hand-editable settings files.
namespace CapturePanel {

// Object name to its texts in language order: Simplified Chinese, English,
// Traditional Chinese.
using TextMap = QMap<QString, QStringList>;

// value x size index x 0.1, cut toward zero.
int scaled(int value);
// Margins and spacing of every layout at and below root.
void scaleLayouts(QWidget* root);
// Size and position of a widget.
void scaleGeometry(QWidget* widget);
// The minimum size, and a maximum width or height that the form set.
void scaleLimits(QWidget* widget);
// The grey one-pixel lines on either side of a panel title.
void setTitleLines(QWidget* left, QWidget* right);

// A language index the three-text rows can use: anything else reads as 0.
int languageIndex(int language);
QString textAt(const TextMap& map, const QString& key, int language);
// Sets the text of every label, button and check box of root named in map.
void applyTexts(QWidget* root, const TextMap& map, int language);

// Hand-edited values: anything that is not what the key holds reads as the
// fallback (booleans as true/false or 1/0, integers within their range).
bool readBool(const QSettings& settings, const QString& key, bool fallback);
int readInt(const QSettings& settings, const QString& key, int fallback, int lowest, int highest);
QString readText(const QSettings& settings, const QString& key, const QString& fallback);

// Opens the file, sets the key, syncs and closes it. A failed write is
// logged with the file and key and returns false.
bool writeSetting(const QString& file, const QString& key, const QVariant& value);

// The first folder of a modal folder chooser (directory mode, no caption, no
// start folder) with parent; empty when cancelled or nothing was chosen.
QString chooseFolder(QWidget* parent);

} // namespace CapturePanel
