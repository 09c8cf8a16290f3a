#pragma once

#include "CCLL2C.h"

// Distance from a line to the far or the near edge of a circle, along the
// perpendicular from the centre: clicked like CCLL2C. The value is the centre
// distance plus the radius (far), or their difference (near). A line through
// the centre takes the line's normal as the side of the foot.
class CCLL2CEdge : public LineToCircleShape
{
public:
    // Slides the line along the perpendicular through the centre; the far
    // variant refuses a value below the radius, which no line gives.
    bool ChangeObjValAtIndex(int index, float pixels) override;

protected:
    CCLL2CEdge(int type, CircleSide side);
};

// Line to the far edge of a circle (type id 22).
class CCLL2CFar : public CCLL2CEdge
{
public:
    CCLL2CFar();
};

// Line to the near edge of a circle (type id 21).
class CCLL2CNear : public CCLL2CEdge
{
public:
    CCLL2CNear();
};
