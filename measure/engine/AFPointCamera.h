#pragma once

#include <QPoint>

// What the overlay needs of the lens model's autofocus point (Q71LZ). That
// camera class implements it beside BaseCamera; the overlay finds it with a
// dynamic_cast of the current camera, so the engine needs no camera model.
class AFPointCamera
{
public:
    virtual ~AFPointCamera() = default;

    // AF area mode last read from the camera; 1 is the custom point.
    virtual int AFArea() const = 0;
    // Focus mode last read: 0 manual, 1 once, 2 auto.
    virtual int FocusMode() const = 0;
    // The AF point as last read by readAFPoint, in picture pixels.
    virtual QPoint AFPoint() const = 0;
    // 0 is the 3840 x 2160 mode, in which the AF frame is twice as large.
    virtual int ResolutionIndex() const = 0;
    // Picture pixels of the current resolution.
    virtual bool setAFPointX(int x) = 0;
    virtual bool setAFPointY(int y) = 0;
    virtual void readAFPoint() = 0;
};
