/*
 * Builds the program's error boxes in the current language: languageText picks one of three
 * strings by the language number MessagePassing reports, and the save and read boxes pass their
 * localised text, with the path in native separators, to showErrorBox. postSaveFailedBox shows
 * nothing itself; it hands path and reason to MessagePassing to emit.
 */
#include "ErrorBox.h"

#include "MessagePassing.h"

#include <QDir>
#include <QMessageBox>

QString languageText(const QString& zh, const QString& en, const QString& tw)
{
    // Any number other than 1 or 2 gives the Simplified Chinese text.
    switch (MessagePassing::instance()->language()) {
    case 1:
        return en;
    case 2:
        return tw;
    default:
        return zh;
    }
}

void showErrorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void showSaveFailedBox(QWidget* parent, const QString& path, const QString& reason)
{
    showErrorBox(parent, languageText(QStringLiteral("保存失败：%1\n%2"), QStringLiteral("Cannot save %1:\n%2"),
                                      QStringLiteral("保存失敗：%1\n%2"))
                             .arg(QDir::toNativeSeparators(path), reason));
}

void postSaveFailedBox(const QString& path, const QString& reason)
{
    MessagePassing::instance()->emitSaveFailedBox(path, reason);
}

void showReadFailedBox(QWidget* parent, const QString& path, const QString& reason)
{
    showErrorBox(parent, languageText(QStringLiteral("无法读取图片：%1\n%2"), QStringLiteral("Cannot read the picture %1\n%2"),
                                      QStringLiteral("無法讀取圖片：%1\n%2"))
                             .arg(QDir::toNativeSeparators(path), reason));
}
