/*
 * Shows the about dialog and fills it when it is constructed. It first scales its own size and
 * four child widgets by the global resolution index, in tenths. It then sets the logo and wires
 * the help and web buttons. Finally it writes each label in one of three languages, picked once
 * from the message hub. The hardware line appears only when the current camera yields a non-empty
 * firmware text.
 */
#include "InfoDialog.h"

#include "AppFolder.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "MessagePassing.h"
#include "UsbCameraFactory.h"
#include "ui_InfoDialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPixmap>
#include <QUrl>

#include <cmath>

const char* const InfoDialog::kSoftVersion = "V2.0.0.60";
const char* const InfoDialog::kBuildDate = "2025-04-11";

namespace {

// Rounds halves up, as the layout scaling does.
int roundHalfUp(double v)
{
    // Adding 0.5 before flooring rounds every half upward: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(v + 0.5));
}

// Scales position and size by g tenths, so g = 15 turns a child at x = 10 and 40 wide into x = 15
// and 60 wide.
void scaleChild(QWidget* w, int g)
{
    const QRect r = w->geometry();
    w->move(roundHalfUp(r.x() * g * 0.1), roundHalfUp(r.y() * g * 0.1));
    w->resize(roundHalfUp(r.width() * g * 0.1), roundHalfUp(r.height() * g * 0.1));
}

// Language 0 picks the first text and 1 the second; every other value, including a negative one,
// falls through to the third.
QString byLanguage(int language, const char* zh, const char* en, const char* tw)
{
    if (language == 0)
        return QString::fromUtf8(zh);
    if (language == 1)
        return QString::fromUtf8(en);
    return QString::fromUtf8(tw);
}

} // namespace

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::InfoDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("ZELTORA"));

    const int g = g_nResolutionType;
    // The dialog's own size is truncated by int(), while its children are rounded half up by
    // scaleChild.
    resize(int(width() * g * 0.1), int(height() * g * 0.1));
    for (QWidget* w : {static_cast<QWidget*>(ui->labLogo), static_cast<QWidget*>(ui->widget_2),
                       static_cast<QWidget*>(ui->btnWeb), static_cast<QWidget*>(ui->btnHelp)})
        scaleChild(w, g);

    // The picture goes through pixmapReady before conversion. If the resource cannot be loaded,
    // the label keeps what the form gave it.
    const QPixmap logo = QPixmap::fromImage(pixmapReady(QImage(QStringLiteral(":/res/logo.png"))));
    if (!logo.isNull())
        ui->labLogo->setPixmap(logo.scaledToWidth(ui->labLogo->width(), Qt::FastTransformation));

    connect(ui->btnHelp, &QPushButton::clicked, this, &InfoDialog::btnHelpClick);
    connect(ui->btnWeb, &QPushButton::clicked, this, &InfoDialog::btnWebClick);
    ui->btnWeb->hide();

    // The language is read only once here, so a later language change leaves an open dialog's
    // texts as they are.
    const int lang = MessagePassing::instance()->language();
    ui->lab_03->setText(byLanguage(lang, "软件版本：%1", "Soft Version：%1", "軟件版本：%1").arg(QLatin1String(kSoftVersion)));
    ui->lab_04->setText(byLanguage(lang, "兼容：Windows 7/8/10/11", "Compatible：Windows 7/8/10/11", "兼容：Windows 7/8/10/11"));
    ui->lab_05->setText(byLanguage(lang, "编译：%1", "Compile：%1", "編譯：%1").arg(QLatin1String(kBuildDate)));
    ui->btnHelp->setText(byLanguage(lang, "帮助文档", "Help Word", "幫助文檔"));
    ui->btnWeb->setText(byLanguage(lang, "访问官网", "visit Official", "訪問官網"));
    ui->lab_01->hide();
    ui->lab_02->hide();

    // A camera that yields no firmware text, or no camera at all if hardwareVersionText allows
    // that, hides the hardware line entirely.
    const QString firmware = hardwareVersionText(MessagePassing::instance()->camera());
    if (firmware.isEmpty()) {
        ui->labYing->hide();
    } else {
        ui->labYing->setText(byLanguage(lang, "硬件版本：%1", "Hard Version：%1", "硬件版本：%1").arg(firmware));
        ui->labYing->show();
    }
}

InfoDialog::~InfoDialog()
{
    // ui was allocated with new in the constructor and is owned only by this dialog.
    delete ui;
}

void InfoDialog::btnHelpClick()
{
    // The manual is looked for under the application folder. If the file is missing, the click
    // does nothing and shows no message.
    const QString path = appFolder() + QStringLiteral("/help/help.pdf");
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void InfoDialog::btnWebClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.zeltora.example")));
}

#include "moc_InfoDialog.cpp"
