#pragma once

#include "FileDialogAnswer.h"
#include "ModalScript.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

// Small tools shared by the capture settings panel tests.
namespace kit {

// The settings file as the program left it, as text.
inline QString iniText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text after "key=" in the file, or a null string when the key is absent.
inline QString iniValue(const QString& file, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(iniText(file));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The field loses the keyboard focus.
inline void focusOut(QWidget* widget)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Answers the next file dialog with path ("<cancel>" rejects it); keeps what
// the dialog showed in *seen when given.
struct DialogSeen
{
    QString caption;
    QString directory;
    QStringList filters;
    int fileMode = -1;
    int acceptMode = -1;
};

inline void answerFileDialog(ModalScript& script, const QString& path, DialogSeen* seen = nullptr,
                             const QString& filter = QString())
{
    script.expectWindow([path, seen, filter](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog) {
            window->close();
            return;
        }
        if (seen)
            *seen = DialogSeen{dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters(),
                               int(dialog->fileMode()), int(dialog->acceptMode())};
        if (path == QLatin1String("<cancel>")) {
            dialog->reject();
            return;
        }
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        chooseInFileDialog(dialog, path);
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
    });
}

} // namespace kit
