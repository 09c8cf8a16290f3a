/*
 * Keeps a stack of icon resource paths and shows the last one scaled to the label, hiding the
 * strip when the stack is empty. Adding the video icon shows a clock that starts at 00:00:00 and
 * counts each second. Modifying replaces the top entry in place. Removing hides the progress bar,
 * and the clock when video is on top, at once, but pops the icon only 300 ms later in
 * removeIconDelay.
 */
#include "IconWidget.h"

#include "MessagePassing.h"
#include "ui_IconWidget.h"

#include <QPixmap>
#include <QTimer>

namespace {
// Compared by equality when adding, but found as a substring of the top path when removing.
const QString kVideo = QStringLiteral("btnVideo");
const int kRemoveDelayMs = 300;
} // namespace

IconWidget::IconWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::IconWidget)
{
    ui->setupUi(this);
    ui->label->hide();
    ui->progressBar->hide();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::addIconSIGNAL, this, &IconWidget::addIconSLOT);
    connect(hub, &MessagePassing::addIconProgressBarSIGNAL, this, &IconWidget::addIconProgressBarSLOT);
    connect(hub, &MessagePassing::modifyIconSIGNAL, this, &IconWidget::modifyIconSLOT);
    connect(hub, &MessagePassing::removeIconSIGNAL, this, &IconWidget::removeIconSLOT);
}

IconWidget::~IconWidget()
{
    delete ui;
}

void IconWidget::placeHidden(QPoint position)
{
    move(position);
    hide();
}

QString IconWidget::iconPath(const QString& name)
{
    return QStringLiteral(":/res/IconWidget/%1.png").arg(name);
}

void IconWidget::showTopIcon()
{
    if (m_listIcon.isEmpty()) {
        hide();
        return;
    }
    const QPixmap pix(m_listIcon.last());
    // A missing resource gives a null pixmap, and the label is then cleared.
    ui->labImg->setPixmap(pix.isNull() ? QPixmap()
                                       : pix.scaled(ui->labImg->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    show();
}

void IconWidget::addIconSLOT(QString name)
{
    m_listIcon.append(iconPath(name));
    showTopIcon();
    if (name != kVideo)
        return;
    ui->label->setText(QStringLiteral("00:00:00"));
    ui->label->show();
    // The timer is created on the first video icon and reused afterwards.
    if (!m_pClockTimer) {
        m_pClockTimer = new QTimer(this);
        m_pClockTimer->setInterval(1000);
        connect(m_pClockTimer, &QTimer::timeout, this, &IconWidget::oneSecUpdate);
    }
    // Another video icon restarts the count from zero.
    m_nSeconds = 0;
    m_pClockTimer->start();
}

void IconWidget::oneSecUpdate()
{
    ++m_nSeconds;
    const QLatin1Char zero('0');
    // 3725 seconds shows as 01:02:05.
    ui->label->setText(QStringLiteral("%1:%2:%3")
                           .arg(m_nSeconds / 3600, 2, 10, zero)
                           .arg((m_nSeconds % 3600) / 60, 2, 10, zero)
                           .arg(m_nSeconds % 60, 2, 10, zero));
}

void IconWidget::modifyIconSLOT(QString name)
{
    if (m_listIcon.isEmpty())
        return;
    m_listIcon.last() = iconPath(name);
    showTopIcon();
}

void IconWidget::removeIconSLOT()
{
    ui->progressBar->hide();
    if (m_listIcon.isEmpty())
        return;
    // This checks the icon on top now; the delayed pop later removes whatever is on top at that
    // time.
    if (m_listIcon.last().contains(kVideo)) {
        ui->label->hide();
        if (m_pClockTimer)
            m_pClockTimer->stop();
    }
    QTimer::singleShot(kRemoveDelayMs, this, &IconWidget::removeIconDelay);
}

void IconWidget::removeIconDelay()
{
    // Two removals queued for a single icon reach here with the stack already empty.
    if (m_listIcon.isEmpty())
        return;
    m_listIcon.removeLast();
    showTopIcon();
}

void IconWidget::addIconProgressBarSLOT(int value)
{
    // Shown on each value; only removeIconSLOT hides it again.
    ui->progressBar->show();
    ui->progressBar->setValue(value);
}

#include "moc_IconWidget.cpp"
