#pragma once

#include "CCLBaseObject.h"

// Lasso (type id 17): a closed outline drawn freehand, one point per mouse
// move while the button is held. Once closed, the first m_nFinalCount points
// are the vertices and the last point is the label anchor. Values in picture
// pixels: perimeter, area.
class CLPolygon2 : public CCLBaseObject
{
public:
    CLPolygon2();
    ~CLPolygon2() override;
    CLPolygon2(const CLPolygon2& other) = default;
    CLPolygon2& operator=(const CLPolygon2& other) = default;

    void ClearObject() override;
    int HitTestLabel(const QPoint& widget, int& index) override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void UpdateObject() override;
    bool CheckComplete() override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    // The label of a displayed area, in the unit squared.
    QString GetValueText(float value, bool force) override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    void AddPoint(const QPointF& point) override;
    void MoveCursorPoint(const QPointF& point) override;
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    int GetDrawKind() override;
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
    bool HasEnoughPoints() override;
    void SetLanguage(int language) override;

    // Called when the drag that draws the lasso ends: the last point becomes
    // the label anchor, the others the vertices.
    void ClosePolygon();
    // True when closing would leave three vertices or more: the overlay
    // stores only such a lasso and throws a shorter drag away.
    bool IsClosable() const;

private:
    QString AreaLabel();
    // Repaint area of the rubber band from the last point to the cursor.
    QRect RubberBandRect() const;

public:
    bool m_bClosed = false;
    int m_nFinalCount = 0;
};
