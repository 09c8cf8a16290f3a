/*
 * Measures the straight length between two clicked points and can also show half of it with a
 * midpoint marker. Clicks give the two ends, then the label anchor. While the second end follows
 * the cursor, dashed perpendicular guides are drawn through both ends. CalcValues stores the one
 * length in m_listValues and no derived points, and drawing and value edits read it. The half text
 * and the midpoint marker both follow the p2pHalf label setting, read through IsCenterShown and
 * GetValueText.
 */
#include "CLP2P.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"

#include <QPainter>

#include <cmath>

namespace {

// Rounds the float midpoint to the nearest pixel; (0,0) and (3,1) give (1.5,0.5), which std::round
// takes to (2,1).
QPoint midpointMarker(QPoint a, QPoint b)
{
    const float x = (float(a.x()) + float(b.x())) * 0.5f;
    const float y = (float(a.y()) + float(b.y())) * 0.5f;
    return QPoint(int(std::round(x)), int(std::round(y)));
}

} // namespace

CLP2P::CLP2P()
    : CLFixedClickShape(TypeP2P, 2, QStringLiteral("L"))
{
}

CLP2P::~CLP2P()
{
    CCLBaseObject::ClearObject();
}

// Covers 1000 pixels on each side of through, along the perpendicular of direction, matching the
// dashed guides DrawCreating draws. Direction is passed normalized, so the reach is in pixels.
void CLP2P::addPerpendicularRects(QPoint through, QPointF direction, QList<QRect>& rects) const
{
    const QPointF base(through);
    addSegmentRects(shapegeo::rounded(base + 1000.0 * vecPerpLeft(direction)),
                    shapegeo::rounded(base + 1000.0 * vecPerpRight(direction)), rects);
}

void CLP2P::GetCreatingRects(QList<QRect>& rects)
{
    // One point: the segment to the cursor, both guides, both handles and the live label at the
    // cursor.
    if (m_vecPoints.size() == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint c = worldToWidget(m_ptCursor);
        addSegmentRects(a, c, rects);
        const QPointF n = vecNormalize(QPointF(c - a));
        addPerpendicularRects(a, n, rects);
        addPerpendicularRects(c, n, rects);
        addPointRect(a, 30, rects);
        addPointRect(c, 30, rects);
        rects.append(LiveLabelBox(c, pointDistanceF(m_vecPoints.at(0), m_ptCursor)));
    } else if (m_vecPoints.size() == 2) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint b = worldToWidget(m_vecPoints.at(1));
        const QPoint c = worldToWidget(m_ptCursor);
        addSegmentRects(a, b, rects);
        addPointRect(a, 30, rects);
        addPointRect(b, 30, rects);
        rects.append(LiveLabelBox(c, pointDistanceF(m_vecPoints.at(0), m_vecPoints.at(1))));
    }
}

void CLP2P::GetObjectRects(QList<QRect>& rects)
{
    // Object rects need the anchor as third point.
    if (m_vecPoints.size() != 3)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    addSegmentRects(a, b, rects);
    addPointRect(a, 30, rects);
    addPointRect(b, 30, rects);
    rects.append(AnchorLabelBox());
}

bool CLP2P::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    // No foot or guide constrains this shape, so every drag is accepted.
    return true;
}

bool CLP2P::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

void CLP2P::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    // Both lists are cleared first, so repeated calls replace the value instead of appending.
    m_listValues.clear();
    m_listValues.append(pointDistanceF(m_vecPoints.at(0), m_vecPoints.at(1)));
}

QString CLP2P::GetValueText(float value, bool force)
{
    if (GetCurSequence() < 0 && !force)
        return QString();
    const MeasureLabelSettings& settings = measureLabelSettings();
    const bool full = settings.p2pFull;
    const bool half = settings.p2pHalf;
    // With both label settings off the label has no text.
    if (!full && !half)
        return QString();

    const QString seq = QString::number(sequenceNumber);
    const QString length = NumberText(value);
    const QString halfLength = NumberText(value * 0.5f);
    QString first;
    QString halfLine;
    QString onlyHalf;
    // Modes 0 to 3 drop, in turn, the name, then the sequence, then the L= and Half= prefixes; any
    // other mode gives no text.
    switch (labelMode) {
    case 0:
        first = QStringLiteral("%1%2:L=%3").arg(m_strName, seq, length);
        halfLine = QStringLiteral("Half=%1").arg(halfLength);
        onlyHalf = QStringLiteral("%1%2:Half=%3").arg(m_strName, seq, halfLength);
        break;
    case 1:
        first = QStringLiteral("%1:L=%2").arg(seq, length);
        halfLine = QStringLiteral("Half=%1").arg(halfLength);
        onlyHalf = QStringLiteral("%1:Half=%2").arg(seq, halfLength);
        break;
    case 2:
        first = QStringLiteral("L=%1").arg(length);
        halfLine = QStringLiteral("Half=%1").arg(halfLength);
        onlyHalf = QStringLiteral("Half=%1").arg(halfLength);
        break;
    case 3:
        first = length;
        halfLine = halfLength;
        onlyHalf = halfLength;
        break;
    default:
        return QString();
    }
    // Half only: a single half-length line ending in a newline.
    if (!full)
        return QStringLiteral("%1%2\n").arg(onlyHalf, m_strSysUnit);
    // The full-length line ends in a newline, and the half-length line follows without one when
    // half is also on. In mode 2 that is L= with the length text and unit, a line break, then
    // Half= with the text for half the value and unit.
    QString text = QStringLiteral("%1%2\n").arg(first, m_strSysUnit);
    if (half)
        text += QStringLiteral("%1%2").arg(halfLine, m_strSysUnit);
    return text;
}

int CLP2P::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() < 2)
        return 0;
    // Only the segment between the two ends counts as the body; the guides do not.
    return isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1))) ? 3 : 0;
}

void CLP2P::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Nothing is drawn until CalcValues has set the value.
    if (!CheckComplete() || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint b = worldToWidget(m_vecPoints.at(1));
    drawLineWithEndTicks(painter, a, b, true);
    drawThickPoint(painter, a);
    drawThickPoint(painter, b);
    if (drawLabel)
        DrawAnchorLabel(painter);
    // The midpoint marker follows the same setting as the half-length text.
    if (IsCenterShown())
        drawThickPoint(painter, midpointMarker(a, b));
}

void CLP2P::DrawCreating(QPainter* painter)
{
    if (m_vecPoints.size() == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint c = worldToWidget(m_ptCursor);
        // With the cursor on point 0 the direction would be undefined, so only the point is drawn.
        if (isNearPoint(a, c)) {
            drawThickPoint(painter, a);
            return;
        }
        drawLineWithEndTicks(painter, a, c, true);
        const QPointF n = vecNormalize(QPointF(c - a));
        drawDashLineF(painter, QPointF(a) + 1000.0 * vecPerpLeft(n), QPointF(a) + 1000.0 * vecPerpRight(n));
        drawDashLineF(painter, QPointF(c) + 1000.0 * vecPerpLeft(n), QPointF(c) + 1000.0 * vecPerpRight(n));
        DrawLiveLabel(painter, c, pointDistanceF(m_vecPoints.at(0), m_ptCursor));
        if (IsCenterShown())
            drawThickPoint(painter, midpointMarker(a, c));
        drawThickPoint(painter, a);
    } else if (m_vecPoints.size() == 2) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint b = worldToWidget(m_vecPoints.at(1));
        const QPoint c = worldToWidget(m_ptCursor);
        drawLineWithEndTicks(painter, a, b, true);
        DrawLiveLabel(painter, c, pointDistanceF(m_vecPoints.at(0), m_vecPoints.at(1)));
        drawThickPoint(painter, a);
        drawThickPoint(painter, b);
        if (IsCenterShown())
            drawThickPoint(painter, midpointMarker(a, b));
    }
}

bool CLP2P::ChangeObjValAtIndex(int index, float pixels)
{
    // Refuses any index but 0, a missing value, non-finite lengths and lengths under 0.0001.
    if (!CheckComplete() || index != 0 || m_listValues.size() < GetValuesPerItem() || !std::isfinite(pixels)
        || pixels < 0.0001f)
        return false;
    const float old = m_listValues.first();
    const QPointF p0 = m_vecPoints.at(0);
    // Point 1 is moved along the direction from point 0, scaled to the new length. Example: (0,0)
    // and (3,4), old 5 and pixels 10 give factor 2 and point 1 at (6,8).
    if (old > 0.001f) {
        const float f = pixels / old;
        const QPointF p1 = m_vecPoints.at(1);
        m_vecPoints[1] = QPointF(double(float(p0.x()) + float(p1.x() - p0.x()) * f),
                                 double(float(p0.y()) + float(p1.y() - p0.y()) * f));
    } else {
        // No direction to keep: lay the line out level, to the right of point 0.
        m_vecPoints[1] = QPointF(double(float(p0.x()) + pixels), p0.y());
    }
    CalcValues();
    return true;
}

int CLP2P::GetValuesPerItem()
{
    return 1;
}

int CLP2P::GetValueKind(int index)
{
    return index == 0 ? KindLength : KindNone;
}

int CLP2P::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

int CLP2P::GetDrawKind()
{
    return 1;
}

void CLP2P::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    // Only the two ends go out, in image coordinates; the anchor is left out.
    points.append(worldToImage(m_vecPoints.at(0)));
    points.append(worldToImage(m_vecPoints.at(1)));
}

void CLP2P::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3][3] = {
        {"直线", "Line", "直線"},
        {"熔深", "MD", "熔深"},
        {"熔宽", "MW", "熔寬"},
    };
    // The row is picked by subMode and the column by language: 0 and 1 pick their own, any other
    // value the third.
    const int row = subMode == 0 ? 0 : (subMode == 1 ? 1 : 2);
    const int column = language == 0 ? 0 : (language == 1 ? 1 : 2);
    m_strName = QString::fromUtf8(names[row][column]);
}

bool CLP2P::IsCenterShown() const
{
    // Reads the label setting on each call rather than storing it in the shape.
    return measureLabelSettings().p2pHalf;
}
