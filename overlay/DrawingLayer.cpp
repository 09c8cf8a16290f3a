/*
 * Draws the overlay's axis and calibrated scale bar, each with its own colour, on the painter it
 * is given. The scale bar's font size and unit are set here, and its position file is flushed on
 * destruction.
 */
#include "DrawingLayer.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "RulerSettings.h"

#include <QPainter>

DrawingLayer::DrawingLayer()
{
    // The default calibration: one millimetre per picture pixel.
    m_scale.SetNameUnit(QStringLiteral("default"), QStringLiteral("mm"), 1.0);
}

DrawingLayer::~DrawingLayer()
{
    // The bar's position, saved at the last release, reaches its file.
    RulerSettings::flushWrites();
}

void DrawingLayer::SetFontSize(int pixels)
{
    // Sizes below one pixel are ignored, so the last valid size stays.
    if (pixels < 1)
        return;
    m_nFontSize = pixels;
    m_scale.SetFontPixelSize(pixels);
    m_scale.Repaint();
}

int DrawingLayer::HitTestBrush(const QPoint& /*view*/) const
{
    // No brush is ever reported as hit.
    return -1;
}

void DrawingLayer::SetColors(const QColor& axis, const QColor& bar)
{
    // An invalid colour leaves that colour unchanged, so a caller can set just one of them.
    if (axis.isValid())
        m_axisColor = axis;
    if (bar.isValid())
        m_scaleColor = bar;
}

void DrawingLayer::SetBarCurScale(const QString& name, const QString& unit, double unitPerPixel)
{
    m_scale.SetCurScale(name, unit, unitPerPixel);
}

void DrawingLayer::SetBarUnit(const QString& unit, double unitPerPixel)
{
    m_scale.SetUnit(unit, unitPerPixel);
}

void DrawingLayer::DrawLayer(QPainter* painter)
{
    // The font is replaced only when the pixel size differs, keeping whatever family the painter
    // already has otherwise.
    if (painter->font().pixelSize() != m_nFontSize) {
        QFont font(g_strLabelFontFamily);
        font.setPixelSize(m_nFontSize);
        painter->setFont(font);
    }
    QPen savedPen;
    QBrush savedBrush;
    savePenBrush(painter, savedPen, savedBrush);
    QPen pen = savedPen;
    pen.setWidth(m_nAxisPenWidth);
    pen.setColor(m_axisColor);
    restorePenBrush(painter, pen, QBrush(Qt::NoBrush));
    m_axis.Draw(painter);
    pen.setColor(m_scaleColor);
    restorePenBrush(painter, pen, QBrush(Qt::NoBrush));
    m_scale.Paint(painter);
    // Puts back the caller's pen and brush, so later layers draw with their own settings.
    restorePenBrush(painter, savedPen, savedBrush);
}
