/*
 * Turns table events into hub messages. Each selection change reports the current row. A
 * double-click on an editable cell arms that one item, connects itemChanged and opens the item's
 * editor. When the armed item changes, the connection is dropped first, then the text is parsed
 * and the row, column code and value are sent. Closing any editor, or the form's rebuild, disarms
 * the item, so only the operator's own edit is forwarded.
 */
#include "DataTableWidget.h"
#include "DebugLog.h"

#include "MessagePassing.h"

#include <QDebug>
#include <QLocale>
#include <QMouseEvent>

#include <cmath>

namespace {

// Column codes as kept in m_listColumn, where the constructor maps each column index to the same
// code.
constexpr int kColumnLength = 1;
constexpr int kColumnRadius = 8;
constexpr int kColumnDiameter = 9;

bool isEditableColumn(int code)
{
    switch (code) {
    case 1: // length
    case 4: // angle
    case 6: // width
    case 7: // height
    case 8: // radius
    case 9: // diameter
        return true;
    default:
        return false;
    }
}

} // namespace

DataTableWidget::DataTableWidget(QWidget* parent)
    : QTableWidget(parent)
{
    for (int i = 0; i < 10; ++i)
        m_listColumn << i;
    connect(this, &QTableWidget::itemSelectionChanged, this, &DataTableWidget::itemSelectionChanged);
}

DataTableWidget::~DataTableWidget() = default;

void DataTableWidget::setCellText(QTableWidgetItem* item, const QString& text)
{
    const QSignalBlocker blocker(this);
    item->setText(text);
}

void DataTableWidget::itemSelectionChanged()
{
    MessagePassing::instance()->emitSelectItemFromIndex(currentRow());
}

void DataTableWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidgetItem* item = itemAt(event->pos());
    if (!item) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    const int column = item->column();
    const QString text = item->text();
    if (text == QLatin1String("0.00") || column < 0) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A column past the ten codes reads as 0, the name column, which is never editable.
    const int code = m_listColumn.value(column, 0);
    // A length cell whose text contains Avg, Max or Min is refused. The base handler is skipped
    // too, so no default editor opens either.
    if (code == kColumnLength
        && (text.contains(QLatin1String("Avg")) || text.contains(QLatin1String("Max"))
            || text.contains(QLatin1String("Min")))) {
        qCDebug(lcZeltora) << " can't change item";
        return;
    }
    if (isEditableColumn(code)) {
        cancelEdit();
        m_pArmedItem = item;
        // UniqueConnection keeps repeated double-clicks from connecting the slot more than once.
        connect(this, &QTableWidget::itemChanged, this, &DataTableWidget::itemChangedSlot, Qt::UniqueConnection);
        editItem(item);
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void DataTableWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    // A changed value has been committed by now; an editor closed unchanged
    // must not leave the next written cell to be taken for an edit.
    cancelEdit();
}

void DataTableWidget::cancelEdit()
{
    disconnect(this, &QTableWidget::itemChanged, this, &DataTableWidget::itemChangedSlot);
    m_pArmedItem = nullptr;
}

void DataTableWidget::itemChangedSlot(QTableWidgetItem* item)
{
    if (!item || item != m_pArmedItem)
        return;
    cancelEdit();

    const int row = item->tableWidget() ? item->row() : -1;
    const int column = item->tableWidget() ? item->column() : -1;
    int code = column >= 0 ? m_listColumn.value(column, 0) : 0;
    bool ok = false;
    // The C locale reads a dot as the decimal point whatever the system language is.
    double value = QLocale::c().toDouble(item->text().trimmed(), &ok);
    // "inf" and "nan" parse, but no shape can take them.
    if (!ok || !std::isfinite(value)) {
        ok = false;
        value = 0;
    }
    // The overlay takes a radius, so a typed diameter of 12.5 is sent as 6.25 under the radius
    // code.
    if (code == kColumnDiameter) {
        value *= 0.5;
        code = kColumnRadius;
    }
    MessagePassing::instance()->emitSetMeasureItemData(row, code, value, ok);
}

#include "moc_DataTableWidget.cpp"
