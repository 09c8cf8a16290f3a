/*
 * Keeps the click bookkeeping shared by fixed-click shapes. CheckComplete turns exactly m_nClicks
 * points into one more by copying the last click as the label anchor. AddPoint and MoveCursorPoint
 * repaint the creating rects before and after each change. The label helpers size the text and
 * keep each box inside the view.
 */
#include "CLFixedClickShape.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CLFixedClickShape::CLFixedClickShape(int type, int clicks, const QString& name)
    : m_nClicks(clicks)
{
    objectType = type;
    m_strName = name;
}

bool CLFixedClickShape::CheckComplete()
{
    // Example with 5 clicks: 6 points is already complete, 5 points gets the last one copied, and
    // 4 points is not complete.
    if (m_vecPoints.size() == m_nClicks + 1)
        return true;
    if (m_vecPoints.size() == m_nClicks) {
        m_vecPoints.append(m_vecPoints.last());
        return true;
    }
    return false;
}

bool CLFixedClickShape::HasEnoughPoints()
{
    return m_vecPoints.size() == m_nClicks;
}

void CLFixedClickShape::UpdateObject()
{
    // Without a repaint widget nothing is marked for update.
    if (!g_pRepaintWidget)
        return;
    QList<QRect> rects;
    GetCreatingRects(rects);
    updateRects(rects);
}

// The old rubber band is repainted from the state before the change, which is
// what a copy taken then would repaint, then the new one.
void CLFixedClickShape::AddPoint(const QPointF& point)
{
    UpdateObject();
    m_vecPoints.append(point);
    m_ptCursor = point;
    UpdateObject();
}

void CLFixedClickShape::MoveCursorPoint(const QPointF& point)
{
    UpdateObject();
    m_ptCursor = point;
    UpdateObject();
}

QRect CLFixedClickShape::AnchorLabelBox()
{
    return fitRectInView(worldToWidget(m_vecPoints.last()), FirstValueLabelSize());
}

void CLFixedClickShape::DrawAnchorLabel(QPainter* painter)
{
    // The pen is restored, so the label colour does not carry into later drawing.
    const QPen old = painter->pen();
    QPen labelPen = old;
    labelPen.setColor(m_colorText);
    painter->setPen(labelPen);
    const QRect box = AnchorLabelBox();
    drawTextBox(painter, box, FirstValueLabel());
    painter->setPen(old);
}

QRect CLFixedClickShape::LiveLabelBox(QPoint at, float pixels)
{
    // The value in picture pixels is scaled by GetScaleRate before formatting, so the label shows
    // the measured unit.
    return fitRectInView(at, UpdateLabelSize(GetValueText(pixels * GetScaleRate(), false)));
}

void CLFixedClickShape::DrawLiveLabel(QPainter* painter, QPoint at, float pixels)
{
    // Same text and box as LiveLabelBox, so the repainted area matches what is drawn.
    const QString text = GetValueText(pixels * GetScaleRate(), false);
    drawTextBox(painter, fitRectInView(at, UpdateLabelSize(text)), text);
}

QRect CLFixedClickShape::TextLabelBox(QPoint at, const QString& text)
{
    return fitRectInView(at, UpdateLabelSize(text));
}

void CLFixedClickShape::DrawTextLabel(QPainter* painter, QPoint at, const QString& text)
{
    const QPen old = painter->pen();
    QPen labelPen = old;
    labelPen.setColor(m_colorText);
    painter->setPen(labelPen);
    drawTextBox(painter, TextLabelBox(at, text), text);
    painter->setPen(old);
}
