/*
 * Implements the behaviour shared by all measurement shapes: copying and clearing, default answers
 * for the optional virtual hooks, hit testing of handles, body and label, moving points, and
 * turning stored pixel values into label text and data rows. Values stay in picture pixels and are
 * multiplied by GetScaleRate only when a label or data row is built. The first value's label text
 * and its box size are cached in m_labelCache, and FirstValueLabelSize always asks FirstValueLabel
 * first so that a new text also forces a new measurement. The move methods collect repaint
 * rectangles both before and after the change, so the old extent and the new extent are both
 * repainted.
 */
#include "CCLBaseObject.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "MeasureSysServices.h"

#include <cmath>

namespace {

// A value that is not a finite number never reaches a label or a data row.
float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

CCLBaseObject::CCLBaseObject() = default;

// Members get their defaults first and operator= then copies them, so a copy keeps m_nGroupId at
// -1 until the store sets it.
CCLBaseObject::CCLBaseObject(const CCLBaseObject& other)
{
    *this = other;
}

CCLBaseObject::~CCLBaseObject()
{
    // Calls the non-virtual clearBase directly, because a derived ClearObject would no longer be
    // dispatched during destruction.
    clearBase();
}

CCLBaseObject& CCLBaseObject::operator=(const CCLBaseObject& other)
{
    if (this == &other)
        return *this;
    objectType = other.objectType;
    m_colorItem = other.m_colorItem;
    m_colorText = other.m_colorText;
    m_nPenWidth = other.m_nPenWidth;
    m_nFontSize = other.m_nFontSize;
    m_strName = other.m_strName;
    m_ptCursor = other.m_ptCursor;
    m_nLabelLineLength = other.m_nLabelLineLength;
    m_sizeLabel = other.m_sizeLabel;
    m_vecPoints = other.m_vecPoints;
    m_listValues = other.m_listValues;
    m_vecCalcPoints = other.m_vecCalcPoints;
    sequenceNumber = other.sequenceNumber;
    subMode = other.subMode;
    m_nLanguage = other.m_nLanguage;
    m_fDisRate = other.m_fDisRate;
    m_fUnitRate = other.m_fUnitRate;
    m_strSysUnit = other.m_strSysUnit;
    m_nNumBits = other.m_nNumBits;
    // The label cache is copied too, so a copy reuses the cached text until one of the label's
    // inputs differs.
    m_labelCache = other.m_labelCache;
    // m_nGroupId stays: the store gives a stored shape its own group.
    return *this;
}

void CCLBaseObject::clearBase()
{
    InvalidateLabelCache();
    // -1 marks a shape with no number and, for the line length, a label that has not been
    // measured.
    sequenceNumber = -1;
    m_nLabelLineLength = -1;
    m_listValues.clear();
    m_vecCalcPoints.clear();
    m_vecPoints.clear();
    m_ptCursor = QPointF(0, 0);
}

bool CCLBaseObject::NeedEndDrawing()
{
    return false;
}

bool CCLBaseObject::CanFinishEarly()
{
    return false;
}

void CCLBaseObject::ClearObject()
{
    clearBase();
}

bool CCLBaseObject::SnapPoint(const QPointF& /*in*/, QPointF& /*out*/)
{
    return false;
}

bool CCLBaseObject::IsMovablePoint(int index)
{
    // The last point is the label anchor, so only indexes 0 to size-2 move as handles; with three
    // points these are 0 and 1, and an empty shape has none.
    return index >= 0 && index < m_vecPoints.size() - 1;
}

void CCLBaseObject::InvalidateLabelCache()
{
    m_labelCache.textValid = false;
    m_labelCache.sizeValid = false;
}

QString CCLBaseObject::FirstValueLabel()
{
    // Example: a first value of 100 pixels with a display rate of 0.05 and a unit rate of 1 gives
    // 5.0; no values gives 0.
    const float value = m_listValues.isEmpty() ? 0.0f : finiteOrZero(m_listValues.first() * GetScaleRate());
    LabelCache& c = m_labelCache;
    // The cached text is reused only if every input of the label matches exactly, including the
    // label generation and the services object, so a change to any of them rebuilds the text.
    if (c.textValid && c.value == value && c.mode == labelMode && c.bits == m_nNumBits && c.sequence == sequenceNumber
        && c.generation == measureLabelGeneration() && c.sys == g_pLabelMeasureSys && c.unit == m_strSysUnit
        && c.name == m_strName)
        return c.text;
    c.text = GetValueText(value, false);
    c.value = value;
    c.mode = labelMode;
    c.bits = m_nNumBits;
    c.sequence = sequenceNumber;
    c.generation = measureLabelGeneration();
    c.sys = g_pLabelMeasureSys;
    c.unit = m_strSysUnit;
    c.name = m_strName;
    c.textValid = true;
    // A new text may have a new width, so the cached size is dropped.
    c.sizeValid = false;
    return c.text;
}

QSize CCLBaseObject::FirstValueLabelSize()
{
    const QString text = FirstValueLabel();
    LabelCache& c = m_labelCache;
    // Without label services the font size is taken as 0; a change of font size alone is enough to
    // measure again.
    const int fontSize = g_pLabelMeasureSys ? g_pLabelMeasureSys->LabelFontSize() : 0;
    if (c.sizeValid && c.fontSize == fontSize) {
        // UpdateLabelSize sets m_sizeLabel and m_nLabelLineLength as side effects, so a cache hit
        // must restore them as well.
        m_sizeLabel = c.size;
        m_nLabelLineLength = c.lineLength;
        return c.size;
    }
    c.size = UpdateLabelSize(text);
    c.lineLength = m_nLabelLineLength;
    c.fontSize = fontSize;
    c.sizeValid = true;
    return c.size;
}

QString CCLBaseObject::NumberText(float value) const
{
    // Decimals are clamped to 0..4; 3.14159 with two decimals gives "3.14".
    return QString::number(double(finiteOrZero(value)), 'f', qBound(0, m_nNumBits, 4));
}

int CCLBaseObject::HitTestLabel(const QPoint& widget, int& index)
{
    if (m_vecPoints.isEmpty())
        return 0;
    // The label sits at the last point, so a label hit reports that point's index for dragging.
    index = m_vecPoints.size() - 1;
    const QSize size = FirstValueLabelSize();
    const QRect box = fitRectInView(worldToWidget(m_vecPoints.last()), size);
    return box.contains(widget) ? 2 : 0;
}

int CCLBaseObject::HitTestPoint(const QPoint& widget, int& index)
{
    index = -1;
    // A shape with fewer than two points has no handle besides its anchor; the loop stops before
    // the anchor, takes the first point within 5 widget pixels and returns 1.
    if (m_vecPoints.size() < 2)
        return 0;
    for (int i = 0; i < m_vecPoints.size() - 1; ++i) {
        if (isWithinDistance(QPointF(worldToWidget(m_vecPoints.at(i))), QPointF(widget), 5.0f)) {
            index = i;
            return 1;
        }
    }
    return 0;
}

int CCLBaseObject::GetDrawKind()
{
    return 0;
}

void CCLBaseObject::GetKeyPoints(QList<QPointF>& /*points*/, QList<QPointF>& /*more*/)
{
}

bool CCLBaseObject::GetMinMaxIndex(QList<int>& /*out*/)
{
    return false;
}

int CCLBaseObject::GetValueCount()
{
    return m_listValues.size();
}

float CCLBaseObject::GetScaleRate() const
{
    // In the "pix" unit values are shown as raw picture pixels, whatever the calibration.
    if (m_strSysUnit == QLatin1String("pix"))
        return 1.0f;
    return m_fDisRate * m_fUnitRate;
}

QSize CCLBaseObject::GetTextSize(const QString& text)
{
    // Resets the line length so that a later draw does not rely on an older measurement.
    m_nLabelLineLength = -1;
    if (!g_pLabelMeasureSys)
        return QSize(0, 0);
    return g_pLabelMeasureSys->LabelTextSize(text);
}

QSize CCLBaseObject::UpdateLabelSize(const QString& text)
{
    // The longest line is counted in characters; for "12.50 mm\nA1" it is 8, and empty text gives
    // -1.
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = qMax(longest, line.size());
    m_nLabelLineLength = longest < 1 ? -1 : longest;
    m_sizeLabel = g_pLabelMeasureSys ? g_pLabelMeasureSys->LabelTextSize(text) : QSize(0, 0);
    return m_sizeLabel;
}

int CCLBaseObject::GetCurSequence() const
{
    if (!g_pLabelMeasureSys)
        return -1;
    return g_pLabelMeasureSys->CurrentSequence(objectType);
}

int CCLBaseObject::GetItemCount()
{
    // Text marks have no data rows; otherwise 5 values at 2 per item give 2 items, as integer
    // division drops the remainder.
    if (objectType == TypeText)
        return 0;
    const int perItem = GetValuesPerItem();
    if (perItem <= 0)
        return 0;
    return GetValueCount() / perItem;
}

ShapeHit CCLBaseObject::HitTest(const QPoint& widget)
{
    // Handles are tested first, then the body, then the label, and the first test that hits
    // decides the result.
    ShapeHit hit;
    int index = -1;
    if (HitTestPoint(widget, index) != 0) {
        hit.kind = 1;
        hit.index = index;
        return hit;
    }
    if (HitTestBody(widget) != 0) {
        hit.kind = 3;
        hit.index = index;
        return hit;
    }
    // If the point hits nothing, the returned index is the one HitTestLabel left: -1 for an empty
    // shape, otherwise the last point.
    if (HitTestLabel(widget, index) != 0) {
        // Grabbing a text mark's text drags its second point.
        hit.kind = objectType == TypeText ? 1 : 2;
        hit.index = objectType == TypeText ? 1 : index;
        return hit;
    }
    hit.index = index;
    return hit;
}

bool CCLBaseObject::MovePoint(QPointF to, int index)
{
    // Only complete shapes move, and the shape may reject the new position through CanMovePoint.
    if (!CheckComplete() || index < 0 || index >= m_vecPoints.size())
        return false;
    if (!CanMovePoint(to, index))
        return false;
    QList<QRect> rects;
    // Rectangles taken before the move cover the old extent, which must be erased.
    GetObjectRects(rects);
    // For horizontal parallel lines point 1 keeps the y of point 0, and moving point 0 carries
    // point 1 along: moving (10,20) to (12,30) sets point 1's y to 30. The vertical case does the
    // same with x.
    if (objectType == TypeParallelLineH && m_vecPoints.size() > 1) {
        if (index == 1)
            to.setY(m_vecPoints.at(0).y());
        else if (index == 0)
            m_vecPoints[1].setY(to.y());
    } else if (objectType == TypeParallelLineV && m_vecPoints.size() > 1) {
        if (index == 1)
            to.setX(m_vecPoints.at(0).x());
        else if (index == 0)
            m_vecPoints[1].setX(to.x());
    }
    m_vecPoints[index] = to;
    // Values are recalculated before the second set of rectangles, so the label's new size is
    // included.
    CalcValues();
    GetObjectRects(rects);
    updateRects(rects);
    return true;
}

bool CCLBaseObject::MoveBy(const QPointF& from, const QPointF& to)
{
    if (!CheckComplete())
        return false;
    QList<QRect> rects;
    GetObjectRects(rects);
    const QPointF delta = to - from;
    // Every point moves, the label anchor included, so the label stays in the same place relative
    // to the shape.
    for (QPointF& p : m_vecPoints)
        p += delta;
    CalcValues();
    GetObjectRects(rects);
    updateRects(rects);
    return true;
}

bool CCLBaseObject::MovePointBy(const QPointF& to, const QPointF& from, int index)
{
    if (!CheckComplete() || index < 0 || index >= m_vecPoints.size())
        return false;
    QList<QRect> rects;
    GetObjectRects(rects);
    // Only this one point is offset and values are not recalculated; the container uses this to
    // drag labels.
    m_vecPoints[index] += to - from;
    GetObjectRects(rects);
    updateRects(rects);
    return true;
}

void CCLBaseObject::AppendNameColumn(QStringList& names)
{
    if (objectType == TypeText)
        return;
    const int perItem = GetValuesPerItem();
    if (perItem <= 0)
        return;
    const int items = GetValueCount() / perItem;
    for (int i = 0; i < items; ++i)
        names.append(i == 0 ? QStringLiteral("%1%2").arg(m_strName).arg(sequenceNumber) : QString());
}

void CCLBaseObject::AppendDataRows(QList<float>& rows)
{
    if (objectType == TypeText)
        return;
    const float rate = GetScaleRate();
    // Each concentric circle value is a radius and gives a row of its own: for r = 10 pixels and a
    // rate of 0.1 the row holds radius 1, girth about 6.283 and area about 3.142.
    if (objectType == TypeConCircle) {
        for (float raw : qAsConst(m_listValues)) {
            const float v = finiteOrZero(raw);
            float row[kDataRowSize] = {};
            row[KindRadius] = v * rate;
            row[KindGirth] = float(double(v) * 6.283185307 * double(rate));
            row[KindArea] = float(double(v) * (double(v) * 3.1415926535 * double(rate)) * double(rate));
            for (float f : row)
                rows.append(finiteOrZero(f));
        }
        return;
    }
    const int perItem = GetValuesPerItem();
    if (perItem <= 0)
        return;
    const int items = GetItemCount();
    for (int j = 0; j < items; ++j) {
        float row[kDataRowSize] = {};
        // Each value is placed in the row by its kind; angles and radians are not scaled, an area
        // is scaled by the rate squared, and other kinds by the rate. Unknown kinds and missing
        // values leave 0.
        for (int i = 0; i < perItem; ++i) {
            const int kind = GetValueKind(i);
            if (kind < 0 || kind >= kDataRowSize)
                continue;
            const int valueIndex = j * perItem + i;
            if (valueIndex >= m_listValues.size())
                continue;
            const float v = finiteOrZero(m_listValues.at(valueIndex));
            if (kind == KindAngle || kind == KindRadian)
                row[kind] = v;
            else if (kind == KindArea)
                row[kind] = v * rate * rate;
            else
                row[kind] = v * rate;
        }
        // A circle's diameter is derived from its scaled radius rather than stored.
        if (objectType == TypeCircle)
            row[KindDiameter] = 2.0f * row[KindRadius];
        // Each item always adds exactly kDataRowSize floats.
        for (float f : row)
            rows.append(finiteOrZero(f));
    }
}
