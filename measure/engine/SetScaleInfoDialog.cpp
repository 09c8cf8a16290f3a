/*
 * Builds the calibration-figures dialog from its form, fixes its size from the resolution setting
 * and loads its captions in three languages, choosing one by the language the message hub reports.
 * The getters read the form's widgets as they stand at the moment of the call. An event filter on
 * the length box empties it whenever it gains focus.
 */
#include "SetScaleInfoDialog.h"

#include "DialogTexts.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "ui_SetScaleInfoDialog.h"

#include <QDoubleSpinBox>
#include <QEvent>

SetScaleInfoDialog::SetScaleInfoDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SetScaleInfoDialog)
{
    ui->setupUi(this);
    // Preset choices are positions in the form's item lists; the unit box's current text is what
    // GetScaleUnit returns.
    ui->unitBox->setCurrentIndex(1);
    ui->bitsBox->setCurrentIndex(2);
    setWindowFlags(Qt::WindowCloseButtonHint);
    ui->lenghtSpinBox->installEventFilter(this);
    // Tenths of the resolution setting scale a base size: a setting of 10 gives 220 by 183 pixels,
    // and 15 gives 330 by 274.
    const float s = float(g_nResolutionType);
    setFixedSize(int(s * 220.0f * 0.1f), int(s * 183.0f * 0.1f));
    InitTexts();
}

SetScaleInfoDialog::~SetScaleInfoDialog()
{
    delete ui;
}

QString SetScaleInfoDialog::GetScaleName() const
{
    return ui->nameLine->text();
}

QString SetScaleInfoDialog::GetScaleUnit() const
{
    return ui->unitBox->currentText();
}

int SetScaleInfoDialog::GetScaleBits() const
{
    // The position in the box, not its text, is what callers receive as the precision.
    return ui->bitsBox->currentIndex();
}

double SetScaleInfoDialog::GetScaleLength() const
{
    return ui->lenghtSpinBox->value();
}

void SetScaleInfoDialog::InitTexts()
{
    m_listTitles = QStringList{QStringLiteral("定标信息"), QStringLiteral("Scale"), QStringLiteral("定標資訊")};
    m_listTextsCN = QStringList{QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("精度"),
                     QStringLiteral("长度"), QStringLiteral("确定"), QStringLiteral("取消")};
    m_listTextsEN = QStringList{QStringLiteral("Name"),   QStringLiteral("Unit"), QStringLiteral("Precision"),
                     QStringLiteral("Length"), QStringLiteral("Ok"),   QStringLiteral("Cancel")};
    m_listTextsTW = QStringList{QStringLiteral("名稱"), QStringLiteral("單位"), QStringLiteral("精度"),
                     QStringLiteral("長度"), QStringLiteral("確定"), QStringLiteral("取消")};
    SetLanguage(MessagePassing::instance()->language());
}

void SetScaleInfoDialog::SetLanguage(int language)
{
    // A null list leaves every caption as it was, but the window title is still set below.
    const QStringList* texts = textsOfLanguage(language, m_listTextsCN, m_listTextsEN, m_listTextsTW);
    if (texts) {
        ui->nameLabel->setText(texts->at(0));
        ui->unitLabel->setText(texts->at(1));
        ui->bitsLabel->setText(texts->at(2));
        ui->lenghtLabel->setText(texts->at(3));
        ui->sureBtn->setText(texts->at(4));
        ui->cancelBtn->setText(texts->at(5));
    }
    // QStringList::value yields an empty title for a language index outside the three titles
    // instead of failing.
    setWindowTitle(m_listTitles.value(language));
}

bool SetScaleInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus-in is acted on, and the event is still passed to the base filter rather than
    // consumed, so the box keeps its normal focus handling.
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QDoubleSpinBox*>(watched))
            box->clear();
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_SetScaleInfoDialog.cpp"
