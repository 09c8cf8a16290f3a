/*
 * Holds the helpers shared by the side panels: size scaling in tenths of the global size index,
 * title-line styling, resolution-specific button pictures, lookup of multilingual texts and hover
 * hints sent through the hub. KeptSettings keeps one SettingsFile open for reading for the panel's
 * lifetime, while each write goes through a fresh SettingsFile on the same path.
 */
#include "PanelHelpers.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"

#include <QEvent>
#include <QDebug>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <limits>

namespace PanelHelpers {

// For example, 7 at size index 15 gives 10.5, which is cut down to 10.
int scaledTrunc(int value)
{
    return int(float(value * g_nResolutionType) * 0.1f);
}

int scaledRound(int value)
{
    // The same 7 at index 15 rounds to 11.
    return qRound(float(value * g_nResolutionType) * 0.1f);
}

QSize scaledRound(const QSize& size)
{
    return QSize(scaledRound(size.width()), scaledRound(size.height()));
}

void setTitleLines(const QList<QWidget*>& lines)
{
    for (QWidget* w : lines) {
        if (w)
            w->setStyleSheet(QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));
    }
}

void scaleChildrenRounded(QWidget* content)
{
    if (!content)
        return;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        w->resize(scaledRound(w->size()));
        w->move(scaledRound(w->x()), scaledRound(w->y()));
    }
}

void setButtonPicture(QToolButton* button, const QString& folder, const QSize& iconSize)
{
    button->setIconSize(iconSize);
    const QString path =
        QStringLiteral(":/res/%1/%2_%3.png").arg(folder, button->objectName()).arg(g_nResolutionType);
    QPixmap pix(path);
    // A missing picture leaves the button without an icon; it still works.
    if (pix.isNull())
        return;
    // The picture keeps its aspect ratio and is scaled without smoothing.
    button->setIcon(QIcon(pix.scaledToWidth(iconSize.width(), Qt::FastTransformation)));
}

QString textAt(const TextMap& map, const QString& key, int language)
{
    const QStringList texts = map.value(key);
    // An unknown key yields an empty list, so a missing key and an out-of-range language both give
    // an empty string.
    return (language >= 0 && language < texts.size()) ? texts.at(language) : QString();
}

QString currentText(const TextMap& map, const QString& key)
{
    return textAt(map, key, MessagePassing::instance()->language());
}

void hoverHint(QObject* watched, QEvent* event, const TextMap& map)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !map.contains(widget->objectName()))
        return;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseButtonRelease:
        // The hint is anchored at the middle of the widget's top edge in screen coordinates. Its
        // text is looked up in the language current at that moment.
        MessagePassing::instance()->emitBewriteTextUpdate(true, widget->mapToGlobal(QPoint(widget->width() / 2, 0)),
                                                          currentText(map, widget->objectName()));
        break;
    case QEvent::Leave:
        MessagePassing::instance()->emitBewriteTextUpdate(false, QPoint(0, 0), QString());
        break;
    default:
        break;
    }
}

KeptSettings::KeptSettings(const QString& path)
    : m_strPath(path)
    , m_pFile(std::make_unique<SettingsFile>(path))
{
}

KeptSettings::~KeptSettings() = default;

QVariant KeptSettings::value(const QString& key, const QVariant& fallback) const
{
    return m_pFile->value(key, fallback);
}

int KeptSettings::intValue(const QString& key, int fallback) const
{
    // Through a long: an int conversion of text cuts a huge number down silently.
    bool ok = false;
    // A value that is not a whole number fails the conversion. "5000000000" converts but exceeds
    // the int range, so both cases return the fallback.
    const qlonglong v = m_pFile->value(key, fallback).toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fallback;
    return int(v);
}

bool KeptSettings::write(const QString& key, const QVariant& value) const
{
    // A writer of its own, so its status tells of this write alone.
    SettingsFile settings(m_strPath);
    settings.setValue(key, value);
    settings.sync();
    // sync() is called before status() is read, so a failure to write the file shows here.
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning() << "[Settings] cannot write" << key << "to" << m_strPath;
    return false;
}

} // namespace PanelHelpers
