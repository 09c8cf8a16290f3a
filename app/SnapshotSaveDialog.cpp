/*
 * Picks the target path, writes the picture at quality 100 in the format named by the suffix, and
 * adds a history entry only after the write succeeded.
 */
#include "SnapshotSaveDialog.h"

#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QDir>
#include <QFileDialog>

QString saveSnapshotPicture(const QImage& picture, const QString& selectFile, bool autoSave)
{
    // This is the text after the last dot, so "shots/a.png" gives "png", and a name without a dot
    // gives the whole name.
    const QString suffix = selectFile.split(QLatin1Char('.')).last();
    QString target = selectFile;
    if (!autoSave) {
        // Drops the file name so the dialog opens in selectFile's folder, with a filter such as
        // "PNG(*.png)".
        QStringList parts = selectFile.split(QLatin1Char('/'));
        parts.removeLast();
        QFileDialog dialog(nullptr, QStringLiteral("保存文件"), parts.join(QLatin1Char('/')),
                           QStringLiteral("%1(*.%2)").arg(suffix.toUpper(), suffix));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.selectFile(selectFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        target = dialog.selectedFiles().first();
    }

    QString why;
    if (!saveImageFile(picture, target, suffix.toLatin1(), 100, &why)) {
        showSaveFailedBox(nullptr, target, why);
        return QString();
    }
    MessagePassing::instance()->addImageHistory(target, picture);
    return target;
}
