/*
 * Paints an X/Y axis marker at a world origin: a thick point, an arrow line m_nLength pixels
 * upward and one rightward, each labelled at its far end. The constructor measures the label font
 * once, so Draw can size the label boxes without taking font metrics again.
 */
#include "AxisItem.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

AxisItem::AxisItem()
{
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // One wide character's share of fifteen, so "X" and "Y" fit whatever font stands in.
    m_nCharWidth = metrics.horizontalAdvance(QString(15, QChar(0x8D62))) / 15;
    m_nCharHeight = metrics.height();
}

void AxisItem::Draw(QPainter* painter) const
{
    if (!m_bVisible)
        return;
    const QPoint o = worldToWidgetNoPan(m_origin);
    drawThickPoint(painter, o);
    drawArrowLine(painter, QPoint(o.x(), o.y() - m_nLength), o, true, false);
    drawArrowLine(painter, QPoint(o.x() + m_nLength, o.y()), o, true, false);
    // The Y box sits over the top end, with its centre 5 px above it.
    drawTextBox(painter, QRect(o.x(), o.y() - m_nLength - m_nCharHeight / 2 - 5, m_nCharWidth, m_nCharHeight),
                QStringLiteral("Y"));
    drawTextBox(painter, QRect(o.x() + m_nLength + 5, o.y() - m_nCharHeight / 2, m_nCharWidth, m_nCharHeight),
                QStringLiteral("X"));
}
