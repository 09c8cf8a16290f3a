#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>

class QCheckBox;
class QObject;
class QLineEdit;
class QRadioButton;
class QSettings;
class QToolButton;
class QWidget;

// Shared by the capture settings panels: the size-index scaling of their
// forms, the title lines, the three-language texts, the reading and writing
// of their hand-editable settings files, and the rows the snapshot and the
// recording panels both have (naming, folder, scanner box).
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
// A settings panel made for size index 10 brought to the current one: the
// panel, its title's height, the rows (height and place, with their direct
// children), the layouts, then the style and limits of every control.
void adaptPanel(QWidget* panel, QWidget* title, std::initializer_list<QWidget*> rows);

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

// The naming rows of the snapshot and recording panels: automatic names
// with their prefix, or a name typed each time.
struct NameRows
{
    QRadioButton* autoName = nullptr;
    QRadioButton* typedName = nullptr;
    QLineEdit* prefix = nullptr;
    // The panel's settings file and the prefix it starts with.
    QString file;
    QString fallback;
    // The longest stamp the panel puts after the prefix: a prefix is kept
    // only if prefix and stamp make a plain file name.
    QString stamp;
};
// Loads the rows from settings ("isAutoName", "autoNameBegin"), then writes
// each change to rows.file at once; the prefix when its field loses the
// focus, through the returned filter. The panel keeps the filter as a member,
// so that it is gone before the panel's children: a field losing the focus
// while it is destroyed stores nothing.
std::unique_ptr<QObject> setUpNameRows(QWidget* panel, const NameRows& rows, const QSettings& settings);
// The Select button of a folder row: the chosen folder shows in field and is
// written under key at once; a cancelled chooser changes nothing.
void connectFolderRow(QWidget* panel, QToolButton* select, QLineEdit* field, const QString& file,
                      const QString& key);
// The barcode-scanner box ("isGunMode"), for snapshots or for recordings:
// loaded from settings, then ticking it sets the hub's scanner mode and
// clears the other panel's box, which only one of the two may have ticked.
void setUpScannerBox(QCheckBox* box, bool video, const QSettings& settings, const QString& file);
// The texts of the rows above, the same on both panels.
void addSharedRowTexts(TextMap& map);

} // namespace CapturePanel
