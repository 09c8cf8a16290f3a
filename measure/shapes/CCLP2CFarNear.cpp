/*
 * Implements the value editing shared by the far and near point-to-circle variants, which differ
 * only in the side passed to PointToCircleShape; the measurement itself comes from that base
 * class.
 */
#include "CCLP2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

CCLP2CEdge::CCLP2CEdge(int type, CircleSide side)
    : PointToCircleShape(type, side)
{
}

bool CCLP2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF p = m_vecPoints.at(3);
    const float e = pointDistanceF(c, p);
    const float r = pointDistanceF(c, m_vecPoints.at(0));
    const bool toFar = Side() == CircleSide::Far;
    // The farthest circle point is never nearer to P than the radius.
    if (toFar && pixels < r)
        return false;
    // t is the target centre distance for P: with radius 2, the far variant at pixels 7 gives t =
    // 5, and the near variant at pixels 3 also gives t = 5.
    const float t = toFar ? pixels - r : pixels + r;
    const QPointF moved = e > 0.001f ? AlongRay(c, p, t / e) : QPointF(double(float(c.x()) + t), c.y());
    if (!MoveClicks(3, 3, moved - p))
        return false;
    CalcValues();
    return true;
}

CCLP2CFar::CCLP2CFar()
    : CCLP2CEdge(TypeP2CFar, CircleSide::Far)
{
}

CCLP2CNear::CCLP2CNear()
    : CCLP2CEdge(TypeP2CNear, CircleSide::Near)
{
}
