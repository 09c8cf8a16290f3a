/*
 * Shared base of the focus-sweep and real-time fusion pages. setUpPage stores the form's parts,
 * which every other method reads, so it must run first. It also registers texts, wires the folder
 * row, writer and language signal, and builds a fixed scene holding one pixmap item.
 * changeLanguageSLOT walks the registered texts. resizeEvent keeps the preview box at 16:9 within
 * a width scaled by the size index. The result view can be handed to another parent and returned
 * to its home widget.
 */
#include "FusionPage.h"

#include "ErrorBox.h"
#include "FusionExport.h"
#include "Globals.h"
#include "LiveView.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

FusionPage::FusionPage(QWidget* parent)
    : QWidget(parent)
    , m_pWriter(new FusionPictureWriter(this))
{
}

void FusionPage::setUpPage(const Parts& parts, Qt::ScrollBarPolicy scrollBars)
{
    m_parts = parts;
    addText(parts.sizeLabel, "图像尺寸：", "Size:", "圖像尺寸：");
    addText(parts.saveBox, "保存图片", "Save Image", "保存圖片");
    addText(parts.folderLabel, "路径:", "Path:", "路徑:");
    addText(parts.chooseFolder, "选择", "Select", "選擇");
    addText(parts.exportButton, "导出", "Export", "導出");
    addText(parts.stop, "停止", "Stop", "停止");
    addText(parts.close, "退出", "Close", "退出");
    addText(parts.tips, "提示：建议从下向上移动", "Tip:Move from bottom to top", "提示：建議從下向上移動");
    addText(parts.reset, "重置", "Reset", "重置");
    // Which of these two the Start button shows depends on whether m_strStartKey is empty.
    m_listStartTexts = QStringList{QStringLiteral("开始"), QStringLiteral("Start"), QStringLiteral("開始")};
    m_listContinueTexts = QStringList{QStringLiteral("继续"), QStringLiteral("Continue"), QStringLiteral("繼續")};

    connect(parts.chooseFolder, &QToolButton::clicked, this, &FusionPage::btnPathClick);
    connect(m_pWriter, &FusionPictureWriter::written, this, &FusionPage::exportWritten);
    connect(MessagePassing::instance(), &MessagePassing::changeLanguageSIGNAL, this,
            &FusionPage::changeLanguageSLOT);
    // 100 ms after setup, the content widget is sized to its parent.
    QTimer::singleShot(100, this, &FusionPage::oneSecondDelay);

    // At rest: Stop is hidden, and Export, Close and Reset are disabled.
    parts.stop->hide();
    parts.exportButton->setEnabled(false);
    parts.close->setEnabled(false);
    parts.reset->setEnabled(false);

    m_pScene = new QGraphicsScene(this);
    QGraphicsView* view = parts.view;
    view->setScene(m_pScene);
    view->setInteractive(true);
    view->setVerticalScrollBarPolicy(scrollBars);
    view->setHorizontalScrollBarPolicy(scrollBars);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // A fixed 1920 by 1080 scene, which setSceneScale fits into the view.
    m_pScene->setSceneRect(0, 0, 1920, 1080);
    // One empty pixmap item at the origin, at Z value 0.
    m_pPixmapItem = m_pScene->addPixmap(QPixmap());
    m_pPixmapItem->setPos(0, 0);
    m_pPixmapItem->setZValue(0);
}

void FusionPage::addText(QWidget* widget, const char* zh, const char* en, const char* tw)
{
    // The list order is the language index 0, 1, 2 that changeLanguageSLOT looks up.
    m_listTexts.append({widget, QStringList{QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)}});
}

QFrame* FusionPage::getFrame() const
{
    return m_parts.preview;
}

QGraphicsView* FusionPage::graphicsView() const
{
    return m_parts.view;
}

bool FusionPage::viewAtHome() const
{
    return m_parts.view->parentWidget() == m_parts.viewHome;
}

void FusionPage::restoreGraphicsView()
{
    m_parts.view->setParent(m_parts.viewHome);
}

void FusionPage::alignButtons()
{
    const QSize size = m_parts.startSlot->size();
    QAbstractButton* start = m_parts.start;
    QAbstractButton* stop = m_parts.stop;
    start->resize(size);
    stop->resize(size);
    // Start and Stop keep their x and move onto Reset's row.
    start->move(start->x(), m_parts.reset->y());
    stop->move(stop->x(), m_parts.reset->y());
}

void FusionPage::setSceneScale()
{
    QGraphicsView* view = m_parts.view;
    const QRectF scene = m_pScene->sceneRect();
    if (scene.width() <= 0 || scene.height() <= 0)
        return;
    // For example, a 960 by 720 view gives sx 0.5 and sy 0.667. The smaller value, 0.5, is used,
    // so the whole scene fits with bands above and below.
    const float sx = float(view->width()) / float(scene.width());
    const float sy = float(view->height()) / float(scene.height());
    const float s = qMin(sx, sy);
    // The transform is cleared first so that repeated calls do not compound the scale.
    view->resetTransform();
    view->scale(s, s);
}

void FusionPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before the page was first shown its rows still have their default
    // sizes; the box follows the laid-out row.
    if (layout())
        layout()->activate();
    // 16:9, at most 896 wide at size index 10. The box asks for no width of
    // its own: the side pane is as wide as its pages need, and a box as wide
    // as its row would widen the pane, the row and the box again.
    int w = m_parts.previewRow->width();
    // At size index 10 this gives 896; at index 15 it gives 1344.
    const int most = int(float(g_nResolutionType * 896) * 0.1f);
    if (w > most)
        w = most;
    QFrame* preview = m_parts.preview;
    // Height is width times 9/16; for example, a width of 896 gives 504.
    const int h = int(w * 9 * 0.0625);
    // When the limits already match, nothing is set again.
    if (preview->minimumSize() == QSize(0, h) && preview->maximumSize() == QSize(w, h))
        return;
    preview->setMinimumSize(0, h);
    preview->setMaximumSize(w, h);
    // A live picture inside the box is told its new size.
    if (auto* picture = preview->findChild<LiveView*>())
        picture->setPendingSize(w, h);
}

void FusionPage::oneSecondDelay()
{
    m_parts.content->resize(m_parts.content->parentWidget()->size());
}

void FusionPage::changeLanguageSLOT(int language)
{
    // Any other index leaves every text as it is.
    if (language < 0 || language > 2)
        return;
    for (const Text& text : m_listTexts) {
        const QString shown = text.texts.value(language);
        // Checked as label, then button, then group box; a widget of any other kind is skipped.
        if (auto* label = qobject_cast<QLabel*>(text.widget))
            label->setText(shown);
        else if (auto* button = qobject_cast<QAbstractButton*>(text.widget))
            button->setText(shown);
        else if (auto* box = qobject_cast<QGroupBox*>(text.widget))
            box->setTitle(shown);
    }
    const QStringList& start = m_strStartKey.isEmpty() ? m_listStartTexts : m_listContinueTexts;
    m_parts.start->setText(start.value(language));
    TextFit::fitTexts(this);
}

void FusionPage::btnPathClick()
{
    const QString folder = fusionexport::chooseFolder(this);
    // A cancelled dialog leaves the field unchanged.
    if (!folder.isEmpty())
        m_parts.folder->setText(folder);
}

void FusionPage::exportWritten(const QString& path, bool ok, const QString& reason)
{
    // A successful write shows nothing; a failure shows the path and the system's reason.
    if (!ok)
        showSaveFailedBox(this, path, reason);
}

#include "moc_FusionPage.cpp"
