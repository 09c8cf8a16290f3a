#pragma once

#include <QPoint>
#include <QPointF>

class QPainter;

// Geometry and drawing steps that several shapes share.
namespace shapegeo {

// The foot lies in the picture: 0 <= x <= int(width), 0 <= y <= int(height).
bool isFootInPicture(const QPointF& foot);
// Rounded to the nearest overlay pixel.
QPoint rounded(const QPointF& p);
// The unit normal on the left of a -> b; +x when the two coincide.
QPointF leftNormal(const QPointF& a, const QPointF& b);
// The end of the line a-b nearer to the foot: where the solid extension to a
// foot beyond the segment starts.
QPointF nearerEnd(const QPointF& a, const QPointF& b, const QPointF& foot);
// The dashed 1000 px extension of the overlay segment a-b: from b + 1000 d to
// a - 1000 d, d the unit direction a -> b.
void extensionEnds(QPoint a, QPoint b, QPointF& from, QPointF& to);

// Handles as drawThickPoint draws them, all with one pen change.
void drawThickPoints(QPainter* painter, const QPoint* points, int count);

} // namespace shapegeo
