/*
 * Holds every measurement shape in per-type lists whose element 0 is a prototype made at
 * construction; that prototype is also the shape being drawn. m_listAllObj holds the same finished
 * shapes in creation order, and that order drives hit testing, painting and data rows. Clicks go
 * through CurObjAddPoint, and once the shape is complete AddNewObj copies the prototype into a new
 * shape, clears the prototype, stamps calibration, numbering and group on the copy and emits
 * SingalAddNewObj. Colour and pen width setters change only the prototypes and so affect shapes
 * drawn later, while unit, display rate and decimals are pushed to every shape. Rows are counted
 * over the finished non-text shapes, each taking GetItemCount rows, and the data row methods all
 * share that numbering.
 */
#include "CCLObjectContainer.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeFactory.h"

#include <QPainter>

#include <cmath>

namespace {

// The order in which the type lists are kept; DelAllObj walks them in it.
const int kDeclarationOrder[kShapeTypeCount] = {
    TypeP2P, TypeP2L, TypeL2L, TypeAngle, TypeArc, TypeRect, TypePolygon, TypeLasso, TypeText, TypeCircle,
    TypeP2C, TypeL2C, TypeC2C, TypeR2R, TypeParallelLine, TypeParallelLineV, TypeParallelLineH, TypeCL2CL,
    TypePolyLine, TypeP2CNear, TypeP2CFar, TypeL2CNear, TypeL2CFar, TypeC2CNear, TypeC2CFar, TypeMulP2L,
    TypeConCircle, TypeSign1, TypeSign2, TypeSign3};

bool isValidType(int type)
{
    // Types outside 1..30 are mapped to list 0, which the constructor never fills, so lookups of a
    // bad type find an empty list.
    return type >= 1 && type <= kShapeTypeCount;
}

bool isMarker(int type)
{
    return type == TypeSign1 || type == TypeSign2 || type == TypeSign3;
}

} // namespace

CCLObjectContainer::CCLObjectContainer(QObject* parent)
    : QObject(parent)
{
    // One prototype per type; it is never deleted before the destructor.
    for (int type = 1; type <= kShapeTypeCount; ++type)
        m_listType[type].append(createShape(type));
}

CCLObjectContainer::~CCLObjectContainer()
{
    // The type lists own their shapes; m_listAllObj holds the same pointers, so it is only
    // cleared.
    for (auto& list : m_listType) {
        qDeleteAll(list);
        list.clear();
    }
    m_listAllObj.clear();
}

QList<CCLBaseObject*>& CCLObjectContainer::typeList(int type)
{
    return m_listType[isValidType(type) ? type : 0];
}

const QList<CCLBaseObject*>& CCLObjectContainer::TypeList(int type) const
{
    return m_listType[isValidType(type) ? type : 0];
}

CCLBaseObject* CCLObjectContainer::Prototype(int type) const
{
    const QList<CCLBaseObject*>& list = TypeList(type);
    // Null only for a type whose list is empty, that is an invalid type.
    return list.isEmpty() ? nullptr : list.first();
}

// ---- Drawing flow -------------------------------------------------------------

void CCLObjectContainer::SetCurObjType(int type)
{
    // A drawing in progress is ended first, which may keep it as a finished shape through
    // CanFinishEarly. Type 0 clears the current object, while an invalid nonzero type changes
    // m_nCurType but keeps the old m_pCurObj.
    if (m_pCurObj)
        EndCurObjDrawing();
    m_nCurType = type;
    if (type == 0)
        m_pCurObj = nullptr;
    else if (isValidType(type))
        m_pCurObj = Prototype(type);
}

void CCLObjectContainer::SetCurObjLanguage(int language)
{
    if (m_pCurObj)
        m_pCurObj->SetLanguage(language);
}

void CCLObjectContainer::CurObjAddPoint(const QPointF& point)
{
    // A refused click sets the state to -1. The states the code uses are 0 for idle, 1 for a first
    // point, 2 for a drawing in progress and 3 for just completed.
    if (!m_pCurObj || m_pCurObj->objectType == 0 || !m_pCurObj->CanAddPoint(point)) {
        m_nDrawState = -1;
        return;
    }
    // The first click of a new shape reads its number from the type's counter; AddNewObj advances
    // the counter only when the shape is kept.
    if (m_nDrawState == -1 || m_nDrawState == 0 || m_nDrawState == 3) {
        m_nDrawState = 1;
        m_pCurObj->sequenceNumber = GetSequence(m_pCurObj->objectType);
    }
    m_pCurObj->AddPoint(point);
    // On completion the prototype is copied and cleared, so the next click starts a new shape of
    // the same type.
    if (m_pCurObj->CheckComplete()) {
        AddNewObj(m_pCurObj);
        m_nDrawState = 3;
    } else if (m_pCurObj->NeedEndDrawing()) {
        EndCurObjDrawing();
    } else {
        m_nDrawState = 2;
    }
}

void CCLObjectContainer::CurObjMoveCursor(const QPointF& point)
{
    if (m_pCurObj && m_pCurObj->objectType != 0 && m_pCurObj->CanAddPoint(point))
        m_pCurObj->MoveCursorPoint(point);
}

void CCLObjectContainer::EndCurObjDrawing()
{
    if (!m_pCurObj)
        return;
    m_nDrawState = 0;
    QList<QRect> rects;
    // The rubber-band rectangles are taken before the prototype may be cleared, so the unfinished
    // lines get erased.
    m_pCurObj->GetCreatingRects(rects);
    if (m_pCurObj->CanFinishEarly()) {
        AddNewObj(m_pCurObj);
        m_nDrawState = 3;
    } else {
        m_pCurObj->ClearObject();
    }
    updateRects(rects);
}

void CCLObjectContainer::FinishCurObj()
{
    AddNewObj(m_pCurObj);
}

void CCLObjectContainer::AddNewObj(CCLBaseObject* obj)
{
    if (!obj || !isValidType(obj->objectType))
        return;
    const int type = obj->objectType;
    // The counter advances while the copy keeps the number given at the first click: with a
    // counter of 3 the shape is numbered 3 and the next one gets 4.
    NextSequence(type);
    // The copy does not take m_nGroupId, which is set below from the container.
    CCLBaseObject* shape = copyShape(*obj);
    if (!shape)
        return;
    obj->ClearObject();
    // Markers of all three types share one numbering: with two Sign1 marks and one Sign2 mark
    // already finished, the new marker gets 4. Each list's -1 leaves out its prototype.
    if (isMarker(type))
        setMarkerNumber(shape, markerCount() + 1);
    typeList(type).append(shape);
    // A lasso's number is its position in its type list, so the first lasso gets 1.
    if (type == TypeLasso)
        shape->sequenceNumber = typeList(type).size() - 1;
    m_listAllObj.append(shape);
    shape->m_fDisRate = m_fDisRate;
    // An empty container unit leaves the unit the shape already had.
    if (!m_strSysUnit.isEmpty())
        shape->m_strSysUnit = m_strSysUnit;
    shape->m_fUnitRate = m_fUnitRate;
    shape->m_nNumBits = m_nNumBits;
    shape->m_nGroupId = m_nGroupId;
    // Values are calculated only after the calibration and decimals have been stamped.
    shape->CalcValues();
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    updateRects(rects);
    emit SingalAddNewObj(shape);
}

bool CCLObjectContainer::IsCurObjDrawing() const
{
    // A drawing is in progress once the prototype holds at least one point.
    return m_pCurObj && m_pCurObj->objectType != 0 && !m_pCurObj->m_vecPoints.isEmpty();
}

bool CCLObjectContainer::CurObjHasEnoughPoints() const
{
    return m_pCurObj && m_pCurObj->HasEnoughPoints();
}

void CCLObjectContainer::ResetDrawing()
{
    EndCurObjDrawing();
    m_nCurType = 0;
    m_pSelObj = nullptr;
    m_pCurObj = nullptr;
    m_nDrawState = 0;
}

int CCLObjectContainer::markerCount() const
{
    return (TypeList(TypeSign1).size() - 1) + (TypeList(TypeSign2).size() - 1) + (TypeList(TypeSign3).size() - 1);
}

// ---- Selection, dragging and deletion --------------------------------------------

ObjHitInfo CCLObjectContainer::HitTestObj(const QPoint& widget) const
{
    ObjHitInfo info;
    // Shapes are tried in creation order, so where shapes overlap the oldest one wins.
    for (CCLBaseObject* shape : m_listAllObj) {
        const ShapeHit hit = shape->HitTest(widget);
        if (hit.kind != 0) {
            info.kind = hit.kind;
            info.index = hit.index;
            info.shape = shape;
            return info;
        }
    }
    return info;
}

void CCLObjectContainer::SelectObj(CCLBaseObject* shape)
{
    if (m_pCurObj)
        EndCurObjDrawing();
    QList<QRect> rects;
    // The old and new selections are both repainted so that the yellow highlight moves.
    if (m_pSelObj)
        m_pSelObj->GetObjectRects(rects);
    m_pSelObj = shape;
    if (m_pSelObj)
        m_pSelObj->GetObjectRects(rects);
    updateRects(rects);
}

void CCLObjectContainer::ClearSelectObj()
{
    QList<QRect> rects;
    if (m_pSelObj)
        m_pSelObj->GetObjectRects(rects);
    m_pSelObj = nullptr;
    updateRects(rects);
}

void CCLObjectContainer::ResetSelection()
{
    SelectObj(nullptr);
    m_nCurType = 0;
    m_nDrawState = 0;
}

void CCLObjectContainer::DragObjPoint(CCLBaseObject* shape, int index, const QPointF& to)
{
    if (!shape || shape->objectType == 0)
        return;
    shape->MovePoint(to, index);
}

void CCLObjectContainer::DragObjLabel(CCLBaseObject* shape, int index, const QPointF& from, const QPointF& to)
{
    if (!shape || shape->objectType == 0)
        return;
    shape->MovePointBy(to, from, index);
}

void CCLObjectContainer::DragObjBody(CCLBaseObject* shape, const QPointF& from, const QPointF& to)
{
    if (!shape || shape->objectType == 0)
        return;
    shape->MoveBy(from, to);
}

void CCLObjectContainer::destroyFinished(CCLBaseObject* shape, QList<QRect>* rects)
{
    // Rectangles are collected before the delete, while the shape still exists.
    if (rects)
        shape->GetObjectRects(*rects);
    delete shape;
}

void CCLObjectContainer::DelObj(CCLBaseObject* shape)
{
    if (!shape)
        return;
    // The selection is cleared first so that it cannot point at a deleted shape.
    if (shape == m_pSelObj)
        m_pSelObj = nullptr;
    m_listAllObj.removeOne(shape);
    QList<CCLBaseObject*>& list = typeList(shape->objectType);
    // Element 0 is the prototype, which is never deleted here.
    const int at = list.indexOf(shape, 1);
    // Only a finished shape found after the prototype is deleted; any other pointer is just
    // removed from m_listAllObj.
    if (at >= 1) {
        list.removeAt(at);
        destroyFinished(shape, nullptr);
    }
    // No rectangles were collected, so the whole overlay is repainted.
    updateOverlay();
}

void CCLObjectContainer::DelAllObj()
{
    m_pSelObj = nullptr;
    m_listAllObj.clear();
    QList<QRect> rects;
    for (int type : kDeclarationOrder) {
        QList<CCLBaseObject*>& list = m_listType[type];
        if (list.isEmpty())
            continue;
        // The prototype is cleared as well, dropping any drawing in progress, and finished shapes
        // are deleted from the back until only the prototype is left.
        list.first()->ClearObject();
        while (list.size() > 1)
            destroyFinished(list.takeLast(), &rects);
    }
    updateRects(rects);
    // All numbering starts again at 1 once no shapes remain.
    m_nSeqOther = m_nSeqAngle = m_nSeqCircle = m_nSeqPolyLine = m_nSeqRect = m_nSeqPolygon = 1;
}

// ---- Styles and measuring settings ------------------------------------------------

template <typename Apply>
void CCLObjectContainer::forEachPrototypeButText(Apply apply)
{
    for (int type = 1; type <= kShapeTypeCount; ++type) {
        // Text marks are left out; their colour is set on its own through SetTextObjColor.
        if (type != TypeText)
            apply(Prototype(type));
    }
}

template <typename Apply>
void CCLObjectContainer::forEveryShape(Apply apply)
{
    // Prototypes are included, so shapes drawn later start with the same settings.
    for (int type = 1; type <= kShapeTypeCount; ++type) {
        for (CCLBaseObject* shape : qAsConst(m_listType[type]))
            apply(shape);
    }
}

void CCLObjectContainer::SetItemColor(const QColor& color)
{
    forEachPrototypeButText([&](CCLBaseObject* p) { p->m_colorItem = color; });
}

void CCLObjectContainer::SetTextColor(const QColor& color)
{
    forEachPrototypeButText([&](CCLBaseObject* p) { p->m_colorText = color; });
}

void CCLObjectContainer::SetTextObjColor(const QColor& color)
{
    // The text prototype always exists, since the constructor makes one for every type.
    Prototype(TypeText)->m_colorItem = color;
}

void CCLObjectContainer::SetPenWidth(int width)
{
    forEachPrototypeButText([&](CCLBaseObject* p) { p->m_nPenWidth = width; });
}

void CCLObjectContainer::SetUnit(const QString& unit)
{
    // An unknown unit is ignored; otherwise its rate comes from g_fUnitRates at the same index.
    // Values stay in pixels, so nothing needs to be recalculated.
    const int index = unitIndex(unit);
    if (index < 0)
        return;
    m_strSysUnit = unit;
    m_fUnitRate = g_fUnitRates[index];
    forEveryShape([&](CCLBaseObject* shape) {
        shape->m_strSysUnit = unit;
        shape->m_fUnitRate = m_fUnitRate;
    });
}

void CCLObjectContainer::SetDisRate(float rate)
{
    // Zero is accepted; NaN, infinities and negative rates are ignored.
    if (!std::isfinite(rate) || rate < 0.0f)
        return;
    m_fDisRate = rate;
    forEveryShape([&](CCLBaseObject* shape) { shape->m_fDisRate = rate; });
}

void CCLObjectContainer::SetNumBits(int bits)
{
    // The accepted range, 0 to 4, is the same one NumberText clamps to.
    if (bits < 0 || bits > 4)
        return;
    m_nNumBits = bits;
    forEveryShape([&](CCLBaseObject* shape) { shape->m_nNumBits = bits; });
}

void CCLObjectContainer::CalcAllObj()
{
    for (CCLBaseObject* shape : qAsConst(m_listAllObj))
        shape->CalcValues();
}

void CCLObjectContainer::GetObjRects(QList<QRect>& rects) const
{
    for (CCLBaseObject* shape : m_listAllObj)
        shape->GetObjectRects(rects);
}

// ---- Numbering ------------------------------------------------------------------

int* CCLObjectContainer::sequenceCounter(int type)
{
    // The const_cast is sound because the counters it points to are members of this non-const
    // object.
    return const_cast<int*>(static_cast<const CCLObjectContainer*>(this)->sequenceCounter(type));
}

const int* CCLObjectContainer::sequenceCounter(int type) const
{
    // Some types share a counter: angle with arc, and circle with concentric circle. All other
    // types from 1 to 29 share m_nSeqOther, and text marks get none, so they are numbered 0.
    switch (type) {
    case TypeAngle:
    case TypeArc:
        return &m_nSeqAngle;
    case TypeCircle:
    case TypeConCircle:
        return &m_nSeqCircle;
    case TypeRect:
        return &m_nSeqRect;
    case TypePolygon:
        return &m_nSeqPolygon;
    case TypePolyLine:
        return &m_nSeqPolyLine;
    default:
        break;
    }
    if (type >= 1 && type <= 29)
        return &m_nSeqOther;
    return nullptr;
}

int CCLObjectContainer::GetSequence(int type) const
{
    const int* counter = sequenceCounter(type);
    return counter ? *counter : 0;
}

void CCLObjectContainer::NextSequence(int type)
{
    int* counter = sequenceCounter(type);
    if (!counter)
        return;
    *counter += 1;
    // Numbers wrap from 9999 back to 1.
    if (*counter >= 10000)
        *counter = 1;
}

// ---- Painting -------------------------------------------------------------------

void CCLObjectContainer::DrawAllObj(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen = painter->pen();
    for (CCLBaseObject* shape : qAsConst(m_listAllObj)) {
        // Text marks are painted by DrawAllTextObj, and only shapes of the current group are
        // painted, with the selected one in yellow.
        if (shape->objectType == TypeText || shape->m_nGroupId != m_nGroupId)
            continue;
        pen.setColor(shape == m_pSelObj ? QColor(Qt::yellow) : shape->m_colorItem);
        pen.setWidth(shape->m_nPenWidth);
        painter->setPen(pen);
        shape->DrawAllObject(painter, true);
    }
    // The shape being drawn is painted last, on top, in its own colour.
    if (m_pCurObj && m_pCurObj->objectType != TypeText) {
        pen.setColor(m_pCurObj->m_colorItem);
        pen.setWidth(m_pCurObj->m_nPenWidth);
        painter->setPen(pen);
        m_pCurObj->DrawCreating(painter);
    }
}

void CCLObjectContainer::DrawAllTextObj(QPainter* painter)
{
    // The pen colour on entry is restored at the end, so the caller's painter state is kept.
    const QColor entryColor = painter->pen().color();
    const QList<CCLBaseObject*>& texts = TypeList(TypeText);
    // Starting at 1 skips the text prototype.
    for (int i = 1; i < texts.size(); ++i) {
        CCLBaseObject* mark = texts.at(i);
        if (mark->m_nGroupId != m_nGroupId)
            continue;
        painter->setPen(QPen(mark == m_pSelObj ? QColor(Qt::yellow) : mark->m_colorItem, 1));
        mark->DrawAllObject(painter, true);
    }
    if (m_pCurObj && m_pCurObj->objectType == TypeText) {
        painter->setPen(QPen(m_pCurObj->m_colorItem, 1));
        m_pCurObj->DrawCreating(painter);
    }
    painter->setPen(QPen(entryColor));
}

// ---- Data rows -------------------------------------------------------------------

void CCLObjectContainer::GetMeasureData(CCLBaseObject* shape, int* first, int* last, QStringList& names,
                                        QList<float>& rows) const
{
    int total = 0;
    bool any = false;
    for (CCLBaseObject* obj : m_listAllObj) {
        if (!obj || obj->objectType == TypeText)
            continue;
        any = true;
        const int items = obj->GetItemCount();
        // With a shape given, only its rows are appended and first and last get its row range:
        // with shapes of 2 and 3 items, asking for the second gives 2 and 4.
        if (shape) {
            if (obj == shape) {
                obj->AppendDataRows(rows);
                obj->AppendNameColumn(names);
                if (first)
                    *first = total;
                if (last)
                    *last = total + items - 1;
                return;
            }
        } else {
            obj->AppendDataRows(rows);
            obj->AppendNameColumn(names);
        }
        total += items;
    }
    // When there are no non-text shapes, the range 0 to -1 is empty.
    if (!any) {
        if (first)
            *first = 0;
        if (last)
            *last = -1;
        return;
    }
    // A given shape that was not found yields an empty range that starts just past the last row.
    if (shape) {
        if (first)
            *first = total;
        if (last)
            *last = total - 1;
        return;
    }
    if (first)
        *first = 0;
    if (last)
        *last = total - 1;
}

CCLBaseObject* CCLObjectContainer::GetObjAtRow(int row) const
{
    if (row < 0)
        return nullptr;
    int firstRow = 0;
    for (CCLBaseObject* obj : m_listAllObj) {
        if (!obj || obj->objectType == TypeText)
            continue;
        const int items = obj->GetItemCount();
        // With shapes of 2 and 3 items, rows 0 and 1 belong to the first shape and rows 2 to 4 to
        // the second.
        if (row >= firstRow && row < firstRow + items)
            return obj;
        firstRow += items;
    }
    return nullptr;
}

int CCLObjectContainer::GetObjFirstRow(CCLBaseObject* shape) const
{
    int firstRow = 0;
    for (CCLBaseObject* obj : m_listAllObj) {
        if (!obj || obj->objectType == TypeText)
            continue;
        if (obj == shape)
            return firstRow;
        firstRow += obj->GetItemCount();
    }
    // -1 for a text mark or a shape not in the list.
    return -1;
}

void CCLObjectContainer::SetObjValueAtRow(int row, int kind, float value)
{
    // A typed value that is not a finite number (a zero calibration rate) reshapes nothing.
    if (!std::isfinite(value))
        return;
    CCLBaseObject* owner = GetObjAtRow(row);
    if (!owner)
        return;
    // The row becomes an item of its owner: row 3 with a first row of 2 is item 1.
    const int item = row - GetObjFirstRow(owner);
    if (item < 0 || item >= owner->GetItemCount())
        return;
    const int valueIndex = owner->GetValueIndex(kind, item);
    // -1 means the shape has no value of that kind for that item.
    if (valueIndex == -1)
        return;
    QList<QRect> rects;
    owner->GetObjectRects(rects);
    // Repaints only if the shape accepted the new value, covering both its old and new extent.
    if (owner->ChangeObjValAtIndex(valueIndex, value)) {
        owner->GetObjectRects(rects);
        updateRects(rects);
    }
}

#include "moc_CCLObjectContainer.cpp"
