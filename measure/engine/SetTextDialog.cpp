/*
 * Builds the text tool's entry dialog: fixed size from the resolution setting, kept on top, modal
 * for the whole application, with captions in three languages chosen by the message hub's
 * language. GetText reads the line edit as typed. Closing the window ends a running dialog as
 * Rejected unless it was already accepted.
 */
#include "SetTextDialog.h"

#include "DialogTexts.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "ui_SetTextDialog.h"

#include <QCloseEvent>
#include <QIcon>

SetTextDialog::SetTextDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SetTextDialog)
{
    ui->setupUi(this);
    const float s = float(g_nResolutionType);
    // A resolution setting of 10 gives 240 by 90 pixels.
    setFixedSize(int(s * 240.0f * 0.1f), int(s * 90.0f * 0.1f));
    setWindowFlags(Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Built without a parent: application-modal, so the overlay takes no clicks under it.
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/res/null.png")));
    InitTexts();
}

SetTextDialog::~SetTextDialog()
{
    delete ui;
}

QString SetTextDialog::GetText() const
{
    return ui->lineEdit->text();
}

void SetTextDialog::InitTexts()
{
    m_listTextsCN = QStringList{QStringLiteral("请输入注释内容:"), QStringLiteral("确定"), QStringLiteral("取消")};
    m_listTextsEN = QStringList{QStringLiteral("Please enter Text:"), QStringLiteral("Ok"), QStringLiteral("Cancel")};
    m_listTextsTW = QStringList{QStringLiteral("请输入注释内容:"), QStringLiteral("確定"), QStringLiteral("取消")};
    SetLanguage(MessagePassing::instance()->language());
}

void SetTextDialog::SetLanguage(int language)
{
    const QStringList* texts = textsOfLanguage(language, m_listTextsCN, m_listTextsEN, m_listTextsTW);
    // With no list for the language the captions stay as the form set them.
    if (!texts)
        return;
    ui->label->setText(texts->at(0));
    ui->pushButton->setText(texts->at(1));
    ui->pushButton_2->setText(texts->at(2));
}

void SetTextDialog::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent would reject through its own path; take the plain
    // widget handling and end a running dialog as Rejected.
    QWidget::closeEvent(event);
    // An ignored close changes nothing, and a result already Accepted survives the close.
    if (event->isAccepted() && result() != QDialog::Accepted)
        setResult(QDialog::Rejected);
}

#include "moc_SetTextDialog.cpp"
