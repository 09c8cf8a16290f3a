/*
 * Helpers shared by the capture settings panels. The scaling functions multiply form sizes by the
 * global size index over ten. The text helpers pick one of three strings for each object name. The
 * settings readers turn hand-edited values into typed ones with fallbacks, and writeSetting opens,
 * writes and syncs the file for a single key. setUpNameRows, connectFolderRow and setUpScannerBox
 * first load a row's state from a QSettings and only then connect its signals, so each later
 * change is written to the panel's file at once; the scanner boxes of the two panels also clear
 * each other through the hub.
 */
#include "CapturePanel.h"

#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>

namespace CapturePanel {

namespace {

// One key serves both the filter and setUpNameRows, so the prefix is stored and loaded under the
// same name.
const QString kPrefixKey = QStringLiteral("autoNameBegin");

// Stores the name prefix when its field loses the focus.
class PrefixKeeper : public QObject
{
public:
    // Holds a copy of the rows, so the file, fallback and stamp are the ones given at set-up.
    explicit PrefixKeeper(const NameRows& rows)
        : m_rows(rows)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QLineEdit* field = m_rows.prefix;
        // Only a focus loss counts, and only while the field is enabled, which follows automatic
        // naming; the text of a disabled field is never stored.
        if (watched == field && event->type() == QEvent::FocusOut && field->isEnabled()) {
            // An empty prefix is neither stored nor replaced: the field stays empty and the file
            // keeps its old value.
            const QString prefix = field->text();
            // As typed, untrimmed; a prefix that would not make a plain file
            // name is not kept, and the field goes back to the one in use.
            if (!prefix.isEmpty() && isPlainFileName(prefix + m_rows.stamp))
                writeSetting(m_rows.file, kPrefixKey, prefix);
            else if (!prefix.isEmpty())
                field->setText(readText(SettingsFile(m_rows.file), kPrefixKey, m_rows.fallback));
        }
        // The event is never swallowed, so the field still handles its own focus loss.
        return QObject::eventFilter(watched, event);
    }

private:
    NameRows m_rows;
};

} // namespace

int scaled(int value)
{
    // Example: with size index 15, scaled(20) = int(300 × 0.1) = 30. At index 10 values stay as
    // they are, and results are cut toward zero, so scaled(7) at 15 gives 10.
    return int(float(value * g_nResolutionType) * 0.1f);
}

void scaleLayouts(QWidget* root)
{
    QList<QLayout*> layouts = root->findChildren<QLayout*>();
    // The root's layout is added only if findChildren did not already return it, so no layout is
    // scaled twice.
    if (root->layout() && !layouts.contains(root->layout()))
        layouts.prepend(root->layout());
    for (QLayout* layout : layouts) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom()));
        // -1 follows the style; only a spacing the form set is scaled.
        if (layout->spacing() > 0)
            layout->setSpacing(scaled(layout->spacing()));
    }
}

void scaleGeometry(QWidget* widget)
{
    // Both size and position are multiplied, so a form laid out for index 10 keeps its
    // proportions.
    widget->resize(scaled(widget->width()), scaled(widget->height()));
    widget->move(scaled(widget->x()), scaled(widget->y()));
}

void scaleLimits(QWidget* widget)
{
    widget->setMinimumSize(scaled(widget->minimumWidth()), scaled(widget->minimumHeight()));
    // QWIDGETSIZE_MAX means no maximum; scaling it would turn that open limit into a real one.
    if (widget->maximumWidth() < QWIDGETSIZE_MAX)
        widget->setMaximumWidth(scaled(widget->maximumWidth()));
    if (widget->maximumHeight() < QWIDGETSIZE_MAX)
        widget->setMaximumHeight(scaled(widget->maximumHeight()));
}

void setTitleLines(QWidget* left, QWidget* right)
{
    const QString line = QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}");
    left->setStyleSheet(line);
    right->setStyleSheet(line);
}

void adaptPanel(QWidget* panel, QWidget* title, std::initializer_list<QWidget*> rows)
{
    scaleGeometry(panel);
    title->setMaximumHeight(scaled(title->maximumHeight()));
    for (QWidget* row : rows) {
        row->setMinimumHeight(scaled(row->minimumHeight()));
        scaleGeometry(row);
        // Only each row's direct children are moved and resized; a widget nested deeper is not
        // resized here.
        for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            scaleGeometry(child);
    }
    scaleLayouts(panel);

    MessagePassing* hub = MessagePassing::instance();
    for (QRadioButton* w : panel->findChildren<QRadioButton*>())
        w->setStyleSheet(hub->radioButtonStyle());
    for (QCheckBox* w : panel->findChildren<QCheckBox*>())
        w->setStyleSheet(hub->checkBoxStyle());
    // Limits are scaled only for combo boxes, line edits and tool buttons; radio buttons and check
    // boxes get only their style.
    for (QComboBox* w : panel->findChildren<QComboBox*>()) {
        w->setStyleSheet(hub->comboBoxStyle());
        scaleLimits(w);
    }
    for (QLineEdit* w : panel->findChildren<QLineEdit*>()) {
        w->setStyleSheet(hub->lineEditStyle());
        scaleLimits(w);
    }
    for (QToolButton* w : panel->findChildren<QToolButton*>()) {
        w->setStyleSheet(hub->toolButtonStyle());
        scaleLimits(w);
    }
}

int languageIndex(int language)
{
    // Example: 2 stays 2, while 3 or -1 give 0, the Simplified Chinese text.
    return language >= 0 && language <= 2 ? language : 0;
}

QString textAt(const TextMap& map, const QString& key, int language)
{
    // A missing key gives an empty list, and value() past the end of a list gives an empty text,
    // so an unknown key or a short list yields an empty text.
    return map.value(key).value(languageIndex(language));
}

void applyTexts(QWidget* root, const TextMap& map, int language)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The root itself may be named in the map. Otherwise the first descendant with that object
        // name is used, and a key with no such widget is skipped, because qobject_cast of a null
        // pointer gives null.
        QWidget* w = root->objectName() == it.key() ? root : root->findChild<QWidget*>(it.key());
        const QString text = it.value().value(languageIndex(language));
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
}

bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant value = settings.value(key);
    // A value this program wrote arrives as a real bool, while a hand-edited one arrives as text,
    // so both are accepted. For example, " TRUE " reads as true and "yes" gives the fallback.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

int readInt(const QSettings& settings, const QString& key, int fallback, int lowest, int highest)
{
    bool ok = false;
    // Through a long: an int conversion would not tell a huge number from junk.
    const qlonglong value = settings.value(key).toString().trimmed().toLongLong(&ok);
    // Example, with the range 1..100: "12" gives 12, "3000000000" parses as a long but lies above
    // any int limit and gives the fallback, and so does "12a".
    return ok && value >= lowest && value <= highest ? int(value) : fallback;
}

QString readText(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key);
    // A missing key gives the fallback.
    if (!value.isValid())
        return fallback;
    // A list or a serialised value where a text belongs.
    if (value.type() != QVariant::String)
        return fallback;
    return value.toString();
}

bool writeSetting(const QString& file, const QString& key, const QVariant& value)
{
    SettingsFile settings(file);
    settings.setValue(key, value);
    // Synced before the status check, because only then are write errors reported.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning() << "[Settings] cannot write" << key << "to" << file << settings.writeError();
    return false;
}

QString chooseFolder(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::ApplicationModal);
    // A cancelled dialog and an accepted one with nothing selected both give an empty text, which
    // the folder row treats as no change.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

std::unique_ptr<QObject> setUpNameRows(QWidget* panel, const NameRows& rows, const QSettings& settings)
{
    // Automatic naming is the default when the key is missing or unreadable.
    const bool autoName = readBool(settings, QStringLiteral("isAutoName"), true);
    rows.autoName->setChecked(autoName);
    rows.typedName->setChecked(!autoName);
    // The prefix field can be edited only with automatic naming, both at load and in the toggled
    // handler below.
    rows.prefix->setEnabled(autoName);
    rows.prefix->setText(readText(settings, kPrefixKey, rows.fallback));
    // Connected once loaded: loading writes nothing.
    QLineEdit* prefix = rows.prefix;
    const QString file = rows.file;
    // Only the auto button is connected, and the typed-name choice is written as its false. The
    // field and file are captured by value, so the handler does not need rows to outlive this
    // call.
    QObject::connect(rows.autoName, &QRadioButton::toggled, panel, [prefix, file](bool on) {
        prefix->setEnabled(on);
        writeSetting(file, QStringLiteral("isAutoName"), on);
    });
    // Ownership passes to the caller; installing the filter does not give the field ownership of
    // it.
    auto keeper = std::make_unique<PrefixKeeper>(rows);
    prefix->installEventFilter(keeper.get());
    return keeper;
}

void connectFolderRow(QWidget* panel, QToolButton* select, QLineEdit* field, const QString& file,
                      const QString& key)
{
    // The panel is the connection's context, so the connection ends with the panel.
    QObject::connect(select, &QToolButton::clicked, panel, [panel, field, file, key] {
        const QString folder = chooseFolder(panel);
        if (folder.isEmpty())
            return;
        field->setText(folder);
        writeSetting(file, key, folder);
    });
}

void setUpScannerBox(QCheckBox* box, bool video, const QSettings& settings, const QString& file)
{
    MessagePassing* hub = MessagePassing::instance();
    // Mode 1 is for snapshots and 2 for recordings; 0, set when the box is unticked, means
    // neither.
    const int mode = video ? 2 : 1;
    const QString key = QStringLiteral("isGunMode");
    // A box loaded as ticked sets the mode directly. The toggled handler is connected only
    // afterwards, so loading writes nothing and does not clear the other panel's box.
    if (readBool(settings, key, false)) {
        box->setChecked(true);
        hub->setGunMode(mode);
    }
    QObject::connect(box, &QCheckBox::toggled, box, [hub, video, mode, file, key](bool on) {
        writeSetting(file, key, on);
        if (on) {
            hub->setGunMode(mode);
            // Announces which panel's box was ticked; both panels listen, and each one ignores its
            // own kind.
            hub->emitCheckBoxGunToggle(video);
        } else {
            hub->setGunMode(0);
        }
    });
    // The other panel's box was ticked: this one is cleared, quietly.
    QObject::connect(hub, &MessagePassing::checkBoxGunToggleSIGNAL, box, [box, video, file, key](bool videoScannerOn) {
        // The panel that sent the signal has the same video flag and stops here.
        if (videoScannerOn == video)
            return;
        writeSetting(file, key, false);
        // Blocked so that clearing the box does not run its toggled handler, which would set the
        // hub's mode to 0 right after the other panel set its own.
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    });
}

void addSharedRowTexts(TextMap& map)
{
    // The keys are object names that the two panels share for these rows.
    map.insert(QStringLiteral("rbtnAUTO"), {QStringLiteral("自动命名"), QStringLiteral("Auto"), QStringLiteral("自動命名")});
    map.insert(QStringLiteral("rbtnHAND"), {QStringLiteral("手动命名"), QStringLiteral("Manual"), QStringLiteral("手動命名")});
    map.insert(QStringLiteral("btnPath"), {QStringLiteral("选择"), QStringLiteral("Select"), QStringLiteral("選擇")});
    map.insert(QStringLiteral("checkBoxGun"),
               {QStringLiteral("扫码枪模式"), QStringLiteral("Gun Mode"), QStringLiteral("掃碼槍模式")});
}

} // namespace CapturePanel
