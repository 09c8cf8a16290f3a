/*
 * Finds the centre lines of two parallel strips from five clicks and measures between them.
 * centreLine1 and centreLine2 each build a line halfway between an edge and its parallel copy, the
 * copy having the first edge's length. They also give the feet of the edge ends and of the
 * measured point on that line. CalcValues stores D0, D1, D2, D3, K and G in that order, plus |K -
 * G|. Drawing, rects and hit tests read those six points, so CalcValues must run before them.
 * While a strip is still being clicked, the same helpers follow the cursor in place of the missing
 * click.
 */
#include "CLCL2CL.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

namespace {

// Midpoint, added and halved in float.
QPointF half(const QPointF& a, const QPointF& b)
{
    return QPointF(double((float(a.x()) + float(b.x())) * 0.5f), double((float(a.y()) + float(b.y())) * 0.5f));
}

} // namespace

CLCL2CL::CLCL2CL()
    : CLFixedClickShape(TypeCL2CL, 5, QStringLiteral("L"))
{
}

// Each edge copy is q - halfEdge to q + halfEdge, so it has the first edge's length and is centred
// on q.
QPointF CLCL2CL::halfEdge() const
{
    const QPointF d = m_vecPoints.at(1) - m_vecPoints.at(0);
    return QPointF(double(float(d.x()) * 0.5f), double(float(d.y()) * 0.5f));
}

// b and a are the ends of the edge copy through q. Then m2 - m1 equals P1 - P0, so m1 and m2 span
// a line parallel to the edge and halfway to the copy.
CLCL2CL::CentreLine CLCL2CL::centreLine1(const QPointF& q) const
{
    const QPointF h = halfEdge();
    const QPointF& p0 = m_vecPoints.at(0);
    const QPointF& p1 = m_vecPoints.at(1);
    const QPointF a = q + h;
    const QPointF b = q - h;
    // Halfway between the first edge and its parallel through q.
    const QPointF m1 = half(p0, b);
    const QPointF m2 = half(p1, a);
    CentreLine line;
    line.footFirst = perpendicularFootF(m1, m2, p0);
    line.footSecond = perpendicularFootF(m1, m2, p1);
    line.foot = perpendicularFootF(m1, m2, q);
    const QPointF footA = perpendicularFootF(m1, m2, a);
    const QPointF footB = perpendicularFootF(m1, m2, b);
    // The span that covers both the first edge and the edge copy through q.
    if (pointDistanceF(line.footFirst, line.foot) <= pointDistanceF(line.footSecond, line.foot)) {
        line.from = footB;
        line.to = line.footSecond;
    } else {
        line.from = line.footFirst;
        line.to = footA;
    }
    return line;
}

// Line through mid(P3, P4) -/+ halfEdge, parallel to the first edge. Its G0 and G1 are the feet of
// an edge-length segment centred on P3, and foot is G, the foot of P4.
CLCL2CL::CentreLine CLCL2CL::centreLine2(const QPointF& p3, const QPointF& p4) const
{
    const QPointF h = halfEdge();
    const QPointF mid = half(p3, p4);
    const QPointF m3 = mid - h;
    const QPointF m4 = mid + h;
    CentreLine line;
    line.footFirst = perpendicularFootF(m3, m4, p3 - h);
    line.footSecond = perpendicularFootF(m3, m4, p3 + h);
    line.foot = perpendicularFootF(m3, m4, p4);
    const QPointF footB = perpendicularFootF(m3, m4, p4 - h);
    const QPointF footA = perpendicularFootF(m3, m4, p4 + h);
    if (pointDistanceF(line.footFirst, line.foot) <= pointDistanceF(line.footSecond, line.foot)) {
        line.from = footB;
        line.to = line.footSecond;
    } else {
        line.from = line.footFirst;
        line.to = footA;
    }
    return line;
}

void CLCL2CL::drawnPart(const QPointF& a, const QPointF& b, const QPointF& foot, QPoint& from, QPoint& to) const
{
    // Ordered along the strips' direction, so that strips drawn right to left
    // or upright are drawn and hit in full; a first edge without length makes
    // the lines upright, as the feet take them.
    QPointF u = m_vecPoints.at(1) - m_vecPoints.at(0);
    if (std::fabs(u.x()) < 0.0001)
        u = QPointF(0.0, 1.0);
    // Projects the two ends and the foot on u and keeps the lowest and highest. Ties keep the
    // earlier point, so a foot inside the span changes nothing.
    const QPointF* ends[3] = {&a, &b, &foot};
    const QPointF* lo = ends[0];
    const QPointF* hi = ends[0];
    double tLo = QPointF::dotProduct(*lo, u);
    double tHi = tLo;
    for (const QPointF* p : ends) {
        const double t = QPointF::dotProduct(*p, u);
        if (t < tLo) {
            tLo = t;
            lo = p;
        }
        if (t > tHi) {
            tHi = t;
            hi = p;
        }
    }
    from = worldToWidget(*lo);
    to = worldToWidget(*hi);
}

void CLCL2CL::edgeCopy(const QPointF& q, QPoint& from, QPoint& to) const
{
    const QPointF h = halfEdge();
    from = worldToWidget(q - h);
    to = worldToWidget(q + h);
}

// Rect counterpart of DrawCreating, stage by stage. With n clicks, the cursor stands in for click
// n, so the live shape can be repainted.
void CLCL2CL::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    // Past four clicks every click is placed, and the finished shape's rects apply instead.
    if (n == 0 || n > 4)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint cur = worldToWidget(m_ptCursor);
    addPointRect(w0, 30, rects);
    if (n == 1) {
        if (!isNearPoint(cur, w0))
            addSegmentRects(w0, cur, rects);
        return;
    }
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    addPointRect(w1, 30, rects);
    addSegmentRects(w0, w1, rects);
    // While the cursor sits on P1 no edge copy is drawn, so none is covered.
    if (n == 2 && isNearPoint(cur, w1))
        return;
    QPoint from, to;
    const QPointF q = n == 2 ? m_ptCursor : m_vecPoints.at(2);
    edgeCopy(q, from, to);
    addSegmentRects(from, to, rects);
    addPointRect(worldToWidget(q), 30, rects);
    const CentreLine line1 = centreLine1(q);
    addSegmentRects(worldToWidget(line1.from), worldToWidget(line1.to), rects);
    if (n == 2)
        return;
    // w3 exists only once P3 is placed. A cursor on P3 means no second strip yet.
    const QPoint w3 = n == 4 ? worldToWidget(m_vecPoints.at(3)) : QPoint();
    if (n == 4 && isNearPoint(w3, cur))
        return;
    if (n == 4) {
        edgeCopy(m_vecPoints.at(3), from, to);
        addSegmentRects(from, to, rects);
        addPointRect(w3, 30, rects);
    }
    edgeCopy(m_ptCursor, from, to);
    addSegmentRects(from, to, rects);
    addPointRect(cur, 30, rects);
    if (n == 3)
        return;
    const CentreLine line2 = centreLine2(m_vecPoints.at(3), m_ptCursor);
    const QPointF k = perpendicularFootF(line1.footFirst, line1.footSecond, line2.foot);
    addSegmentRects(worldToWidget(line2.from), worldToWidget(line2.to), rects);
    // Both K-F0 and K-F1 are covered, because DrawCreating draws only one of them, chosen by the
    // cursor.
    addSegmentRects(worldToWidget(k), worldToWidget(line1.footFirst), rects);
    addSegmentRects(worldToWidget(k), worldToWidget(line1.footSecond), rects);
    addSegmentRects(worldToWidget(k), worldToWidget(line2.foot), rects);
    rects.append(LiveLabelBox(cur, pointDistanceF(k, line2.foot)));
}

void CLCL2CL::GetObjectRects(QList<QRect>& rects)
{
    // Needs the anchor appended and CalcValues run.
    if (m_vecPoints.size() != 6 || m_vecCalcPoints.size() != 6)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    addSegmentRects(w0, w1, rects);
    addPointRect(w0, 30, rects);
    addPointRect(w1, 30, rects);
    QPoint from, to;
    for (int i = 2; i <= 4; ++i) {
        edgeCopy(m_vecPoints.at(i), from, to);
        addSegmentRects(from, to, rects);
        addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
    }
    const QVector<QPointF>& d = m_vecCalcPoints;
    drawnPart(d.at(0), d.at(1), d.at(4), from, to);
    addSegmentRects(from, to, rects);
    drawnPart(d.at(2), d.at(3), d.at(5), from, to);
    addSegmentRects(from, to, rects);
    addSegmentRects(worldToWidget(d.at(4)), worldToWidget(d.at(5)), rects);
    rects.append(AnchorLabelBox());
}

// No placement or move is refused.
bool CLCL2CL::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLCL2CL::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

void CLCL2CL::CalcValues()
{
    // CheckComplete appends the anchor once the fifth click is in. Before that, the old derived
    // points stay.
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const CentreLine line1 = centreLine1(m_vecPoints.at(2));
    const CentreLine line2 = centreLine2(m_vecPoints.at(3), m_vecPoints.at(4));
    const QPointF k = perpendicularFootF(line1.footFirst, line1.footSecond, line2.foot);
    QPointF d0 = line1.from;
    QPointF d1 = line1.to;
    // Centre line 1 reaches as far as K.
    const float e0 = pointDistanceF(d0, k);
    const float e1 = pointDistanceF(d1, k);
    const float e01 = pointDistanceF(d0, d1);
    // If K lies beyond D1 (farther from D0 than D1 is), D1 becomes K. If it lies beyond D0, D0
    // becomes K. Example: D0 (-3,3), D1 (10,3), K (15,3) give e0 = 18, e1 = 5 and e01 = 13, so D1
    // = K.
    if (e0 > e1 && e0 > e01)
        d1 = k;
    else if (e0 < e1 && e01 < e1)
        d0 = k;
    m_vecCalcPoints << d0 << d1 << line2.from << line2.to << k << line2.foot;
    m_listValues.append(pointDistanceF(k, line2.foot));
}

QString CLCL2CL::GetValueText(float value, bool /*force*/)
{
    return layoutLabel(0, m_strName, sequenceNumber, QStringLiteral("L"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::Empty);
}

int CLCL2CL::HitTestBody(const QPoint& widget)
{
    // Any line of the body returns 3; otherwise 0. The label anchor takes no part.
    if (m_vecPoints.size() < 5 || m_vecCalcPoints.size() < 6)
        return 0;
    if (isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1))))
        return 3;
    QPoint from, to;
    // The drawn edge copies only: none runs through the label anchor.
    for (int i = 2; i <= 4; ++i) {
        edgeCopy(m_vecPoints.at(i), from, to);
        if (isNearSegment(widget, from, to))
            return 3;
    }
    const QVector<QPointF>& d = m_vecCalcPoints;
    drawnPart(d.at(0), d.at(1), d.at(4), from, to);
    if (isNearSegment(widget, from, to))
        return 3;
    drawnPart(d.at(2), d.at(3), d.at(5), from, to);
    if (isNearSegment(widget, from, to))
        return 3;
    if (isNearSegment(widget, worldToWidget(d.at(4)), worldToWidget(d.at(5))))
        return 3;
    return 0;
}

void CLCL2CL::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Drawn only when completed, with the six derived points and one value present.
    if (!CheckComplete() || m_vecCalcPoints.size() != 6 || m_listValues.size() != GetValuesPerItem())
        return;
    // The five clicks get thick points; the anchor, being no handle, does not. Edge and copies are
    // dashed, centre-line parts solid, K-G dashed.
    QPoint handles[5];
    for (int i = 0; i < 5; ++i)
        handles[i] = worldToWidget(m_vecPoints.at(i));
    shapegeo::drawThickPoints(painter, handles, 5);
    drawDashLine(painter, handles[0], handles[1]);
    QPoint from, to;
    for (int i = 2; i <= 4; ++i) {
        edgeCopy(m_vecPoints.at(i), from, to);
        drawDashLine(painter, from, to);
    }
    const QVector<QPointF>& d = m_vecCalcPoints;
    drawnPart(d.at(0), d.at(1), d.at(4), from, to);
    drawLine(painter, from, to);
    drawnPart(d.at(2), d.at(3), d.at(5), from, to);
    drawLine(painter, from, to);
    drawDashLine(painter, worldToWidget(d.at(4)), worldToWidget(d.at(5)));
    if (drawLabel)
        DrawAnchorLabel(painter);
}

void CLCL2CL::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 0 || n > 4)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint cur = worldToWidget(m_ptCursor);
    drawThickPoint(painter, w0);
    if (n == 1) {
        if (!isNearPoint(cur, w0))
            drawDashLine(painter, w0, cur);
        return;
    }
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    drawThickPoint(painter, w1);
    drawDashLine(painter, w0, w1);
    if (n == 2 && isNearPoint(w1, cur))
        return;
    QPoint from, to;
    // At two clicks the cursor plays P2 and gets no thick point.
    const QPointF q = n == 2 ? m_ptCursor : m_vecPoints.at(2);
    if (n >= 3)
        drawThickPoint(painter, worldToWidget(q));
    edgeCopy(q, from, to);
    drawDashLine(painter, from, to);
    const CentreLine line1 = centreLine1(q);
    drawLine(painter, worldToWidget(line1.from), worldToWidget(line1.to));
    if (n == 2)
        return;
    if (n == 3) {
        edgeCopy(m_ptCursor, from, to);
        drawDashLine(painter, from, to);
        return;
    }
    const QPoint w3 = worldToWidget(m_vecPoints.at(3));
    if (isNearPoint(w3, cur))
        return;
    drawThickPoint(painter, w3);
    edgeCopy(m_vecPoints.at(3), from, to);
    drawDashLine(painter, from, to);
    edgeCopy(m_ptCursor, from, to);
    drawDashLine(painter, from, to);
    drawThickPoint(painter, cur);
    const CentreLine line2 = centreLine2(m_vecPoints.at(3), m_ptCursor);
    drawLine(painter, worldToWidget(line2.from), worldToWidget(line2.to));
    const QPointF k = perpendicularFootF(line1.footFirst, line1.footSecond, line2.foot);
    const bool towardsFirst =
        pointDistanceF(line2.footFirst, line2.foot) <= pointDistanceF(line2.footSecond, line2.foot);
    drawLine(painter, worldToWidget(k), worldToWidget(towardsFirst ? line1.footFirst : line1.footSecond));
    drawDashLine(painter, worldToWidget(k), worldToWidget(line2.foot));
    DrawLiveLabel(painter, cur, pointDistanceF(k, line2.foot));
}

bool CLCL2CL::ChangeObjValAtIndex(int index, float pixels)
{
    // Rejects NaN, infinity, zero and negative targets, and any index but 0.
    if (!CheckComplete() || m_listValues.isEmpty() || m_vecCalcPoints.size() < 6 || index != 0
        || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    const float current = m_listValues.first();
    const QPointF k = m_vecCalcPoints.at(4);
    const QPointF g = m_vecCalcPoints.at(5);
    QPointF moved;
    // Scales K -> G by pixels / current. Example: current 20 and pixels 30 give ratio 1.5, so G
    // moves another half of K -> G.
    if (current > 0.001f) {
        const float ratio = pixels / current;
        moved = QPointF(double(float(k.x()) + float(g.x() - k.x()) * ratio),
                        double(float(k.y()) + float(g.y() - k.y()) * ratio));
    } else {
        // Strip 2's centre line lies on centre line 1: no side, take the left
        // of the first edge.
        moved = k + double(pixels) * shapegeo::leftNormal(m_vecPoints.at(0), m_vecPoints.at(1));
    }
    // P3 and P4 move by the same shift, so strip 2 keeps its width and direction. P2 and the first
    // edge stay put.
    const QPointF shift = moved - g;
    m_vecPoints[3] += shift;
    m_vecPoints[4] += shift;
    CalcValues();
    return true;
}

int CLCL2CL::GetValuesPerItem()
{
    return 1;
}

int CLCL2CL::GetValueKind(int index)
{
    // Only index 0 carries a value, a length; GetValueIndex maps back.
    return index == 0 ? KindLength : KindNone;
}

int CLCL2CL::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

int CLCL2CL::GetDrawKind()
{
    return 8;
}

void CLCL2CL::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    // May append the anchor. The five clicks are reported in image coordinates without the anchor.
    if (!CheckComplete())
        return;
    for (int i = 0; i < 5; ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

void CLCL2CL::SetLanguage(int language)
{
    m_nLanguage = language;
    // The name stays "L" whatever the language.
    m_strName = QStringLiteral("L");
}
