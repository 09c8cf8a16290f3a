#pragma once

#include "CLC2C.h"

// Distance between the outlines of two circles along the line through their
// centres: clicked like CLC2C. P1 and P2 are the outline points facing away
// from each other (far) or facing each other (near); the value is d + r1 + r2
// (far) or |d - r1 - r2| (near), d the centre distance. Concentric circles
// measure along +x from centre 1.
class CLC2CEdge : public CircleToCircleShape
{
public:
    // Slides circle 2 along the line through both centres; the far variant
    // refuses a value below the sum of the radii.
    bool ChangeObjValAtIndex(int index, float pixels) override;

protected:
    CLC2CEdge(int type, CircleSide side);
};

// Farthest distance between two circles (type id 24).
class CLC2CFar : public CLC2CEdge
{
public:
    CLC2CFar();
};

// Nearest distance between two circles (type id 23).
class CLC2CNear : public CLC2CEdge
{
public:
    CLC2CNear();
};
