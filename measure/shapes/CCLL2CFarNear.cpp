/*
 * Holds the value setter shared by the far and near line-to-circle variants, which differ only in
 * the type id and side passed down. Setting a value shifts both line clicks so the foot ends at
 * the matching distance from the centre.
 */
#include "CCLL2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

CCLL2CEdge::CCLL2CEdge(int type, CircleSide side)
    : LineToCircleShape(type, side)
{
}

bool CCLL2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 3)
        return false;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF f = m_vecCalcPoints.at(1);
    const float r = pointDistanceF(c, m_vecPoints.at(0));
    const float d = pointDistanceF(c, f);
    const bool toFar = Side() == CircleSide::Far;
    // The far edge is never nearer to the line than the radius.
    if (toFar && pixels < r)
        return false;
    // For example, with r = 5, a far value of 12 needs the foot 7 from the centre, and a near
    // value of 3 needs it 8 away.
    const float t = toFar ? pixels - r : pixels + r;
    QPointF foot;
    if (d > (toFar ? 1e-4f : 1e-3f))
        foot = AlongRay(c, f, t / d);
    else
        foot = c + LineNormal() * double(t);
    if (!MoveClicks(3, 4, foot - f))
        return false;
    CalcValues();
    return true;
}

CCLL2CFar::CCLL2CFar()
    : CCLL2CEdge(TypeL2CFar, CircleSide::Far)
{
}

CCLL2CNear::CCLL2CNear()
    : CCLL2CEdge(TypeL2CNear, CircleSide::Near)
{
}
