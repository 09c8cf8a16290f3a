/*
 * Measures an arc through three clicks. CalcValues stores the circle centre as the one calc point,
 * plus two values: the arc angle in radians and the radius. Drawing and rect methods rebuild the
 * arc in widget coordinates from the clicks and the centre, while creation previews an arc ending
 * at the cursor until the third click is placed. HitTestBody accepts a point only on the arc's own
 * side of the chord. ChangeObjValAtIndex edits only the radius, by scaling the clicks about the
 * centre.
 */
#include "CLArc.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeLabel.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

CLArc::CLArc()
    : CLThreeClickCircle(TypeArc, QStringLiteral("A"))
{
}

CLArc::~CLArc()
{
    CCLBaseObject::ClearObject();
}

bool CLArc::HasCentre() const
{
    // Four points (three clicks and the anchor) and a computed centre.
    return m_vecPoints.size() == 4 && m_vecCalcPoints.size() == 1;
}

QPointF CLArc::PreviewEnd() const
{
    return m_vecPoints.size() == 3 ? m_vecPoints.at(2) : m_ptCursor;
}

int CLArc::HitTestLabel(const QPoint& widget, int& index)
{
    if (m_vecPoints.isEmpty())
        return 0;
    // The anchor, the last point, is reported as hit.
    index = m_vecPoints.size() - 1;
    // The angle is shown as stored, without the scale rate.
    const QString text = GetValueText(m_listValues.value(0), false);
    return TextLabelBox(worldToWidget(m_vecPoints.last()), text).contains(widget) ? 2 : 0;
}

void CLArc::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n < 1 || n > 3)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    if (n == 1) {
        // One click gives only a pick area around it.
        addPointRect(w0, 30, rects);
        return;
    }
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint wc = worldToWidget(m_ptCursor);
    // With two clicks placed and the cursor on either of them, the circle is undefined, so only
    // the two pick areas are added.
    if (n == 2 && (isNearPoint(wc, w0) || isNearPoint(wc, w1))) {
        addPointRect(w0, 30, rects);
        addPointRect(w1, 30, rects);
        return;
    }
    const QPoint x = worldToWidget(PreviewEnd());
    // The circle is fitted in widget coordinates here, so its rects match the screen.
    if (isCircleDefined(w0, w1, x)) {
        const QPoint mc = circleFrom3Points(w0, w1, x);
        addCircleRects(mc, pointDistance(w0, mc), rects);
    } else {
        // Nearly straight on screen: the arc lies along its clicks.
        addSegmentRects(w0, w1, rects);
        addSegmentRects(w1, x, rects);
    }
    // The live label shows the arc angle of the preview points.
    rects.append(TextLabelBox(wc, GetValueText(arcAngle3Points(w0, w1, x), false)));
}

void CLArc::GetObjectRects(QList<QRect>& rects)
{
    if (!HasCentre())
        return;
    const QPoint wm = worldToWidget(m_vecCalcPoints.at(0));
    // The radius is measured from the centre to the first click, in widget pixels.
    addCircleRects(wm, pointDistance(worldToWidget(m_vecPoints.at(0)), wm), rects);
    addPointRect(wm, 30, rects);
    rects.append(TextLabelBox(worldToWidget(m_vecPoints.at(3)), GetValueText(m_listValues.value(0), false)));
}

void CLArc::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF p0 = m_vecPoints.at(0), p1 = m_vecPoints.at(1), p2 = m_vecPoints.at(2);
    const QPointF m = circleFrom3PointsF(p0, p1, p2);
    m_vecCalcPoints.append(m);
    // Value 0 is the arc angle and value 1 the radius; ChangeObjValAtIndex and GetValueIndex rely
    // on index 1 being the radius.
    m_listValues.append(arcAngle3PointsF(p0, p1, p2));
    m_listValues.append(pointDistanceF(p0, m));
}

QString CLArc::GetValueText(float value, bool force)
{
    if (GetCurSequence() < 0 && !force)
        return QString();
    // An angle in radians: no unit.
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("A"), NumberText(value), QString(),
                       OtherLabelModes::Empty);
}

int CLArc::HitTestBody(const QPoint& widget)
{
    if (!HasCentre())
        return 0;
    const QPointF p0 = m_vecPoints.at(0), p1 = m_vecPoints.at(1), p2 = m_vecPoints.at(2);
    const QPointF m = m_vecCalcPoints.at(0);
    const QPointF q = widgetToWorld(widget);
    // Points of one arc see the chord p0-p2 under one angle; the other arc's
    // points under its supplement.
    const float f = vertexAngleF(p0, p1, p2);
    const float l = vertexAngleF(p0, q, p2);
    // A difference of 5 degrees or more from the arc's own angle rejects q.
    if (std::fabs(l - f) >= 5.0f)
        return 0;
    if (std::fabs(l - 90.0f) < 10.0f && std::fabs(f - 90.0f) < 10.0f) {
        // Near a half circle both arcs see the chord under about 90 degrees:
        // the line from q to the middle click crosses the chord inside the
        // circle only when q lies on the other arc.
        QPointF x;
        if (!lineIntersectionF(p0, p2, q, p1, x))
            return 0;
        // The crossing must lie farther from the centre than the first click; on or inside the
        // circle rejects q.
        if (!(pointDistanceF(m, p0) < pointDistanceF(m, x)))
            return 0;
    }
    const QPoint wm = worldToWidget(m);
    // Finally q must lie near the full circle outline, tested in widget space.
    return isNearCircle(widget, wm, pointDistance(worldToWidget(p0), wm)) ? 3 : 0;
}

void CLArc::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 1 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    drawArc3Points(painter, w0, w1, w2, worldToWidget(m_vecCalcPoints.at(0)));
    if (drawLabel)
        DrawTextLabel(painter, worldToWidget(m_vecPoints.at(3)), GetValueText(m_listValues.at(0), false));
    drawThickPoint(painter, w0);
    drawThickPoint(painter, w1);
    drawThickPoint(painter, w2);
}

void CLArc::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 2 || n == 3) {
        const QPoint w0 = worldToWidget(m_vecPoints.at(0));
        const QPoint w1 = worldToWidget(m_vecPoints.at(1));
        const QPoint wc = worldToWidget(m_ptCursor);
        const QPointF end = PreviewEnd();
        const bool nearClick = n == 2 && (isNearPoint(wc, w0) || isNearPoint(wc, w1));
        // The preview arc is fitted in world coordinates and only then mapped to the widget.
        if (!nearClick && isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), end)) {
            const QPointF m = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), end);
            drawArc3Points(painter, w0, w1, worldToWidget(end), worldToWidget(m));
            const QString text = GetValueText(arcAngle3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), end), false);
            drawTextBox(painter, TextLabelBox(wc, text), text);
        }
    }
    for (const QPointF& p : qAsConst(m_vecPoints))
        drawThickPoint(painter, worldToWidget(p));
}

bool CLArc::ChangeObjValAtIndex(int index, float pixels)
{
    // Only the radius (index 1) can be set, and only to a finite value of at least 0.0001.
    if (!CheckComplete() || m_listValues.size() <= 1 || index != 1 || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    // The centre is computed first if it is missing, since scaling needs it.
    if (m_vecCalcPoints.isEmpty())
        CalcValues();
    // The clicks are scaled about the centre from the stored radius to the new one, then the
    // values are recomputed from the moved clicks.
    ScaleClicksAboutCentre(m_vecCalcPoints.at(0), m_listValues.at(1), pixels);
    CalcValues();
    return true;
}

int CLArc::GetValuesPerItem()
{
    return 2;
}

int CLArc::GetValueKind(int index)
{
    if (index == 0)
        return KindRadian;
    if (index == 1)
        return KindRadius;
    return KindNone;
}

int CLArc::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindRadius ? 1 : -1;
}

int CLArc::GetDrawKind()
{
    return 4;
}

void CLArc::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete() || m_vecCalcPoints.isEmpty())
        return;
    const QPointF p0 = m_vecPoints.at(0), p1 = m_vecPoints.at(1), p2 = m_vecPoints.at(2);
    const QPointF m = m_vecCalcPoints.at(0);
    // The ends in the order in which the arc runs from the first to the second
    // as QLineF::angleTo measures: the sense whose angle is the arc's.
    const double f = QLineF(p0, m).angleTo(QLineF(p2, m));
    const double g = QLineF(p2, m).angleTo(QLineF(p0, m));
    // The central angle of the arc that contains the middle click, in degrees: 360 minus twice the
    // inscribed angle at that click.
    const float v = 360.0f - 2.0f * vertexAngleF(p0, p1, p2);
    // Float rounding of the inscribed angle can miss both senses by more than
    // the tolerance; the nearer one is then still the arc's.
    const double df = std::fabs(double(v) - f);
    const double dg = std::fabs(double(v) - g);
    // Forward is chosen when its mismatch is within 0.0001, or when the backward sense is not
    // within tolerance and forward is no worse.
    const bool forward = df < 0.0001 || (dg >= 0.0001 && df <= dg);
    // Centre first, then the two ends in the chosen order, all in image coordinates.
    points.append(worldToImage(m));
    points.append(worldToImage(forward ? p0 : p2));
    points.append(worldToImage(forward ? p2 : p0));
}

void CLArc::SetLanguage(int language)
{
    m_nLanguage = language;
    // Language 1 selects the English name; any other value selects the other name.
    m_strName = language == 1 ? QStringLiteral("Arc") : QString::fromUtf8("弧");
}
