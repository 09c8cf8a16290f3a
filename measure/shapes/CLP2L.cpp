/*
 * Measures the distance from a point to its perpendicular foot on a reference line taken as
 * infinite. Clicks come as two points of the line, the measured point, then the label anchor, and
 * the creating previews use the cursor for the next click. CalcValues stores the foot as the one
 * derived point and the distance as the one value. Drawing, hit testing, object rects and value
 * edits read them, so CalcValues must run after the points change. CanAddPoint and CanMovePoint
 * refuse positions whose foot falls outside the picture.
 */
#include "CLP2L.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

CLP2L::CLP2L()
    : CLFixedClickShape(TypeP2L, 3, QStringLiteral("L"))
{
}

CLP2L::~CLP2L()
{
    CCLBaseObject::ClearObject();
}

void CLP2L::GetCreatingRects(QList<QRect>& rects)
{
    // One point previews the reference line through the cursor. With two points the cursor acts as
    // the measured point. With three, the placed point is covered while the anchor is pending.
    const int n = m_vecPoints.size();
    const QPoint c = worldToWidget(m_ptCursor);
    QPointF from, to;
    if (n == 1) {
        shapegeo::extensionEnds(worldToWidget(m_vecPoints.at(0)), c, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
        return;
    }
    if (n != 2 && n != 3)
        return;
    const QPointF& p0 = m_vecPoints.at(0);
    const QPointF& p1 = m_vecPoints.at(1);
    const QPoint a = worldToWidget(p0);
    const QPoint b = worldToWidget(p1);
    const QPointF measured = n == 2 ? m_ptCursor : m_vecPoints.at(2);
    const QPointF foot = perpendicularFootF(p0, p1, measured);
    const QPoint f = worldToWidget(foot);
    addSegmentRects(a, b, rects);
    addSegmentRects(f, a, rects);
    if (n == 2) {
        // While the measured point follows the cursor, the whole line through foot and cursor is
        // covered, since DrawCreating draws its dashed extension.
        shapegeo::extensionEnds(f, c, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
    } else {
        addSegmentRects(f, worldToWidget(measured), rects);
    }
    addPointRect(a, 30, rects);
    addPointRect(b, 30, rects);
    // The third handle sits at the cursor until the measured point has been clicked.
    addPointRect(n == 2 ? c : worldToWidget(measured), 30, rects);
    rects.append(LiveLabelBox(c, pointDistanceF(foot, measured)));
}

void CLP2L::GetObjectRects(QList<QRect>& rects)
{
    // Object rects need the anchor as fourth point and the foot from CalcValues.
    if (m_vecPoints.size() != 4 || m_vecCalcPoints.size() != 1)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    const QPoint p = worldToWidget(m_vecPoints.at(2));
    const QPoint f = worldToWidget(m_vecCalcPoints.at(0));
    addSegmentRects(a, b, rects);
    addSegmentRects(f, p, rects);
    // Point 1 lies between the foot and point 0 whenever the foot is beyond
    // point 1, so this covers the extension from either end.
    addSegmentRects(f, a, rects);
    addPointRect(a, 30, rects);
    addPointRect(b, 30, rects);
    addPointRect(p, 30, rects);
    rects.append(AnchorLabelBox());
}

bool CLP2L::CanMovePoint(const QPointF& to, int index)
{
    // Index 3 is the anchor and moves freely. The other three are tested on a copy with the moved
    // one replaced, which needs at least three points.
    if (index < 0 || index > 3 || m_vecPoints.size() < 3)
        return false;
    if (index == 3)
        return true;
    QPointF p[3] = {m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2)};
    p[index] = to;
    return shapegeo::isFootInPicture(perpendicularFootF(p[0], p[1], p[2]));
}

bool CLP2L::CanAddPoint(const QPointF& point)
{
    // Only the third click, the measured point, is checked.
    if (m_vecPoints.size() != 2)
        return true;
    return shapegeo::isFootInPicture(perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), point));
}

void CLP2L::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF foot = perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    m_vecCalcPoints.append(foot);
    // Example: line (0,0) to (10,0) and point (3,4) give foot (3,0) and a value of 4.
    m_listValues.append(pointDistanceF(foot, m_vecPoints.at(2)));
}

QString CLP2L::GetValueText(float value, bool force)
{
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("L"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::Empty);
}

int CLP2L::HitTestBody(const QPoint& widget)
{
    // Without the derived foot there is no connector to test, so nothing is hit.
    if (m_vecPoints.size() < 3 || m_vecCalcPoints.isEmpty())
        return 0;
    if (isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1))))
        return 3;
    if (isNearSegment(widget, worldToWidget(m_vecCalcPoints.at(0)), worldToWidget(m_vecPoints.at(2))))
        return 3;
    return 0;
}

void CLP2L::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 1 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF& foot = m_vecCalcPoints.at(0);
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    const QPoint p = worldToWidget(m_vecPoints.at(2));
    const QPoint f = worldToWidget(foot);
    drawLine(painter, a, b);
    drawLine(painter, worldToWidget(shapegeo::nearerEnd(m_vecPoints.at(0), m_vecPoints.at(1), foot)), f);
    drawLine(painter, f, p);
    if (drawLabel)
        DrawAnchorLabel(painter);
    // Four handles are drawn, the foot among them, after the label so they stay on top.
    const QPoint handles[4] = {a, b, p, f};
    shapegeo::drawThickPoints(painter, handles, 4);
}

void CLP2L::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    // Only the stages before the measured point is placed are previewed.
    if (n < 1 || n > 2)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    QPointF from, to;
    if (n == 1) {
        if (!isNearPoint(a, c)) {
            drawLine(painter, a, c);
            shapegeo::extensionEnds(a, c, from, to);
            drawDashLineF(painter, from, to);
        }
        drawThickPoint(painter, a);
        return;
    }
    const QPointF& p0 = m_vecPoints.at(0);
    const QPointF& p1 = m_vecPoints.at(1);
    const QPoint b = worldToWidget(p1);
    drawLine(painter, a, b);
    // When the cursor sits on either line point the measurement guides are left out, leaving only
    // the line and its handles.
    if (!isNearPoint(a, c) && !isNearPoint(b, c)) {
        const QPointF foot = perpendicularFootF(p0, p1, m_ptCursor);
        const QPoint f = worldToWidget(foot);
        drawLine(painter, worldToWidget(shapegeo::nearerEnd(p0, p1, foot)), f);
        drawLine(painter, f, c);
        shapegeo::extensionEnds(f, c, from, to);
        drawDashLineF(painter, from, to);
        DrawLiveLabel(painter, c, pointDistanceF(foot, m_ptCursor));
    }
    drawThickPoint(painter, a);
    drawThickPoint(painter, b);
}

bool CLP2L::ChangeObjValAtIndex(int index, float pixels)
{
    // Refuses any index but 0, non-finite lengths and lengths under 0.0001, and a shape whose foot
    // has not been calculated.
    if (!CheckComplete() || m_listValues.isEmpty() || m_vecCalcPoints.isEmpty() || index != 0
        || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    const float current = m_listValues.first();
    const QPointF foot = m_vecCalcPoints.first();
    const QPointF p2 = m_vecPoints.at(2);
    // The measured point is moved along the foot-to-point direction to the new length. Example:
    // foot (3,0), point (3,4), current 4 and pixels 8 give ratio 2 and point (3,8). The foot stays
    // put, so CalcValues yields 8.
    if (current > 0.001f) {
        const float ratio = pixels / current;
        m_vecPoints[2] = QPointF(double(float(foot.x()) + float(p2.x() - foot.x()) * ratio),
                                 double(float(foot.y()) + float(p2.y() - foot.y()) * ratio));
    } else {
        // On the line the point has no side: take the left of point 0 -> point 1.
        m_vecPoints[2] = foot + double(pixels) * shapegeo::leftNormal(m_vecPoints.at(0), m_vecPoints.at(1));
    }
    CalcValues();
    return true;
}

int CLP2L::GetValuesPerItem()
{
    return 1;
}

int CLP2L::GetValueKind(int index)
{
    // Value 0 is the single length value; other indices have no kind.
    return index == 0 ? KindLength : KindNone;
}

int CLP2L::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

int CLP2L::GetDrawKind()
{
    return 10;
}

void CLP2L::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    // The three clicked points go out in image coordinates; the anchor is left out.
    for (int i = 0; i < 3; ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

void CLP2L::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"点线距", "P2L", "點線距"};
    // Language 0 and 1 pick their entries; any other value picks the third.
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
