#include "CapturePanel.h"

#include "Globals.h"
#include "SettingsFile.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace CapturePanel {

int scaled(int value)
{
    return int(float(value * g_nResolutionType) * 0.1f);
}

void scaleLayouts(QWidget* root)
{
    QList<QLayout*> layouts = root->findChildren<QLayout*>();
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
    widget->resize(scaled(widget->width()), scaled(widget->height()));
    widget->move(scaled(widget->x()), scaled(widget->y()));
}

void scaleLimits(QWidget* widget)
{
    widget->setMinimumSize(scaled(widget->minimumWidth()), scaled(widget->minimumHeight()));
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

int languageIndex(int language)
{
    return language >= 0 && language <= 2 ? language : 0;
}

QString textAt(const TextMap& map, const QString& key, int language)
{
    return map.value(key).value(languageIndex(language));
}

void applyTexts(QWidget* root, const TextMap& map, int language)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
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
    return ok && value >= lowest && value <= highest ? int(value) : fallback;
}

QString readText(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key);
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
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace CapturePanel
