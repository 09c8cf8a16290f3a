/*
 * Guards the clicks of a shape whose circle comes from three clicks. The second click must leave
 * the first and the third must not be collinear with the first two. A handle drag is tried on a
 * copy of the clicks and refused if it would break the circle. ScaleClicksAboutCentre rescales the
 * clicks about a centre for a new radius.
 */
#include "CLThreeClickCircle.h"

#include "MeasureGeometry.h"

namespace {

// Two clicks closer than this are one place: no third click could complete them.
constexpr float kSamePlace = 0.001f;

} // namespace

CLThreeClickCircle::CLThreeClickCircle(int type, const QString& name)
    : CLFixedClickShape(type, 3, name)
{
}

bool CLThreeClickCircle::CanAddPoint(const QPointF& point)
{
    // The only check with one click in is a separation of at least 0.001 world units, so clicks at
    // (10,10) and (10,10.0005) count as one place and the second is refused.
    if (m_vecPoints.size() == 1)
        return pointDistanceF(m_vecPoints.at(0), point) >= kSamePlace;
    if (m_vecPoints.size() == 2)
        return isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), point);
    return true;
}

bool CLThreeClickCircle::CanMovePoint(const QPointF& to, int index)
{
    // Before three clicks exist there is no circle to break, and indices past 2 are the label
    // anchor, so both cases are allowed.
    if (index < 0 || index > 2 || m_vecPoints.size() < 3)
        return true; // the label anchor goes anywhere
    QPointF clicks[3] = {m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2)};
    clicks[index] = to;
    return isCircleDefined(clicks[0], clicks[1], clicks[2]);
}

void CLThreeClickCircle::ScaleClicksAboutCentre(QPointF centre, float from, float to)
{
    // Each click keeps its direction from the centre and has its distance scaled by k in single
    // precision; with from 20 and to 30, k is 1.5 and a click 20 px right of the centre ends 30 px
    // right of it.
    if (from > 0.001f) {
        const float k = to / from;
        for (int i = 0; i < 3; ++i) {
            const QPointF p = m_vecPoints.at(i);
            const float x = float(centre.x() + double(float(p.x() - centre.x()) * k));
            const float y = float(centre.y() + double(float(p.y() - centre.y()) * k));
            m_vecPoints[i] = QPointF(double(x), double(y));
        }
        return;
    }
    for (int i = 0; i < 3; ++i)
        m_vecPoints[i] = QPointF(double(float(centre.x() + double(to))), centre.y());
}
