#pragma once

#include "CLFixedClickShape.h"

// Length between two clicked points (type id 1). Points: the two ends, then the
// label anchor (a copy of the second end appended on completion). One value,
// the length in picture pixels.
class CLP2P : public CLFixedClickShape
{
public:
    CLP2P();
    ~CLP2P() override;
    CLP2P(const CLP2P& other) = default;
    CLP2P& operator=(const CLP2P& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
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

    // "P2P/C" of the label settings: half length and midpoint marker shown.
    bool IsCenterShown() const;

private:
    void addPerpendicularRects(QPoint through, QPointF direction, QList<QRect>& rects) const;
};
