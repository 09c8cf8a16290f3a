#pragma once

#include <QBrush>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Painter routines, plane geometry, hit tests and repaint rectangles shared by
// the shapes, the shape store, the calibration tool and the cross lines.
// Widget points are QPoint (overlay pixels), world points QPointF (picture
// pixels, y up). Rectangles have inclusive corners. Angles in degrees unless
// stated.

// Painter routines
void savePenBrush(QPainter* painter, QPen& pen, QBrush& brush);
void restorePenBrush(QPainter* painter, const QPen& pen, const QBrush& brush);
void drawThickPoint(QPainter* painter, QPoint p);
void drawSmallCross(QPainter* painter, QPoint p);
void drawLine(QPainter* painter, QPoint a, QPoint b);
void drawDashLine(QPainter* painter, QPoint a, QPoint b);
void drawLineF(QPainter* painter, QPointF a, QPointF b);
void drawDashLineF(QPainter* painter, QPointF a, QPointF b);
void drawRectLines(QPainter* painter, QPoint p1, QPoint p2);
void drawFullLine(QPainter* painter, bool horizontal, QPoint p);
// The same line dashed; the painter keeps a solid pen of the same colour and width.
void drawDashFullLine(QPainter* painter, bool horizontal, QPoint p);
void drawCircle(QPainter* painter, QPoint centre, int r);
void drawTextBox(QPainter* painter, QRect box, const QString& text);
void drawDimensionArrow(QPainter* painter, int length, QPoint from, QPoint to, double angle, bool noEndHead,
                        bool fixedSize);
void drawArrowLine(QPainter* painter, QPoint a, QPoint b, bool noEndHead, bool fixedSize);
void drawLineWithEndTicks(QPainter* painter, QPoint a, QPoint b, bool shortTicks);
void drawArc3Points(QPainter* painter, QPoint start, QPoint middle, QPoint end, QPoint centre);

// Geometry
int pointDistance(QPoint a, QPoint b);
float pointDistanceF(QPointF a, QPointF b);
QPoint perpendicularFoot(QPoint a, QPoint b, QPoint p);
QPointF perpendicularFootF(QPointF a, QPointF b, QPointF p);
// Both results (-1, -1) when p is the centre or r is zero.
void circleNearFarPoints(QPointF p, QPointF centre, float r, QPointF& nearPoint, QPointF& farPoint);
bool lineIntersectionF(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF& out);
QPoint circleFrom3Points(QPoint a, QPoint b, QPoint c);
QPointF circleFrom3PointsF(QPointF a, QPointF b, QPointF c);
// True when the three points are far enough from a line to define a circle.
// Callers that would otherwise take the undivided centre of collinear points
// (a meaningless, huge radius) refuse the third point with this.
bool isCircleDefined(QPointF a, QPointF b, QPointF c);
bool isCircleDefined(QPoint a, QPoint b, QPoint c);
float directionAngle(QPoint a, QPoint b);
float directionAngleCcw(QPoint from, QPoint to);
float vertexAngle(QPoint a, QPoint b, QPoint c);
float vertexAngleF(QPointF a, QPointF b, QPointF c);
float arcAngle3Points(QPoint start, QPoint middle, QPoint end);
float arcAngle3PointsF(QPointF start, QPointF middle, QPointF end);
bool rayEndsFromVertex(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF v, QPointF& outA, QPointF& outB);

// Hit tests
bool isNearPoint(QPoint a, QPoint b);
bool isWithinDistance(QPointF a, QPointF b, float r);
bool isNearSegment(QPoint p, QPoint a, QPoint b);
bool isNearCircle(QPoint p, QPoint centre, int r);

// Rectangles and repaint requests; update* do nothing without a repaint widget.
QRect fitRectInView(QPoint pos, QSize size);
QRect expandRect(const QRect& rect);
QRect segmentRect(QPoint a, QPoint b);
QRect bigPointRect(QPoint p);
void updateRect(const QRect& rect);
void updateRects(const QList<QRect>& rects);
void updateOverlay();
void updatePointArea(QPoint p, int n);
void addPointRect(QPoint p, int n, QList<QRect>& rects);
void updateSegmentArea(QPoint a, QPoint b);
void addSegmentRects(QPoint a, QPoint b, QList<QRect>& rects);
void updateCircleArea(QPoint centre, int r);
void addCircleRects(QPoint centre, int r, QList<QRect>& rects);
void updateRectBorderArea(QPoint p1, QPoint p2);
void addRectBorderRects(QPoint p1, QPoint p2, QList<QRect>& rects);
void addFullLineRect(QPoint p, bool horizontal, QList<QRect>& rects);

// 2-D vectors
double vecDistance(QPointF a, QPointF b);
double vecLength(QPointF v);
QPointF vecNormalize(QPointF v);
double vecSignedAngle(QPointF a, QPointF b);
QPointF vecPerpLeft(QPointF v);
QPointF vecPerpRight(QPointF v);
// Callers pass lines that cross; parallel lines give p2 rather than infinity.
QPointF vecIntersectLines(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
