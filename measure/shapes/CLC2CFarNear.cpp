/*
 * Sets the outline distance of the far or near variant by moving circle 2. The wanted value
 * becomes a centre distance, clicks 3 to 5 shift together by one offset, and the values are
 * recomputed.
 */
#include "CLC2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

CLC2CEdge::CLC2CEdge(int type, CircleSide side)
    : CircleToCircleShape(type, side)
{
}

bool CLC2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 4)
        return false;
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    const float r1 = pointDistanceF(c1, m_vecPoints.at(0));
    const float r2 = pointDistanceF(c2, m_vecPoints.at(3));
    const float l = pointDistanceF(c1, c2);
    const bool toFar = Side() == CircleSide::Far;
    // The far outline points never lie closer than the sum of the radii.
    if (toFar && pixels < r1 + r2)
        return false;
    // The value is d + r1 + r2 for far and d - r1 - r2 for near, solved for d. With r1 = 10 and r2
    // = 5, near 20 gives d = 35 and far 40 gives d = 25.
    const float target = toFar ? pixels - r1 - r2 : pixels + r1 + r2;
    // The new centre 2 is scaled along c1 -> c2 by target / l. For centres that almost coincide,
    // it is put target to the right of c1.
    const QPointF moved = l > (toFar ? 1e-4f : 1e-3f) ? AlongRay(c1, c2, target / l)
                                                       : QPointF(double(float(c1.x()) + target), c1.y());
    if (!MoveClicks(3, 5, moved - c2))
        return false;
    CalcValues();
    return true;
}

CLC2CFar::CLC2CFar()
    : CLC2CEdge(TypeC2CFar, CircleSide::Far)
{
}

CLC2CNear::CLC2CNear()
    : CLC2CEdge(TypeC2CNear, CircleSide::Near)
{
}
