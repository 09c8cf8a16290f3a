#pragma once

#include "CLFixedClickShape.h"

// Distance between the centre lines of two parallel strips (type id 26, no
// tool button). Points: P0, P1 on one edge of strip 1 (the direction of
// everything), P2 on its other edge, P3 and P4 on the two edges of strip 2,
// then the label anchor. Derived: D0, D1 (centre line 1), D2, D3 (centre line
// 2), K (foot of G on centre line 1), G (foot of P4 on centre line 2). One
// value, |K - G| in picture pixels.
class CLCL2CL : public CLFixedClickShape
{
public:
    CLCL2CL();
    CLCL2CL(const CLCL2CL& other) = default;
    CLCL2CL& operator=(const CLCL2CL& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    // Name, number and value whatever the label mode.
    QString GetValueText(float value, bool force) override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    int GetDrawKind() override;
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
    void SetLanguage(int language) override;

private:
    struct CentreLine
    {
        QPointF footFirst;  // F0 (G0): foot of the first end of the edge
        QPointF footSecond; // F1 (G1)
        QPointF from;       // D0 (D2)
        QPointF to;         // D1 (D3)
        QPointF foot;       // foot of the measured point (G for line 2)
    };
    // Half the first edge, P1 - P0 halved.
    QPointF halfEdge() const;
    // Centre line 1 with its far edge through q (P2, or the cursor while drawing).
    CentreLine centreLine1(const QPointF& q) const;
    // Centre line 2 of the strip with edges through p3 and p4.
    CentreLine centreLine2(const QPointF& p3, const QPointF& p4) const;
    // The part of a centre line that is drawn and hit: from the first to the
    // last of its two ends and the foot, ordered along P0 -> P1.
    void drawnPart(const QPointF& a, const QPointF& b, const QPointF& foot, QPoint& from, QPoint& to) const;
    // The edge copy through q (the first edge's length and direction) in overlay pixels.
    void edgeCopy(const QPointF& q, QPoint& from, QPoint& to) const;
};
