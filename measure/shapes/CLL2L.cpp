#include "CLL2L.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

namespace {

// Averages in float and converts back, so the result carries float precision; for (1,2) and (3,6)
// it gives (2,4).
QPointF midpoint(const QPointF& a, const QPointF& b)
{
    return QPointF(double((float(a.x()) + float(b.x())) * 0.5f), double((float(a.y()) + float(b.y())) * 0.5f));
}

} // namespace

CLL2L::CLL2L()
    : CLFixedClickShape(TypeL2L, 4, QStringLiteral("L"))
{
}

CLL2L::~CLL2L()
{
    CCLBaseObject::ClearObject();
}

void CLL2L::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    const QPoint c = worldToWidget(m_ptCursor);
    QPointF from, to;
    if (n == 1) {
        shapegeo::extensionEnds(worldToWidget(m_vecPoints.at(0)), c, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
        return;
    }
    if (n < 2 || n > 4)
        return;
    const QPointF& p0 = m_vecPoints.at(0);
    const QPointF& p1 = m_vecPoints.at(1);
    const QPoint a = worldToWidget(p0);
    const QPoint b = worldToWidget(p1);
    if (n == 2 || n == 3) {
        shapegeo::extensionEnds(a, b, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
    }
    if (n == 2)
        return;
    const QPoint q = worldToWidget(m_vecPoints.at(2));
    const QPointF end = n == 3 ? m_ptCursor : m_vecPoints.at(3);
    const QPointF mid = midpoint(m_vecPoints.at(2), end);
    const QPointF foot = perpendicularFootF(p0, p1, mid);
    if (n == 3) {
        shapegeo::extensionEnds(q, c, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
        addSegmentRects(worldToWidget(shapegeo::nearerEnd(p0, p1, foot)), worldToWidget(foot), rects);
        addSegmentRects(worldToWidget(foot), worldToWidget(mid), rects);
        // The live value sits at the cursor, so its box is added as well as the lines.
        rects.append(LiveLabelBox(c, pointDistanceF(foot, mid)));
        addPointRect(a, 30, rects);
        addPointRect(b, 30, rects);
        addPointRect(q, 30, rects);
        return;
    }
    addSegmentRects(a, b, rects);
    addSegmentRects(q, worldToWidget(end), rects);
    addSegmentRects(worldToWidget(mid), worldToWidget(foot), rects);
    addSegmentRects(a, worldToWidget(foot), rects);
    rects.append(LiveLabelBox(c, pointDistanceF(foot, mid)));
    for (int i = 0; i < 4; ++i)
        addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
}

void CLL2L::GetObjectRects(QList<QRect>& rects)
{
    // Only the finished shape has object rects: the anchor must be the fifth point and CalcValues
    // must have stored its two derived points.
    if (m_vecPoints.size() != 5 || m_vecCalcPoints.size() != 2)
        return;
    const QPoint f = worldToWidget(m_vecCalcPoints.at(1));
    addSegmentRects(worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)), rects);
    addSegmentRects(worldToWidget(m_vecPoints.at(2)), worldToWidget(m_vecPoints.at(3)), rects);
    addSegmentRects(worldToWidget(m_vecCalcPoints.at(0)), f, rects);
    addSegmentRects(f, worldToWidget(m_vecPoints.at(1)), rects);
    for (int i = 0; i < 5; ++i)
        addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
    rects.append(AnchorLabelBox());
}

bool CLL2L::CanMovePoint(const QPointF& to, int index)
{
    // Index 4 is the anchor, which may go anywhere; at least four points must exist because all
    // four are copied below.
    if (index < 0 || index > 4 || m_vecPoints.size() < 4)
        return false;
    if (index == 4)
        return true;
    // The drag is tested on a copy with the moved point replaced, so the stored points stay
    // unchanged when it is refused.
    QPointF p[4] = {m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2), m_vecPoints.at(3)};
    p[index] = to;
    if (index <= 1) // line 1 moved: its midpoint's foot on line 2
        return shapegeo::isFootInPicture(perpendicularFootF(p[2], p[3], midpoint(p[0], p[1])));
    return shapegeo::isFootInPicture(perpendicularFootF(p[0], p[1], midpoint(p[2], p[3])));
}

bool CLL2L::CanAddPoint(const QPointF& point)
{
    if (m_vecPoints.size() != 3)
        return true;
    return shapegeo::isFootInPicture(
        perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), midpoint(m_vecPoints.at(2), point)));
}

void CLL2L::CalcValues()
{
    if (!CheckComplete())
        return;
    // Both lists are cleared first, so repeated calls replace the values instead of appending.
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF mid = midpoint(m_vecPoints.at(2), m_vecPoints.at(3));
    const QPointF foot = perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), mid);
    m_vecCalcPoints.append(mid);
    m_vecCalcPoints.append(foot);
    m_listValues.append(pointDistanceF(foot, mid));
}

QString CLL2L::GetValueText(float value, bool force)
{
    // Without a sequence number the label is empty unless force asks for it.
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("L"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::Empty);
}

int CLL2L::HitTestBody(const QPoint& widget)
{
    // The connector needs the derived points, so a shape whose CalcValues has not run is never
    // hit.
    if (m_vecPoints.size() < 4 || m_vecCalcPoints.size() < 2)
        return 0;
    if (isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)))
        || isNearSegment(widget, worldToWidget(m_vecPoints.at(2)), worldToWidget(m_vecPoints.at(3)))
        || isNearSegment(widget, worldToWidget(m_vecCalcPoints.at(0)), worldToWidget(m_vecCalcPoints.at(1))))
        return 3;
    return 0;
}

void CLL2L::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Nothing is drawn until CalcValues has filled both derived points and the one value.
    if (!CheckComplete() || m_vecCalcPoints.size() != 2 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF& foot = m_vecCalcPoints.at(1);
    QPoint w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = worldToWidget(m_vecPoints.at(i));
    const QPoint f = worldToWidget(foot);
    drawLine(painter, w[0], w[1]);
    drawLine(painter, w[2], w[3]);
    drawLine(painter, worldToWidget(shapegeo::nearerEnd(m_vecPoints.at(0), m_vecPoints.at(1), foot)), f);
    drawLine(painter, worldToWidget(m_vecCalcPoints.at(0)), f);
    if (drawLabel)
        DrawAnchorLabel(painter);
    // Handles are drawn last, over the lines and label; the foot and midpoint get none.
    shapegeo::drawThickPoints(painter, w, 4);
}

void CLL2L::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n < 1 || n > 3)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    QPointF from, to;
    if (n == 1) {
        // With the cursor on the first point the direction is undefined, so only the point is
        // shown.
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
    shapegeo::extensionEnds(a, b, from, to);
    drawDashLineF(painter, from, to);
    if (n == 3) {
        const QPoint q = worldToWidget(m_vecPoints.at(2));
        if (!isNearPoint(q, c)) {
            const QPointF mid = midpoint(m_vecPoints.at(2), m_ptCursor);
            const QPointF foot = perpendicularFootF(p0, p1, mid);
            const QPoint f = worldToWidget(foot);
            drawLine(painter, worldToWidget(shapegeo::nearerEnd(p0, p1, foot)), f);
            drawLine(painter, f, worldToWidget(mid));
            drawLine(painter, q, c);
            shapegeo::extensionEnds(q, c, from, to);
            drawDashLineF(painter, from, to);
            DrawLiveLabel(painter, c, pointDistanceF(foot, mid));
        }
        drawThickPoint(painter, q);
    }
    drawThickPoint(painter, a);
    drawThickPoint(painter, b);
}

bool CLL2L::ChangeObjValAtIndex(int index, float pixels)
{
    // Refuses any index but 0, a non-finite length and lengths under 0.0001, and needs the derived
    // points from CalcValues.
    if (!CheckComplete() || m_listValues.isEmpty() || m_vecCalcPoints.size() < 2 || index != 0
        || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    const float current = m_listValues.first();
    const QPointF mid = m_vecCalcPoints.at(0);
    const QPointF foot = m_vecCalcPoints.at(1);
    QPointF moved;
    // The midpoint is moved along the line from the foot through it, scaled to the new length.
    // Example: foot (4,0), mid (4,6), current 6 and pixels 9 give ratio 1.5 and moved (4,9).
    if (current > 0.001f) {
        const float ratio = pixels / current;
        moved = QPointF(double(float(foot.x()) + float(mid.x() - foot.x()) * ratio),
                        double(float(foot.y()) + float(mid.y() - foot.y()) * ratio));
    } else {
        // Line 2 crosses line 1 at its midpoint: no side, take the left of line 1.
        moved = foot + double(pixels) * shapegeo::leftNormal(m_vecPoints.at(0), m_vecPoints.at(1));
    }
    const QPointF shift = moved - mid;
    m_vecPoints[2] += shift;
    m_vecPoints[3] += shift;
    CalcValues();
    return true;
}

int CLL2L::GetValuesPerItem()
{
    return 1;
}

int CLL2L::GetValueKind(int index)
{
    // Value 0 is the only value and is a length; GetValueIndex maps the kind back to that index.
    return index == 0 ? KindLength : KindNone;
}

int CLL2L::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

int CLL2L::GetDrawKind()
{
    return 9;
}

void CLL2L::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    // The anchor, point 4, is not a key point; the four clicked points go out in image
    // coordinates.
    for (int i = 0; i < 4; ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

void CLL2L::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"线间距", "L2L", "線間距"};
    // Language 0 and 1 pick their own entries; any other value, negative included, picks the
    // third.
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
