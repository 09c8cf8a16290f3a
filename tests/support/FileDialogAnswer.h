#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

// Points a shown file dialog at path as a user does: the dialog goes to the
// path's folder and the name is typed into its name field. selectFile() alone
// is not enough: once the name field has the keyboard focus, which a shown
// dialog gives it at a moment of its own, it leaves the field as it is, and
// the dialog then answers with its folder or the name it proposed.
inline void chooseInFileDialog(QFileDialog* dialog, const QString& path)
{
    // Also clears the list's selection, so only the typed name counts.
    dialog->selectFile(path);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name && !QFileInfo(path).fileName().isEmpty())
        name->setText(QFileInfo(path).fileName());
}
