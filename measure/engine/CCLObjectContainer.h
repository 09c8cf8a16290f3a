#pragma once

#include "CCLBaseObject.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// Result of the store's hit test: kind 0 nothing, 1 handle, 2 label, 3 body.
struct ObjHitInfo
{
    int kind = 0;
    int index = -1;
    CCLBaseObject* shape = nullptr;
};

// Owner of every measurement shape. One list per type id whose element 0 is
// that type's prototype (the shape collecting clicks while its tool is
// active), plus the list of all finished shapes, oldest first, which hit
// testing, painting and the data rows follow. Points are world points.
class CCLObjectContainer : public QObject
{
    Q_OBJECT

public:
    explicit CCLObjectContainer(QObject* parent = nullptr);
    ~CCLObjectContainer() override;

    // Drawing flow
    void SetCurObjType(int type);
    void SetCurObjLanguage(int language);
    void CurObjAddPoint(const QPointF& point);
    void CurObjMoveCursor(const QPointF& point);
    void EndCurObjDrawing();
    void FinishCurObj();
    void AddNewObj(CCLBaseObject* obj);
    bool IsCurObjDrawing() const;
    bool CurObjHasEnoughPoints() const;
    void ResetDrawing();

    // Selection, dragging and deletion
    ObjHitInfo HitTestObj(const QPoint& widget) const;
    void SelectObj(CCLBaseObject* shape);
    void ClearSelectObj();
    void ResetSelection();
    void DragObjPoint(CCLBaseObject* shape, int index, const QPointF& to);
    void DragObjLabel(CCLBaseObject* shape, int index, const QPointF& from, const QPointF& to);
    void DragObjBody(CCLBaseObject* shape, const QPointF& from, const QPointF& to);
    void DelObj(CCLBaseObject* shape);
    void DelAllObj();

    // Styles (prototypes only) and measuring settings (everything)
    void SetItemColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void SetTextObjColor(const QColor& color);
    void SetPenWidth(int width);
    void SetUnit(const QString& unit);
    void SetDisRate(float rate);
    void SetNumBits(int bits);
    void CalcAllObj();
    void GetObjRects(QList<QRect>& rects) const;

    // Numbering
    int GetSequence(int type) const;
    void NextSequence(int type);

    // Painting
    void DrawAllObj(QPainter* painter);
    void DrawAllTextObj(QPainter* painter);

    // Data rows
    void GetMeasureData(CCLBaseObject* shape, int* first, int* last, QStringList& names, QList<float>& rows) const;
    CCLBaseObject* GetObjAtRow(int row) const;
    int GetObjFirstRow(CCLBaseObject* shape) const;
    void SetObjValueAtRow(int row, int kind, float value);

    // Read access for the facade and the overlay.
    const QList<CCLBaseObject*>& AllObjects() const { return m_listAllObj; }
    const QList<CCLBaseObject*>& TypeList(int type) const;
    CCLBaseObject* Prototype(int type) const;

signals:
    void SingalAddNewObj(const CCLBaseObject* pCurObj);

private:
    template <typename Apply>
    void forEachPrototypeButText(Apply apply);
    // Every prototype and every finished shape.
    template <typename Apply>
    void forEveryShape(Apply apply);
    QList<CCLBaseObject*>& typeList(int type);
    int* sequenceCounter(int type);
    const int* sequenceCounter(int type) const;
    void destroyFinished(CCLBaseObject* shape, QList<QRect>* rects);
    int markerCount() const;

public:
    QList<CCLBaseObject*> m_listAllObj;
    CCLBaseObject* m_pSelObj = nullptr;
    CCLBaseObject* m_pCurObj = nullptr;
    int m_nCurType = 0;
    int m_nDrawState = 0;
    int m_nSeqOther = 1;
    int m_nSeqAngle = 1;
    int m_nSeqCircle = 1;
    int m_nSeqPolyLine = 1;
    int m_nSeqRect = 1;
    int m_nSeqPolygon = 1;
    float m_fDisRate = 1.0f;
    float m_fUnitRate = 1.0f;
    QString m_strSysUnit;
    int m_nNumBits = 2;
    int m_nGroupId = 0;

private:
    // Indexed by type id; index 0 unused.
    QList<CCLBaseObject*> m_listType[kShapeTypeCount + 1];
};
