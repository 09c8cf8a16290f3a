#pragma once

#include "CCLBaseObject.h"

// Numbered marker placed by one click (type ids 27, 28, 29): an outline about
// the clicked point with the marker number in it. It measures nothing. The
// store gives a stored marker its number (setMarkerNumber). The three kinds
// differ only in their outline.
class CLSignMarker : public CCLBaseObject
{
public:
    CLSignMarker(const CLSignMarker& other) = default;
    CLSignMarker& operator=(const CLSignMarker& other) = default;
    ~CLSignMarker() override;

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

protected:
    explicit CLSignMarker(int type);
    // The outline about the centre, in widget pixels, in the current pen.
    virtual void DrawOutline(QPainter* painter, QPoint centre) const = 0;

public:
    int m_nSignNo = 0;
};

// Circle of radius 15.
class CLSIGN_1 : public CLSignMarker
{
public:
    CLSIGN_1();

protected:
    void DrawOutline(QPainter* painter, QPoint centre) const override;
};

// Diamond of half-diagonal 19.
class CLSIGN_2 : public CLSignMarker
{
public:
    CLSIGN_2();

protected:
    void DrawOutline(QPainter* painter, QPoint centre) const override;
};

// Square of half-side 15.
class CLSIGN_3 : public CLSignMarker
{
public:
    CLSIGN_3();

protected:
    void DrawOutline(QPainter* painter, QPoint centre) const override;
};
