#pragma once

#include "TemplateEditor.h"

#include <QMap>
#include <QPoint>
#include <QStringList>

#include <optional>

class QSettings;

namespace Ui {
class XlsEditDialog;
}

// The workbook template editor: the template list at the left and a grid of
// 50 x 50 cells standing for the top-left cells of the exported sheet, where
// the chart block (10 x 10 cells for the title, picture and table), the time
// stamp and captions are placed. Built without a parent, application-modal,
// deleted once closed.
//
// Template file "<data folder>/Template/<name>.ini": "imagePos" the chart
// block's top-left cell; the time stamp and each caption k either as a cell
// ("timePos_UP", "pos_k_UP") when it lies above the row under the chart block,
// or as an offset from (chart column, that row) ("timePos_DOWN", "pos_k_DOWN"),
// which the export moves down with the number of measured items; "strList" the
// captions row by row.
class XlsEditDialog : public TemplateEditor
{
    Q_OBJECT

public:
    explicit XlsEditDialog(QWidget* parent = nullptr);
    ~XlsEditDialog() override;

    static constexpr int kGridSize = 50;
    static constexpr int kBlockSize = 10;

    // (-1, -1) while not placed.
    QPoint imagePos() const { return m_ptImagePos; }
    QPoint timePos() const { return m_ptTimePos; }

private slots:
    void btnAddImageClick();
    void btnAddImage(QPoint cell);
    void btnSubImageClick();
    void btnAddTimeClick();
    void btnAddTime(QPoint cell);
    void btnSubTimeClick();
    void btnSaveClick();
    void btnSaveDelay();

protected:
    void loadTemplate(const QString& name) override;
    bool writeEnglishDefaults(const QString& file, QString* reason) override;
    void emitClosed() override;

private:
    void scaleButtonBar();
    void initTexts();
    bool inGrid(QPoint cell) const;
    bool inBlock(QPoint cell) const;
    // Puts text into the cell's item, making an ordinary item where there is none.
    void setCaption(QPoint cell, const QString& text);
    void clearCell(QPoint cell);
    void showOverlap();

    Ui::XlsEditDialog* ui;
    QPoint m_ptImagePos{-1, -1};
    QPoint m_ptTimePos{-1, -1};
    QMap<QString, QStringList> m_mapText;
};
