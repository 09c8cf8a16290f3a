/*
 * One tile of the history column: it shows the file's name, and an image label that the loaders
 * fill, which the column reaches through imageLabel(). The tile turns dark while the pointer is
 * over it or while it is selected, and m_bSelected decides whether leaving turns it white again. A
 * click toggles the selection. Selecting emits a signal, so the column can deselect the other
 * tiles, and tells the hub which image to edit. The close button asks first, then removes the
 * entry from the hub and deletes the file.
 */
#include "SnapHistoryGrid.h"
#include "ui_SnapHistoryGrid.h"

#include "ErrorBox.h"
#include "Globals.h"
#include "MessagePassing.h"

#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

namespace {

const QString kDark = QStringLiteral("QWidget#widget{background-color:rgb(30, 30, 30);}");
const QString kWhite = QStringLiteral("QWidget#widget{background-color:rgb(255, 255, 255);}");

} // namespace

SnapHistoryGrid::SnapHistoryGrid(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SnapHistoryGrid)
{
    ui->setupUi(this);
    scaleToScreen();

    // The icon file is chosen by the resolution index and scaled to the button's already-scaled
    // width.
    const QPixmap icon = QPixmap(QStringLiteral(":/res/MainWindow/btnClose_%1.png").arg(g_nResolutionType))
                             .scaledToWidth(ui->btnClose->width(), Qt::SmoothTransformation);
    ui->btnClose->setIcon(QIcon(icon));
    ui->btnClose->setIconSize(ui->btnClose->size());
    ui->btnClose->hide();
    connect(ui->btnClose, &QToolButton::clicked, this, &SnapHistoryGrid::btnCloseClick);
    // With the filter on itself, eventFilter sees the tile's own Enter, Leave and mouse-release
    // events.
    installEventFilter(this);
}

SnapHistoryGrid::~SnapHistoryGrid()
{
    delete ui;
}

void SnapHistoryGrid::scaleToScreen()
{
    // The tile truncates, its children round: the thumbnail then fills the
    // tile's width at every size index.
    const float factor = float(g_nResolutionType) * 0.1f;
    resize(int(float(width()) * factor), int(float(height()) * factor));
    for (QWidget* child : ui->widget->findChildren<QWidget*>()) {
        // Sizes are rounded in double and positions are rounded with the float factor; only the
        // tile itself truncates.
        child->resize(qRound(double(child->width()) * g_nResolutionType / 10.0),
                      qRound(double(child->height()) * g_nResolutionType / 10.0));
        child->move(qRound(float(child->x()) * factor), qRound(float(child->y()) * factor));
    }
}

void SnapHistoryGrid::setImageFile(const QFileInfo& file, int index)
{
    m_fileInfo = file;
    m_nIndex = index;
    ui->labName->setText(file.fileName());
}

QLabel* SnapHistoryGrid::imageLabel() const
{
    return ui->labImg;
}

void SnapHistoryGrid::setDark(bool dark)
{
    ui->widget->setStyleSheet(dark ? kDark : kWhite);
}

void SnapHistoryGrid::select()
{
    m_bSelected = true;
    setDark(true);
}

void SnapHistoryGrid::deselect()
{
    // Returns early when the tile is not selected, so the style sheet is not set again needlessly.
    if (!m_bSelected)
        return;
    m_bSelected = false;
    setDark(false);
}

bool SnapHistoryGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (!m_bSelected)
            setDark(true);
        ui->btnClose->show();
        break;
    case QEvent::Leave:
        if (!m_bSelected)
            setDark(false);
        ui->btnClose->hide();
        break;
    // A second click deselects without telling the hub or emitting anything.
    case QEvent::MouseButtonRelease:
        if (!m_bSelected) {
            m_bSelected = true;
            emit seclectSIGNAL();
            setDark(true);
            MessagePassing::instance()->setEditImage(m_fileInfo.filePath());
        } else {
            m_bSelected = false;
            setDark(false);
        }
        break;
    default:
        break;
    }
    // Returning false lets the widget go on handling every event.
    return false;
}

QString SnapHistoryGrid::deleteQuestion(const QString& path)
{
    // The path comes from a hand-editable file: the operator sees which file goes.
    return languageText(QStringLiteral("确认删除该图片文件吗？"), QStringLiteral("Is remove this image now?"),
                        QStringLiteral("確認刪除該圖片文件嗎？"))
           + QLatin1Char('\n') + path;
}

void SnapHistoryGrid::btnCloseClick()
{
    // Kept before the question, and the box belongs to the window: a rebuild
    // while the question is open may delete this tile.
    const int index = m_nIndex;
    const QString path = m_fileInfo.filePath();

    QMessageBox box(QMessageBox::Question, QString(), deleteQuestion(path), QMessageBox::Ok | QMessageBox::Cancel,
                    window());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() != QMessageBox::Ok)
        return;

    // The hub entry is removed before the file, using the values saved before the question.
    MessagePassing::instance()->removeImageHistory(index, path);
    // Only a regular file is deleted: the entry may name a folder or a link.
    const QFileInfo target(path);
    if (target.isFile() && !target.isSymLink())
        QFile::remove(path);
}

#include "moc_SnapHistoryGrid.cpp"
