#pragma once

#include <QList>
#include <QTableWidget>

// The measurement data table: a row click selects its shape on the overlay; a
// double-click on a length, angle, width, height, radius or diameter cell opens
// an editor whose typed value goes back to the overlay.
class DataTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit DataTableWidget(QWidget* parent = nullptr);
    ~DataTableWidget() override;

    // Writes a cell's text without it being taken for the operator's edit.
    void setCellText(QTableWidgetItem* item, const QString& text);
    // Forgets an armed edit, before the table's own rebuild.
    void cancelEdit();

public slots:
    void itemChangedSlot(QTableWidgetItem* item);
    void itemSelectionChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QList<int> m_listColumn;
    // The cell whose editor is open; only its own change counts as an edit.
    QTableWidgetItem* m_pArmedItem = nullptr;
};
