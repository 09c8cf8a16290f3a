/*
 * Builds a frameless prompt dialog whose texts come from fixed three-language tables, indexed by
 * the hub's language. Its widgets are scaled by the resolution type, and the input row stays
 * hidden until setMode picks a prompt. OK emits btnOKClickSIGNAL and then accepts; Close and
 * Cancel reject. isPlainFileName is a standalone check that a caller applies to inputText.
 */
#include "JudgetDialog.h"
#include "ui_JudgetDialog.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "PanelHelpers.h"

#include <QPixmap>
#include <QToolButton>

namespace {

// Rows are setMode's modes 0 to 4; columns are the three languages, in the order languageColumn
// returns them.
const char* const kPrompts[5][3] = {
    {"请输入图片名字：", "Please input image Name：", "請輸入圖片名字："},
    {"请输入录像名字：", "Please input video Name：", "請輸入錄像名字："},
    {"确认删除该图片文件吗？", "Is remove this image now?", "確認刪除該圖片文件嗎？"},
    {"请输入文件名称：", "Please input file Name：", "請輸入文件名稱："},
    {"切换算法需要重置图像，请确认是否切换？", "Switch algorithm requires reset the image, please confirm?",
     "切換算法需要重置圖像，請確認是否切換？"},
};

// Unknown languages read as Simplified Chinese.
int languageColumn()
{
    const int language = MessagePassing::instance()->language();
    return language >= 0 && language < 3 ? language : 0;
}

} // namespace

JudgetDialog::JudgetDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::JudgetDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    adaptToResolution();
    ui->widget_top->setStyleSheet(QStringLiteral("QWidget#widget_top{background:url(:/res/MainWindow/widget_top.png);}"));

    const int n = g_nResolutionType;
    // The logo and the close icon are chosen by resolution type. A resource that fails to load
    // leaves the widget as the form built it.
    const QPixmap logo(QStringLiteral(":/res/logoIcon_%1.png").arg(n));
    if (!logo.isNull())
        ui->labLogo->setPixmap(logo.scaledToWidth(ui->labLogo->width(), Qt::FastTransformation));

    ui->btnClose->setIconSize(ui->btnClose->size());
    const QPixmap close(QStringLiteral(":/res/MainWindow/btnClose_%1.png").arg(n));
    if (!close.isNull())
        ui->btnClose->setIcon(QIcon(close.scaledToWidth(ui->btnClose->width(), Qt::FastTransformation)));
    connect(ui->btnClose, &QToolButton::clicked, this, &JudgetDialog::reject);

    // With NoFocus, clicking OK or Cancel does not take keyboard focus away from the line edit.
    ui->btnOK->setFocusPolicy(Qt::NoFocus);
    ui->btnNO->setFocusPolicy(Qt::NoFocus);
    connect(ui->btnOK, &QToolButton::clicked, this, &JudgetDialog::btnOKClickSLOT);
    connect(ui->btnNO, &QToolButton::clicked, this, &JudgetDialog::reject);
    static const char* const okTexts[3] = {"确定", "Ok", "確定"};
    static const char* const noTexts[3] = {"取消", "Cancel", "取消"};
    const int language = languageColumn();
    ui->btnOK->setText(QString::fromUtf8(okTexts[language]));
    ui->btnNO->setText(QString::fromUtf8(noTexts[language]));

    // These stay hidden until setMode shows the prompt and, for named modes, the input and suffix.
    ui->label->hide();
    ui->lineEdit->hide();
    ui->labSuffix->hide();
}

JudgetDialog::~JudgetDialog()
{
    delete ui;
}

void JudgetDialog::adaptToResolution()
{
    using PanelHelpers::scaledRound;
    using PanelHelpers::scaledTrunc;
    const int n = g_nResolutionType;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widget_top->setMaximumHeight(scaledTrunc(ui->widget_top->maximumHeight()));
    ui->widget_down->setMaximumHeight(scaledTrunc(ui->widget_down->maximumHeight()));
    for (QWidget* w : {static_cast<QWidget*>(ui->btnClose), static_cast<QWidget*>(ui->labLogo)}) {
        w->setMaximumHeight(scaledTrunc(w->maximumHeight()));
        w->setMaximumWidth(scaledTrunc(w->maximumWidth()));
        w->setMinimumHeight(scaledTrunc(w->minimumHeight()));
        w->setMinimumWidth(scaledTrunc(w->minimumWidth()));
    }
    // The buttons round twice: after the product and after the tenth.
    const auto twice = [n](int v) { return qRound(float(qRound(float(v * n))) * 0.1f); };
    // With n = 15, a width of 33 gives 495, then 49.5, which rounds to 50.
    for (QWidget* w : ui->widget_down->findChildren<QWidget*>()) {
        w->resize(twice(w->width()), twice(w->height()));
        w->move(scaledRound(w->x()), scaledRound(w->y()));
    }
}

void JudgetDialog::setMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    ui->label->show();
    ui->label->setText(QString::fromUtf8(kPrompts[mode][languageColumn()]));
    // Modes 0, 1 and 3 ask for a name. Modes 2 and 4 only confirm, so their input row stays
    // hidden.
    const bool named = mode == 0 || mode == 1 || mode == 3;
    ui->lineEdit->setVisible(named);
    ui->labSuffix->setVisible(mode == 0 || mode == 1);
    if (named) {
        ui->lineEdit->setAlignment(Qt::AlignLeft | Qt::AlignHCenter);
        // Clearing on every named call keeps a name typed for an earlier prompt from carrying
        // over.
        ui->lineEdit->clear();
    }
    // The snapshot type in force now; a later change of it leaves this suffix.
    if (mode == 0)
        ui->labSuffix->setText(QStringLiteral(".%1").arg(MessagePassing::instance()->m_strImgType));
    else if (mode == 1)
        ui->labSuffix->setText(QStringLiteral(".mp4"));
}

QString JudgetDialog::inputText() const
{
    return ui->lineEdit->text();
}

bool JudgetDialog::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Other_Control also catches the control characters above 0x7f that the first two tests
        // miss.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
        // For example "a/b" and "x?" are refused, while "report.v2" passes.
        if (QStringLiteral("/\\<>:\"|?*").contains(c))
            return false;
    }
    return true;
}

void JudgetDialog::btnOKClickSLOT()
{
    // Listeners run while the dialog is still open, before accept closes it with the Accepted
    // result.
    emit btnOKClickSIGNAL();
    accept();
}

#include "moc_JudgetDialog.cpp"
