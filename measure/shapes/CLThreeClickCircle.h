#pragma once

#include "CLFixedClickShape.h"

// Middle class of the shapes given by three clicks on a circle (the circle and
// the arc). Collinear clicks define no circle, so the third click waits for a
// usable point, the second may not lie on the first, and a handle drag that
// would make the clicks collinear is refused.
class CLThreeClickCircle : public CLFixedClickShape
{
public:
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;

protected:
    CLThreeClickCircle(int type, const QString& name);

    // Moves the three clicks about the centre from radius `from` to radius
    // `to` (picture pixels); the label anchor stays. A circle too small to
    // scale gets its clicks at the centre's height, `to` to its right.
    void ScaleClicksAboutCentre(QPointF centre, float from, float to);
};
