/*
 * Shows the measurement data table, filled from the hub's updateMeasureDataSignal. A start and end
 * of -1 rebuild every row from a name list and a flat value list of nine values per name; any
 * other range rewrites the existing cells of those rows. Each header item carries its column index
 * in the decoration role, and a column's value kind is that index minus one, so reordering or
 * relabelling headers must keep that data. Header texts follow the hub language.
 */
#include "MeasureDataForm.h"
#include "ui_MeasureDataForm.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QHeaderView>

namespace {

// Ten columns: the name plus nine values, matching kValuesPerRow.
constexpr int kColumns = 10;
constexpr int kValuesPerRow = 9;
// The row count grows in whole blocks of this size.
constexpr int kRowStep = 100;

} // namespace

MeasureDataForm::MeasureDataForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MeasureDataForm)
{
    ui->setupUi(this);
    adaptToResolution();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    initTextMap();

    QHeaderView* horizontal = ui->tableWidget->horizontalHeader();
    horizontal->setFrameShape(QFrame::Box);
    horizontal->setFrameShadow(QFrame::Sunken);
    horizontal->setLineWidth(1);
    // int() drops any fraction of the scaled width; with n = 10 each section is 105 pixels wide.
    horizontal->setDefaultSectionSize(int(float(g_nResolutionType * 105) * 0.1f));
    horizontal->setStyleSheet(QStringLiteral("QHeaderView::section{height:%1px;}")
                                  .arg(QString::number(double(float(g_nResolutionType * 35) * 0.1f))));
    QHeaderView* vertical = ui->tableWidget->verticalHeader();
    vertical->setFrameShape(QFrame::Box);
    vertical->setFrameShadow(QFrame::Sunken);
    vertical->setLineWidth(1);

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::updateMeasureDataSignal, this, &MeasureDataForm::updatemeasureDataSlot);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &MeasureDataForm::changeLanguageSLOT);
    changeLanguageSLOT(hub->language());
}

MeasureDataForm::~MeasureDataForm()
{
    delete ui;
}

void MeasureDataForm::adaptToResolution()
{
    using namespace PanelHelpers;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    ui->widgetTitle->setMinimumHeight(scaledTrunc(ui->widgetTitle->minimumHeight()));
    scaleChildrenRounded(ui->widgetContent);
}

void MeasureDataForm::initTextMap()
{
    static const char* const headers[kColumns][3] = {
        {"名称", "Name", "名稱"},   {"距离", "Length", "距離"}, {"周长", "Girth", "周長"}, {"面积", "Area", "面積"},
        {"角度", "Angle", "角度"},  {"弧度", "Radian", "弧度"}, {"宽度", "Width", "寬度"}, {"高度", "High", "高度"},
        {"半径", "Radii", "半徑"},  {"直径", "D", "直徑"},
    };
    m_mapText.insert(QStringLiteral("labTitle"),
                     {QStringLiteral("测量数据"), QStringLiteral("Measure Data"), QStringLiteral("測量數據")});
    for (int i = 0; i < kColumns; ++i) {
        m_mapText.insert(QStringLiteral("HEADER_%1").arg(i), {QString::fromUtf8(headers[i][0]),
                                                              QString::fromUtf8(headers[i][1]),
                                                              QString::fromUtf8(headers[i][2])});
    }
}

void MeasureDataForm::changeLanguageSLOT(int language)
{
    ui->labTitle->setText(PanelHelpers::textAt(m_mapText, QStringLiteral("labTitle"), language));
    DataTableWidget* table = ui->tableWidget;
    for (int i = 0; i < kColumns; ++i) {
        QTableWidgetItem* item = table->horizontalHeaderItem(i);
        // A missing header gets a fresh item, which setHorizontalHeaderItem below hands to the
        // table.
        if (!item)
            item = new QTableWidgetItem;
        item->setText(PanelHelpers::currentText(m_mapText, QStringLiteral("HEADER_%1").arg(i)));
        // The header's role-1 value is the column's index; the data kind is one less.
        item->setData(Qt::DecorationRole, i);
        table->setHorizontalHeaderItem(i, item);
    }
    TextFit::fitTexts(this);
}

void MeasureDataForm::updatemeasureDataSlot(int start, int end, QList<QString> names, QList<QString> values)
{
    DataTableWidget* table = ui->tableWidget;
    // Column 0 holds the name and carries no kind.
    QList<int> kinds{-1};
    for (int c = 1; c < table->columnCount(); ++c) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(c);
        // A column without a header item gets -1 and is never written.
        kinds << (header ? header->data(Qt::DecorationRole).toInt() - 1 : -1);
    }
    if (start == -1 && end == -1)
        rebuildTable(names, values, kinds);
    else
        updateRows(start, end, names, values, kinds);
}

void MeasureDataForm::rebuildTable(const QList<QString>& names, const QList<QString>& values, const QList<int>& kinds)
{
    DataTableWidget* table = ui->tableWidget;
    const int n = names.size();
    // Every item goes; an edit armed on one of them must not catch the new ones.
    table->cancelEdit();
    // Clearing to zero rows first deletes every old item before any new one is made.
    table->setRowCount(0);
    // Rows are rounded up past the name count: 0 names give 100 rows, 250 give 300 and 100 give
    // 200. Rows past the names stay empty.
    table->setRowCount((n / kRowStep + 1) * kRowStep);
    for (int i = 0; i < n; ++i) {
        table->setItem(i, 0, new QTableWidgetItem(names.at(i)));
        for (int c = 1; c < kinds.size(); ++c) {
            const int kind = kinds.at(c);
            // A short value list leaves the missing cells empty instead of reading past it.
            if (kind < 0 || kind >= kValuesPerRow || kValuesPerRow * i + kind >= values.size())
                continue;
            // Row 2, column 4 (kind 3) reads values[9 × 2 + 3], which is values[21].
            table->setItem(i, c, new QTableWidgetItem(values.at(kValuesPerRow * i + kind)));
        }
    }
}

void MeasureDataForm::updateRows(int start, int end, const QList<QString>& names, const QList<QString>& values,
                                 const QList<int>& kinds)
{
    DataTableWidget* table = ui->tableWidget;
    // Selecting the shape's first row is reported like the operator's own click.
    table->setCurrentCell(start, 0);
    if (names.isEmpty())
        return;
    for (int r = start; r <= end; ++r) {
        // The value list here starts at row start, so row start + 1 reads from offset 9.
        const int offset = kValuesPerRow * (r - start);
        // With one name, every row in the range is renamed. With more names, only the start row is
        // written, and it gets the first name.
        QTableWidgetItem* nameCell = table->item(names.size() == 1 ? r : start, 0);
        // Rows past the last rebuild's names have no items, so their cells are skipped rather than
        // created.
        if (nameCell)
            table->setCellText(nameCell, names.first());
        for (int c = 1; c < kinds.size(); ++c) {
            QTableWidgetItem* cell = table->item(r, c);
            const int kind = kinds.at(c);
            if (!cell || kind < 0 || kind >= kValuesPerRow || offset + kind >= values.size())
                continue;
            // setCellText blocks the table's signals, so these writes are never taken for an
            // operator edit.
            table->setCellText(cell, values.at(offset + kind));
        }
    }
}

#include "moc_MeasureDataForm.cpp"
