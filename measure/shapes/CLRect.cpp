/*
 * Draws and measures an axis-aligned rectangle from two clicked corners. CalcValues derives the
 * other two corners plus the perimeter, area, width and height, in that order, which GetValueKind
 * maps to kinds. While drawing, the rubber band runs from the first corner to liveCorner.
 * GetCreatingRects, UpdateObject and DrawCreating handle the same cases and put the live perimeter
 * at the cursor. A finished rectangle is hit-tested on its four sides. ChangeObjValAtIndex
 * rescales the width or height by moving the second corner.
 */
#include "CLRect.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

namespace {

// |a - b| of one coordinate as the shape computes sides: the difference in
// double, then squared and rooted in single precision.
float side(double a, double b)
{
    // Example: side(1.0, 3.5) = 2.5, because the sign is dropped.
    const float d = float(a - b);
    return std::sqrt(d * d);
}

} // namespace

CLRect::CLRect()
    : CLFixedClickShape(TypeRect, 2, QStringLiteral("C"))
{
}

float CLRect::perimeterOf(const QPointF& a, const QPointF& b)
{
    // Example: corners (0,0) and (4,3) give 2 * (4 + 3) = 14.
    return 2.0f * (side(a.x(), b.x()) + side(a.y(), b.y()));
}

QPointF CLRect::liveCorner() const
{
    // Needs at least one point. Once the third point (the label anchor) exists, the second corner
    // is still used.
    return m_vecPoints.size() == 1 ? m_ptCursor : m_vecPoints.at(1);
}

void CLRect::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    // There is nothing to show before the first click, or once the anchor is placed.
    if (n != 1 && n != 2)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    // While the cursor is still on the first corner, only that corner's small area is added.
    if (n == 1 && isNearPoint(a, c)) {
        addPointRect(a, 15, rects);
        return;
    }
    addRectBorderRects(a, worldToWidget(liveCorner()), rects);
    rects.append(LiveLabelBox(c, perimeterOf(m_vecPoints.at(0), liveCorner())));
}

void CLRect::GetObjectRects(QList<QRect>& rects)
{
    if (m_vecPoints.size() != 3 || m_vecCalcPoints.size() != 2)
        return;
    addRectBorderRects(worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)), rects);
    rects.append(AnchorLabelBox());
}

void CLRect::UpdateObject()
{
    // Without a repaint widget there is nothing to invalidate.
    if (!g_pRepaintWidget)
        return;
    const int n = m_vecPoints.size();
    if (n != 1 && n != 2)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    if (n == 1 && isNearPoint(a, c)) {
        updatePointArea(a, 30);
        return;
    }
    updateRectBorderArea(a, worldToWidget(liveCorner()));
    // The live label area is sized from the text of the perimeter scaled by GetScaleRate. force
    // makes even an unsequenced shape produce text to measure.
    const QString text = GetValueText(perimeterOf(m_vecPoints.at(0), liveCorner()) * GetScaleRate(), true);
    updateRect(fitRectInView(c, UpdateLabelSize(text)));
}

bool CLRect::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLRect::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

// Example: corners (1,2) and (5,7) give the derived corners (1,7) and (5,2), with perimeter 18,
// area 20, width 4 and height 5.
void CLRect::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF& p0 = m_vecPoints.at(0);
    const QPointF& p1 = m_vecPoints.at(1);
    m_vecCalcPoints.append(QPointF(p0.x(), p1.y()));
    m_vecCalcPoints.append(QPointF(p1.x(), p0.y()));
    const float w = side(p0.x(), p1.x());
    const float h = side(p0.y(), p1.y());
    m_listValues.append(2.0f * (w + h));
    m_listValues.append(w * h);
    m_listValues.append(w);
    m_listValues.append(h);
}

QString CLRect::GetValueText(float value, bool force)
{
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("C"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::SuffixOnly);
}

int CLRect::HitTestBody(const QPoint& widget)
{
    // The derived corners are needed because each side runs from a clicked corner to a derived
    // one.
    if (m_vecPoints.size() < 2 || m_vecCalcPoints.size() < 2)
        return 0;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    const QPoint d0 = worldToWidget(m_vecCalcPoints.at(0));
    const QPoint d1 = worldToWidget(m_vecCalcPoints.at(1));
    if (isNearSegment(widget, a, d0) || isNearSegment(widget, a, d1) || isNearSegment(widget, b, d0)
        || isNearSegment(widget, b, d1))
        return 3;
    return 0;
}

void CLRect::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Four values are required, so CalcValues must have run since the last change.
    if (!CheckComplete() || m_vecCalcPoints.size() != 2 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    drawRectLines(painter, a, b);
    if (drawLabel)
        DrawAnchorLabel(painter);
    const QPoint handles[2] = {a, b};
    shapegeo::drawThickPoints(painter, handles, 2);
}

void CLRect::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    // With the anchor placed, every point except the last one (the anchor) gets a handle.
    if (n >= 3) {
        for (int i = 0; i < n - 1; ++i)
            drawThickPoint(painter, worldToWidget(m_vecPoints.at(i)));
        return;
    }
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    // Until the cursor leaves the first corner, only that corner is drawn.
    if (n == 1 && isNearPoint(a, c)) {
        drawThickPoint(painter, a);
        return;
    }
    drawRectLines(painter, a, worldToWidget(liveCorner()));
    DrawLiveLabel(painter, c, perimeterOf(m_vecPoints.at(0), liveCorner()));
    if (n == 2)
        drawThickPoint(painter, a);
}

bool CLRect::ChangeObjValAtIndex(int index, float pixels)
{
    // Only the width (2) and height (3) can be typed. Non-finite or near-zero lengths are refused.
    if (!CheckComplete() || m_listValues.size() < GetValuesPerItem() || !std::isfinite(pixels) || pixels < 0.0001f
        || (index != 2 && index != 3))
        return false;
    const float current = m_listValues.at(index);
    const QPointF p0 = m_vecPoints.at(0);
    QPointF& p1 = m_vecPoints[1];
    // Example: p0 = (0,0) and p1 = (-4,3) with a width of 4 set to 8 give a ratio of 2, so p1.x
    // becomes -8 and the side stays to the left. A zero side has no direction, so it grows toward
    // +x or +y.
    if (double(current) > 0.0001) {
        // The side keeps its direction from the first corner.
        const float ratio = pixels / current;
        if (index == 2)
            p1.setX(p0.x() + double(ratio * float(p1.x() - p0.x())));
        else
            p1.setY(p0.y() + double(ratio * float(p1.y() - p0.y())));
    } else if (index == 2) {
        p1.setX(p0.x() + double(pixels));
    } else {
        p1.setY(p0.y() + double(pixels));
    }
    CalcValues();
    return true;
}

int CLRect::GetValuesPerItem()
{
    return 4;
}

int CLRect::GetValueKind(int index)
{
    switch (index) {
    case 0:
        return KindGirth;
    case 1:
        return KindArea;
    case 2:
        return KindWidth;
    case 3:
        return KindHeight;
    default:
        return KindNone;
    }
}

int CLRect::GetValueIndex(int kind, int /*item*/)
{
    // Perimeter and area have no index here, which matches ChangeObjValAtIndex accepting only 2
    // and 3.
    if (kind == KindWidth)
        return 2;
    if (kind == KindHeight)
        return 3;
    return -1;
}

int CLRect::GetDrawKind()
{
    return 2;
}

void CLRect::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    // Returns the two clicked corners in picture coordinates; the derived corners are left out.
    points.append(worldToImage(m_vecPoints.at(0)));
    points.append(worldToImage(m_vecPoints.at(1)));
}

void CLRect::SetLanguage(int language)
{
    m_nLanguage = language;
    // Language 1 selects the English name and any other value the other name.
    m_strName = language == 1 ? QStringLiteral("Rect") : QString::fromUtf8("矩形");
}
