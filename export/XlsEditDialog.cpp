/*
 * Edits workbook export templates on a table grid of kGridSize by kGridSize cells. The user places
 * one kBlockSize-square chart block, one time-stamp cell and free caption texts. loadTemplate()
 * and btnSaveDelay() share one file layout. Positions above the row under the chart block are
 * stored as absolute grid points with a _UP key. Positions from that row down are stored as
 * offsets from the block's left column on that row, with a _DOWN key. The add buttons double as
 * state: a disabled button means its item is placed, and saving requires both to be disabled.
 */
#include "XlsEditDialog.h"
#include "ui_XlsEditDialog.h"

#include "ErrorBox.h"
#include "ExportTemplates.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TemplateFiles.h"
#include "XlsLineEdit.h"

#include <QDate>
#include <QDebug>
#include <QHeaderView>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

// Captions of a default template shown in English, and the only content writeEnglishDefaults()
// writes.
const QStringList kEnglishCaptions{QStringLiteral("Corporate:"), QStringLiteral("Product:"),
                                   QStringLiteral("Operator:"), QStringLiteral("Date:")};

// (-1, -1) is the "not placed" marker; either coordinate at -1 counts as unplaced.
bool isPlaced(QPoint p)
{
    return p.x() != -1 && p.y() != -1;
}

} // namespace

XlsEditDialog::XlsEditDialog(QWidget* parent)
    : TemplateEditor(parent)
    , ui(new Ui::XlsEditDialog)
{
    ui->setupUi(this);
    scaleButtonBar();
    initTexts();
    // Fixed sections keep every grid cell at the size set in the form.
    ui->tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(ui->btnAddImage, &QToolButton::clicked, this, &XlsEditDialog::btnAddImageClick);
    connect(ui->btnSubImage, &QToolButton::clicked, this, &XlsEditDialog::btnSubImageClick);
    connect(ui->btnAddTime, &QToolButton::clicked, this, &XlsEditDialog::btnAddTimeClick);
    connect(ui->btnSubTime, &QToolButton::clicked, this, &XlsEditDialog::btnSubTimeClick);
    connect(ui->btnSave, &QToolButton::clicked, this, &XlsEditDialog::btnSaveClick);
    setUpList(templatefiles::workbookFolder(), ui->scrollAreaList, ui->widget_grid, ui->btnAddTemplate,
              ui->btnSubTemplate, ui->btnReName, ui->btnSave);
}

XlsEditDialog::~XlsEditDialog()
{
    delete ui;
}

void XlsEditDialog::scaleButtonBar()
{
    QWidget* bar = ui->widget_btn;
    // The bar height is scaled by g_nResolutionType tenths: with 15, a 40-pixel limit becomes 60.
    bar->setMaximumHeight(int(float(bar->maximumHeight() * g_nResolutionType) * 0.1f));
    bar->setMinimumHeight(int(float(bar->minimumHeight() * g_nResolutionType) * 0.1f));
}

void XlsEditDialog::initTexts()
{
    // Each button gets its simplified Chinese, English and traditional Chinese texts in that
    // order, kept under its object name; textFor() chooses the one shown.
    const auto add = [this](QToolButton* button, const char* zh, const char* en, const char* tw) {
        const QStringList texts{QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)};
        m_mapText.insert(button->objectName(), texts);
        button->setText(textFor(texts));
    };
    add(ui->btnAddTemplate, "添加模板", "Add Template", "添加模板");
    add(ui->btnSubTemplate, "删除模板", "Del Template", "刪除模板");
    add(ui->btnReName, "重命名模板", "Rename Template", "重命名模板");
    add(ui->btnSave, "保存模板", "Save Template", "保存模板");
    add(ui->btnAddImage, "添加图表", "Add Chart", "添加圖表");
    add(ui->btnSubImage, "清除图表", "Clear Chart", "清除圖表");
    add(ui->btnAddTime, "添加时间戳", "Add Time Stamp", "添加時間戳");
    add(ui->btnSubTime, "清除时间戳", "Clear Time Stamp", "清除時間戳");
}

bool XlsEditDialog::inGrid(QPoint cell) const
{
    return cell.x() >= 0 && cell.y() >= 0 && cell.x() < kGridSize && cell.y() < kGridSize;
}

bool XlsEditDialog::inBlock(QPoint cell) const
{
    // Always false while no chart is placed; otherwise the cell must fall inside the kBlockSize
    // square whose top-left is m_ptImagePos.
    return isPlaced(m_ptImagePos) && cell.x() >= m_ptImagePos.x() && cell.x() < m_ptImagePos.x() + kBlockSize
        && cell.y() >= m_ptImagePos.y() && cell.y() < m_ptImagePos.y() + kBlockSize;
}

void XlsEditDialog::loadTemplate(const QString& name)
{
    // The previous template's marks and captions are dropped first, so a missing key leaves its
    // item unplaced with its add button enabled.
    m_ptImagePos = QPoint(-1, -1);
    m_ptTimePos = QPoint(-1, -1);
    ui->tableWidget->clearContents();
    ui->btnAddImage->setEnabled(true);
    ui->btnAddTime->setEnabled(true);

    const QString path = templatefiles::templateFile(folder(), name);
    if (!path.isEmpty()) {
        const SettingsFile file(path);
        const QPoint image = templatePoint(file, QStringLiteral("imagePos")).value_or(QPoint(-1, -1));
        if (isPlaced(image))
            btnAddImage(image);
        // Offsets count from the row under the chart block, as read.
        const QPoint base(image.x(), image.y() + kBlockSize);
        const QPoint timeUp = templatePoint(file, QStringLiteral("timePos_UP")).value_or(QPoint(-1, -1));
        if (isPlaced(timeUp))
            btnAddTime(timeUp);
        else if (const auto down = templatePoint(file, QStringLiteral("timePos_DOWN")))
            btnAddTime(base + *down);

        const QVariant stored = file.value(QStringLiteral("strList"));
        // Any other stored type, or a missing key, gives no captions.
        QStringList captions = stored.type() == QVariant::String || stored.type() == QVariant::StringList
            ? stored.toStringList()
            : QStringList();
        // The default template's captions are replaced by English ones when the language setting
        // is 1.
        if (name == templatefiles::kDefaultName && MessagePassing::instance()->language() == 1)
            captions = kEnglishCaptions;
        captions = captions.mid(0, kMaxTemplateCaptions);
        // Caption k pairs with pos_k_UP, or otherwise with pos_k_DOWN; btnSaveDelay() writes them
        // in that same order.
        for (int k = 0; k < captions.size(); ++k) {
            const QPoint up = templatePoint(file, QStringLiteral("pos_%1_UP").arg(k)).value_or(QPoint(-1, -1));
            if (isPlaced(up))
                setCaption(up, captions.at(k));
            else
                setCaption(base + templatePoint(file, QStringLiteral("pos_%1_DOWN").arg(k)).value_or(QPoint(-1, -1)),
                           captions.at(k));
        }
    }
    ui->tableWidget->clearSelection();
}

void XlsEditDialog::setCaption(QPoint cell, const QString& text)
{
    // Cells past the grid are kept in the file but not shown.
    if (!inGrid(cell))
        return;
    QTableWidgetItem* item = ui->tableWidget->item(cell.y(), cell.x());
    if (!item) {
        item = new QTableWidgetItem;
        ui->tableWidget->setItem(cell.y(), cell.x(), item);
    }
    item->setText(text);
}

void XlsEditDialog::clearCell(QPoint cell)
{
    // takeItem() hands the item over, so it is deleted here; cells off the grid are ignored.
    if (inGrid(cell))
        delete ui->tableWidget->takeItem(cell.y(), cell.x());
}

void XlsEditDialog::showOverlap()
{
    showMessage(QStringLiteral("Error"),
                textFor({QStringLiteral("有叠加区域，添加未成功！"),
                         QStringLiteral("There is an overlapping area and the addition was unsuccessful!"),
                         QStringLiteral("有疊加區域，添加未成功！")}));
}

void XlsEditDialog::btnAddImageClick()
{
    const int r = ui->tableWidget->currentRow();
    const int c = ui->tableWidget->currentColumn();
    if (r < 0 || c < 0)
        return;
    // Only the time stamp is checked for overlap. Captions inside the new block are blanked by
    // btnAddImage().
    if (isPlaced(m_ptTimePos) && m_ptTimePos.x() >= c && m_ptTimePos.x() < c + kBlockSize && m_ptTimePos.y() >= r
        && m_ptTimePos.y() < r + kBlockSize) {
        showOverlap();
        return;
    }
    btnAddImage(QPoint(c, r));
}

void XlsEditDialog::btnAddImage(QPoint cell)
{
    // The position is kept even where part of the block falls off the grid; only on-grid cells are
    // painted.
    m_ptImagePos = cell;
    for (int dy = 0; dy < kBlockSize; ++dy) {
        for (int dx = 0; dx < kBlockSize; ++dx) {
            const QPoint p = cell + QPoint(dx, dy);
            if (!inGrid(p))
                continue;
            QTableWidgetItem* item = ui->tableWidget->item(p.y(), p.x());
            if (!item) {
                item = new QTableWidgetItem;
                ui->tableWidget->setItem(p.y(), p.x(), item);
            }
            item->setText(QString());
            item->setBackground(QColor(Qt::gray));
            // Enabled but not selectable or editable, so the block cannot be typed into.
            item->setFlags(Qt::ItemIsEnabled);
        }
    }
    ui->btnAddImage->setEnabled(false);
}

void XlsEditDialog::btnSubImageClick()
{
    if (isPlaced(m_ptImagePos)) {
        for (int dy = 0; dy < kBlockSize; ++dy) {
            for (int dx = 0; dx < kBlockSize; ++dx)
                clearCell(m_ptImagePos + QPoint(dx, dy));
        }
    }
    // Resetting after clearing lets a new chart be placed anywhere.
    m_ptImagePos = QPoint(-1, -1);
    ui->btnAddImage->setEnabled(true);
}

void XlsEditDialog::btnAddTimeClick()
{
    const int r = ui->tableWidget->currentRow();
    const int c = ui->tableWidget->currentColumn();
    if (r < 0 || c < 0)
        return;
    if (inBlock(QPoint(c, r))) {
        showOverlap();
        return;
    }
    btnAddTime(QPoint(c, r));
}

void XlsEditDialog::btnAddTime(QPoint cell)
{
    m_ptTimePos = cell;
    if (inGrid(cell)) {
        QTableWidgetItem* item = ui->tableWidget->item(cell.y(), cell.x());
        if (!item) {
            item = new QTableWidgetItem;
            ui->tableWidget->setItem(cell.y(), cell.x(), item);
        }
        // Today's date is only a preview: btnSaveDelay() skips this cell's text and stores just
        // its position.
        item->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        item->setBackground(QColor(Qt::gray));
        item->setFlags(Qt::ItemIsEnabled);
    }
    ui->btnAddTime->setEnabled(false);
}

void XlsEditDialog::btnSubTimeClick()
{
    if (isPlaced(m_ptTimePos))
        clearCell(m_ptTimePos);
    m_ptTimePos = QPoint(-1, -1);
    ui->btnAddTime->setEnabled(true);
}

void XlsEditDialog::btnSaveClick()
{
    // A cell still being edited commits its text when it loses the focus.
    ui->btnSave->setFocus();
    // The short delay gives the committed text time to reach the table before it is read.
    QTimer::singleShot(30, this, &XlsEditDialog::btnSaveDelay);
}

void XlsEditDialog::btnSaveDelay()
{
    XlsLineEdit* entry = currentEntry();
    if (!entry)
        return;
    const QString name = entry->text();
    const QString path = templatefiles::templateFile(folder(), name);
    // The default template is never overwritten; an unusable path also stops the save silently.
    if (name == templatefiles::kDefaultName || path.isEmpty())
        return;
    // An enabled add button means that item is not placed, and a template must have both.
    if (ui->btnAddImage->isEnabled()) {
        showMessage(QStringLiteral("Error"), textFor({QStringLiteral("请添加图表！"), QStringLiteral("Please add a Chart！"),
                                                      QStringLiteral("請添加圖表！")}));
        return;
    }
    if (ui->btnAddTime->isEnabled()) {
        showMessage(QStringLiteral("Error"),
                    textFor({QStringLiteral("请添加时间戳！"), QStringLiteral("Please add a Time Stamp！"),
                             QStringLiteral("請添加時間戳！")}));
        return;
    }

    QStringList texts;
    QList<QPoint> cells;
    // Row-major order fixes each caption's index k. The time cell is skipped even if it holds
    // text, and the chart block's cells are empty, so they drop out too.
    for (int r = 0; r < kGridSize; ++r) {
        for (int c = 0; c < kGridSize; ++c) {
            const QTableWidgetItem* item = ui->tableWidget->item(r, c);
            if (item && !item->text().isEmpty() && QPoint(c, r) != m_ptTimePos) {
                texts << item->text();
                cells << QPoint(c, r);
            }
        }
    }

    // The dividing row: anything above it is stored as UP and absolute, anything on or below it as
    // DOWN, relative to base.
    const int baseRow = m_ptImagePos.y() + kBlockSize;
    const QPoint base(m_ptImagePos.x(), baseRow);
    // Written as a whole and put in place of the old file only once complete.
    SettingsFile file(path);
    // Clearing first removes keys from an earlier save, such as a surplus pos_k or a time position
    // under the other key.
    file.clear();
    file.setValue(QStringLiteral("imagePos"), m_ptImagePos);
    // A time stamp placed beside the chart rows is still above baseRow and so is stored as UP.
    if (m_ptTimePos.y() < baseRow)
        file.setValue(QStringLiteral("timePos_UP"), m_ptTimePos);
    else
        file.setValue(QStringLiteral("timePos_DOWN"), m_ptTimePos - base);
    file.setValue(QStringLiteral("strList"), texts);
    for (int k = 0; k < cells.size(); ++k) {
        if (cells.at(k).y() < baseRow)
            file.setValue(QStringLiteral("pos_%1_UP").arg(k), cells.at(k));
        else
            file.setValue(QStringLiteral("pos_%1_DOWN").arg(k), cells.at(k) - base);
    }
    file.sync();
    // On a failed write, the user sees the path and the write error, and no success message is
    // shown.
    if (file.status() != QSettings::NoError) {
        qWarning() << "[Export] workbook template not saved:" << path;
        showSaveFailedBox(this, path, file.writeError());
        return;
    }
    showMessage(QStringLiteral("Success"), textFor({QStringLiteral("保存成功！"), QStringLiteral("Successfully saved！"),
                                                    QStringLiteral("保存成功！")}));
}

bool XlsEditDialog::writeEnglishDefaults(const QString& file, QString* reason)
{
    SettingsFile settings(file);
    // Only the caption list is written, with no positions, so loadTemplate() places these captions
    // through the DOWN fallback.
    settings.setValue(QStringLiteral("strList"), kEnglishCaptions);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (reason)
        *reason = settings.writeError();
    return false;
}

void XlsEditDialog::emitClosed()
{
    // Closing is announced through the MessagePassing singleton rather than through a signal of
    // this dialog.
    MessagePassing::instance()->emitXlsEditDialogClose();
}

#include "moc_XlsEditDialog.cpp"
