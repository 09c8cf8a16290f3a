#pragma once

#include "CCLBaseObject.h"

// Stands in the shape store for a type id whose shape class is not built yet:
// it refuses every click, so it never completes, has no values and paints
// nothing. ShapeFactory.cpp replaces it type by type.
class CLPlaceholder : public CCLBaseObject
{
public:
    explicit CLPlaceholder(int type);

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void UpdateObject() override;
    bool CheckComplete() override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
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
    bool HasEnoughPoints() override;
    void SetLanguage(int language) override;
};
