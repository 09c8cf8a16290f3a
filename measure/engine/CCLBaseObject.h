#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class MeasureSysServices;

// Quantity of a value; indexes a measurement data row (nine floats per item).
enum QuantityKind {
    KindNone = -1,
    KindLength = 0,
    KindGirth = 1,
    KindArea = 2,
    KindAngle = 3,
    KindRadian = 4,
    KindWidth = 5,
    KindHeight = 6,
    KindRadius = 7,
    KindDiameter = 8,
};
constexpr int kDataRowSize = 9;

// Shape type ids; stored in files and used by the tool map, so the numbers are fixed.
enum ShapeType {
    TypeNone = 0,
    TypeP2P = 1,
    TypeP2L = 2,
    TypeL2L = 3,
    TypeP2C = 4,
    TypeL2C = 5,
    TypeC2C = 6,
    TypeR2R = 7,
    TypeAngle = 8,
    TypeArc = 9,
    TypeRect = 10,
    TypeCircle = 11,
    TypeConCircle = 12,
    TypeParallelLine = 13,
    TypeParallelLineH = 14,
    TypeParallelLineV = 15,
    TypePolygon = 16,
    TypeLasso = 17,
    TypePolyLine = 18,
    TypeP2CNear = 19,
    TypeP2CFar = 20,
    TypeL2CNear = 21,
    TypeL2CFar = 22,
    TypeC2CNear = 23,
    TypeC2CFar = 24,
    TypeMulP2L = 25,
    TypeCL2CL = 26,
    TypeSign1 = 27,
    TypeSign2 = 28,
    TypeSign3 = 29,
    TypeText = 30,
};
constexpr int kShapeTypeCount = 30;

// Result of CCLBaseObject::HitTest: kind 0 nothing, 1 handle, 2 label, 3 body.
struct ShapeHit
{
    int kind = 0;
    int index = -1;
};

// Abstract base of every measurement shape. Points are world points (picture
// pixels, y up); values stay in picture pixels and are scaled only when shown.
// Once a shape is complete its last point is the label anchor.
class CCLBaseObject
{
public:
    CCLBaseObject();
    CCLBaseObject(const CCLBaseObject& other);
    virtual ~CCLBaseObject();
    CCLBaseObject& operator=(const CCLBaseObject& other);

    // Called by the store after a click that did not complete the shape; true
    // makes it end the drawing.
    virtual bool NeedEndDrawing();
    // Asked when drawing is ended early; true keeps the shape as it is.
    virtual bool CanFinishEarly();
    // Empties points, values and derived points; style and calibration stay.
    virtual void ClearObject();
    virtual bool SnapPoint(const QPointF& in, QPointF& out);
    virtual bool IsMovablePoint(int index);
    virtual int HitTestLabel(const QPoint& widget, int& index);
    virtual int HitTestPoint(const QPoint& widget, int& index);
    // Repaint rectangles while the shape is being drawn.
    virtual void GetCreatingRects(QList<QRect>& rects) = 0;
    // Repaint rectangles of the complete shape (lines, handles, label).
    virtual void GetObjectRects(QList<QRect>& rects) = 0;
    virtual void UpdateObject() = 0;
    // True when all clicks are in; on reaching the count appends the label anchor.
    virtual bool CheckComplete() = 0;
    virtual bool CanMovePoint(const QPointF& to, int index) = 0;
    // Asked for every click and rubber-band position before it is taken.
    virtual bool CanAddPoint(const QPointF& point) = 0;
    virtual void CalcValues() = 0;
    // Label text of a value already multiplied by the scale rate.
    virtual QString GetValueText(float value, bool force) = 0;
    virtual int HitTestBody(const QPoint& widget) = 0;
    virtual void DrawAllObject(QPainter* painter, bool drawLabel) = 0;
    virtual void DrawCreating(QPainter* painter) = 0;
    virtual void AddPoint(const QPointF& point) = 0;
    virtual void MoveCursorPoint(const QPointF& point) = 0;
    // Reshapes the shape so that value index becomes the given pixel value.
    virtual bool ChangeObjValAtIndex(int index, float pixels) = 0;
    virtual int GetValuesPerItem() = 0;
    virtual int GetValueKind(int index) = 0;
    virtual int GetValueIndex(int kind, int item) = 0;
    virtual int GetDrawKind();
    virtual void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more);
    virtual bool HasEnoughPoints() = 0;
    virtual bool GetMinMaxIndex(QList<int>& out);
    virtual int GetValueCount();
    virtual void SetLanguage(int language) = 0;

    float GetScaleRate() const;
    QSize GetTextSize(const QString& text);
    QSize UpdateLabelSize(const QString& text);
    int GetCurSequence() const;
    int GetItemCount();
    ShapeHit HitTest(const QPoint& widget);
    bool MovePoint(QPointF to, int index);
    bool MoveBy(const QPointF& from, const QPointF& to);
    bool MovePointBy(const QPointF& to, const QPointF& from, int index);
    void AppendNameColumn(QStringList& names);
    void AppendDataRows(QList<float>& rows);

protected:
    // The label of the first value, as painted and hit-tested, and the size of
    // its box. Both are kept until an input of the label changes (value, scale
    // rate, label mode, decimals, unit, name, number, label settings, facade,
    // font size), because every paint and every hit test asks for them.
    QString FirstValueLabel();
    QSize FirstValueLabelSize();
    // For shapes whose label also depends on members of their own: call when
    // such a member changes.
    void InvalidateLabelCache();
    // A label number in fixed notation with m_nNumBits decimals; never "nan" or "inf".
    QString NumberText(float value) const;

private:
    void clearBase();

    struct LabelCache
    {
        bool textValid = false;
        bool sizeValid = false;
        float value = 0.0f;
        int mode = 0;
        int bits = 0;
        int sequence = 0;
        int generation = 0;
        const MeasureSysServices* sys = nullptr;
        int fontSize = 0;
        QString unit;
        QString name;
        QString text;
        QSize size;
        int lineLength = -1;
    };
    LabelCache m_labelCache;

public:
    QVector<QPointF> m_vecPoints;
    QVector<QPointF> m_vecCalcPoints;
    QList<float> m_listValues;
    int objectType = 0;
    QColor m_colorItem = Qt::red;
    QColor m_colorText = Qt::red;
    int m_nPenWidth = 1;
    int m_nFontSize = 11;
    QString m_strName;
    QPointF m_ptCursor;
    int m_nLabelLineLength = -1;
    QSize m_sizeLabel = QSize(0, 0);
    int sequenceNumber = -1;
    int subMode = 0;
    int m_nLanguage = 0;
    float m_fDisRate = 1.0f;
    float m_fUnitRate = 1.0f;
    QString m_strSysUnit = QStringLiteral("mm");
    int m_nNumBits = 2;
    int m_nGroupId = -1;
};
