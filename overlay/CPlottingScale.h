#pragma once

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

class QPainter;

// The scale bar: a horizontal bar 150 to 375 picture pixels long standing for
// 1, 2 or 5 times a power of ten in the current unit (stepping down to a
// smaller unit below 1), the value above it and the calibration's name below.
// Its centre is kept in picture pixels from the top-left corner, y down, and
// stored in "./CPlottingScale.ini". Part of the drawing layer.
class CPlottingScale
{
public:
    CPlottingScale();

    void SetCurScale(const QString& name, const QString& unit, double unitsPerPixel);
    void SetNameUnit(const QString& name, const QString& unit, double unitsPerPixel);
    // Chooses length, value and text; a ratio that is not a positive number
    // changes nothing.
    void SetUnit(const QString& unit, double unitsPerPixel);
    int GetBarLength() const { return m_nBarLength; }
    int GetBarValue() const { return m_nBarValue; }
    QString GetValueText() const { return m_strValueText; }
    QString GetName() const { return m_strName; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    void SetLineWidth(int width) { m_nLineWidth = width; }
    int GetLineWidth() const { return m_nLineWidth; }
    // The factor of the painted font (view width / picture width); the text
    // box is measured anew with it.
    void SetTextScale(float factor);
    void SetFontPixelSize(int pixels);
    QFont GetFont() const { return m_font; }
    // The font the texts are painted and measured with: GetFont() scaled by
    // the text scale.
    QFont PaintFont() const;
    // Leaves snapshot mode and measures the text box; returns the bar length.
    int UpdateTextSize();
    // Enters snapshot mode with the picture's width as reference and measures
    // the text box; returns the bar length.
    int UpdateTextSizeForImage(const QSize& imageSize);
    QSize GetBoxSize() const { return QSize(m_nBoxWidth, m_nBoxHeight); }
    // The bar's centre in overlay pixels.
    QPoint MapPos() const;
    QPointF GetPos() const { return m_pos; }
    void SetPos(const QPointF& pos) { m_pos = pos; }

    void Paint(QPainter* painter) const;
    bool HitTest(const QPoint& view) const;
    void BeginMove() { m_dragOrigin = m_pos; }
    // Movement since the grabbing press, in overlay pixels.
    void MoveBy(const QPoint& movement);
    void Repaint() const;
    void SavePos() const;
    void ReadPos();

    static QString PosFile();

private:
    void ChooseBar(const QString& unit, double unitsPerPixel);
    QSize MeasureText(const QString& text) const;
    void MeasureBox();
    int HalfLength() const;
    QRect TextBox() const;

    int m_nLineWidth = 1;
    bool m_bVisible = true;
    QString m_strName = QStringLiteral("default");
    int m_nBarLength = 0;
    QString m_strValueText;
    QFont m_font;
    int m_nBoxWidth = -1;
    int m_nBoxHeight = -1;
    QPointF m_pos = QPointF(200.0, 60.0);
    QPointF m_dragOrigin;
    bool m_bSnapshot = false;
    int m_nRefWidth = 0;
    float m_fTextScale = 1.0f;
    int m_nBarValue = 0;
};
