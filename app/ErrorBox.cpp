/*
 * Picks one of three texts by the hub's language and shows a critical message box that blocks
 * until closed.
 */
#include "ErrorBox.h"

#include "MessagePassing.h"

#include <QMessageBox>

QString languageText(const QString& zh, const QString& en, const QString& tw)
{
    // Language 1 gives en and 2 gives tw; any other value gives zh.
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
