#pragma once

#include "CCLP2C.h"

// Distance from a point P to the farthest or the nearest point of a circle:
// clicked like CCLP2C. The value is the centre distance plus the radius
// (far), or their difference (near). P on the centre measures along +x.
class CCLP2CEdge : public PointToCircleShape
{
public:
    // Moves P along the ray from the centre through it; the far variant
    // refuses a value below the radius, which no point gives.
    bool ChangeObjValAtIndex(int index, float pixels) override;

protected:
    CCLP2CEdge(int type, CircleSide side);
};

// Point to the farthest point of a circle (type id 20).
class CCLP2CFar : public CCLP2CEdge
{
public:
    CCLP2CFar();
};

// Point to the nearest point of a circle (type id 19).
class CCLP2CNear : public CCLP2CEdge
{
public:
    CCLP2CNear();
};
