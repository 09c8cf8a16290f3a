/*
 * Facade over the measurement engine: it owns the shape store, the calibration store and two
 * replaceable layers, cross lines with the centre cross and the axis marker with the scale bar,
 * and the overlay drives all of them through it. A mode number routes mouse input: 1 feeds the
 * shape store in world coordinates, 2 feeds the calibration tool in widget pixels, 0 feeds
 * neither. Unit, distance rate and decimals live here and are pushed into the shape store, which
 * recomputes values on CalcAllObj; most setters then repaint through updateOverlay or updateRects.
 */
#include "TQMeasureSys.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace {

// Types whose shapes report several items, one data row each; only these receive Min, Max and Avg
// suffixes.
bool isMultiItem(int type)
{
    return type == TypeParallelLine || type == TypeParallelLineH || type == TypeParallelLineV || type == TypeMulP2L
           || type == TypeConCircle;
}

// Position in a data row that carries the "Min", "Max", "Avg" suffix.
int suffixColumn(int type)
{
    // Concentric circles tag their radius column; every other multi-item type tags its length
    // column.
    return type == TypeConCircle ? KindRadius : KindLength;
}

// Rows are counted from the value text at index base.
void addSuffixes(QStringList& values, int base, int lastRow, int column)
{
    // Marks the group's last three rows: with lastRow 5 the suffixes go on rows 3, 4 and 5 at the
    // given column. Indexes outside values are skipped.
    static const char* const suffixes[3] = {"Min", "Max", "Avg"};
    for (int k = 0; k < 3; ++k) {
        const int at = base + (lastRow - 2 + k) * kDataRowSize + column;
        if (at >= base && at < values.size())
            values[at] += QLatin1String(suffixes[k]);
    }
}

// Splits a drag into a direction here and a length measured separately.
int signOf(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

TQMeasureSys::TQMeasureSys(QObject* parent)
    : QObject(parent)
    , m_drawingLayer(std::make_unique<NoDrawingLayer>())
    , m_crossLines(std::make_unique<NoCrossLines>())
{
    // Registering also makes this the label facade; the most recently built one holds that role.
    g_listMeasureSys.append(this);
    // Direct connection: new figures from the calibration store are applied before its emit
    // returns.
    connect(&m_scaleContainer, &CScaleContainer::setScalePara_signal, this, &TQMeasureSys::setScalePara_slot,
            Qt::DirectConnection);
    // With no repaint widget, line-count, line-info and show-cross calls return without acting.
    g_pRepaintWidget = nullptr;
    g_pLabelMeasureSys = this;
    connect(&m_objContainer, &CCLObjectContainer::SingalAddNewObj, this, &TQMeasureSys::ContainerAddObj,
            Qt::DirectConnection);
    // New shapes start with the facade's measuring settings.
    m_objContainer.SetUnit(m_strSysUnit);
    m_objContainer.SetDisRate(m_fDisRate);
    m_objContainer.SetNumBits(m_nNumBits);
}

TQMeasureSys::~TQMeasureSys()
{
    // Leave the registry so that the mapping and the shapes never reach a
    // facade that is gone.
    g_listMeasureSys.removeAll(this);
    if (g_pLabelMeasureSys == this)
        g_pLabelMeasureSys = g_listMeasureSys.isEmpty() ? nullptr : g_listMeasureSys.last();
}

void TQMeasureSys::SetCrossLineLayer(std::unique_ptr<CrossLineLayer> layer)
{
    // A null layer keeps the current one, so the facade always has a layer to call.
    if (layer)
        m_crossLines = std::move(layer);
}

void TQMeasureSys::SetDrawingLayer(std::unique_ptr<DrawingLayerBase> layer)
{
    if (layer)
        m_drawingLayer = std::move(layer);
}

QSize TQMeasureSys::LabelTextSize(const QString& text) const
{
    return MeasureTextSize(text, m_nFontSize);
}

QSize TQMeasureSys::TextMarkSize(const QString& text) const
{
    return MeasureTextSize(text, m_nTextFontSize);
}

int TQMeasureSys::CurrentSequence(int type) const
{
    return m_objContainer.GetSequence(type);
}

void TQMeasureSys::ContainerAddObj(const CCLBaseObject* pCurObj)
{
    // Relays the store's new-shape signal unchanged to this facade's listeners.
    emit SingalObjAddedOver(pCurObj);
}

void TQMeasureSys::SetGroupIndex(int group)
{
    // All three keep the same group; no repaint follows.
    m_drawingLayer->SetGroupIndex(group);
    m_crossLines->SetGroupIndex(group);
    m_scaleContainer.m_nGroupIndex = group;
}

void TQMeasureSys::LoadSettings()
{
    // Order kept: lines are read, then scales, and only then are the lines updated.
    m_crossLines->ReadOrSaveData(true);
    m_scaleContainer.ReadOrSaveScales(true);
    m_crossLines->UpdateLines();
}

void TQMeasureSys::Update()
{
    updateOverlay();
}

QSize TQMeasureSys::MeasureTextSize(const QString& text, int pixelSize) const
{
    // Sizes outside 11 to 40 fall back to the label font size, so a text size of 50 is measured at
    // m_nFontSize.
    const int size = (pixelSize >= 11 && pixelSize <= 40) ? pixelSize : m_nFontSize;
    // One metrics object at a time: a new size replaces it and drops every cached size, since
    // those were measured with the old font.
    if (!m_pMetrics || m_nMetricsSize != size) {
        QFont font(g_strLabelFontFamily);
        font.setPixelSize(qMax(1, size));
        m_pMetrics = std::make_unique<QFontMetrics>(font);
        m_nMetricsSize = size;
        m_hashTextSizes.clear();
    }
    const auto known = m_hashTextSizes.constFind(text);
    if (known != m_hashTextSizes.constEnd())
        return known.value();
    const QStringList parts = text.split(QLatin1Char('\n'));
    // Each line gets 3 pixels beyond the font height; one line adds 35 to its width, several add
    // 25 to the widest: two lines of widths 40 and 60 at font height 12 give 85 by 30.
    const int lineHeight = m_pMetrics->height() + 3;
    QSize result;
    if (parts.size() == 1) {
        result = QSize(m_pMetrics->horizontalAdvance(text) + 35, lineHeight);
    } else {
        int widest = 0;
        for (const QString& part : parts)
            widest = qMax(widest, m_pMetrics->horizontalAdvance(part));
        result = QSize(widest + 25, lineHeight * parts.size());
    }
    // Measuring shapes the text, which is slow; labels repeat from paint to paint.
    if (m_hashTextSizes.size() >= 8192)
        m_hashTextSizes.clear();
    m_hashTextSizes.insert(text, result);
    return result;
}

// ---- Modes and mouse ------------------------------------------------------------

void TQMeasureSys::SetMode(int mode)
{
    // Every mode change first clears the selection and the calibration tool; entering mode 1 also
    // resets the shape being drawn.
    m_objContainer.ResetSelection();
    m_scaleContainer.ResetScaleTool();
    m_nMode = mode;
    if (mode == 1)
        m_objContainer.ResetDrawing();
    else if (mode == 2)
        m_scaleContainer.ResetScaleTool();
}

void TQMeasureSys::ChangeMode(int mode)
{
    // Asking for the current mode resets nothing, so a drawing in progress survives.
    if (mode != m_nMode)
        SetMode(mode);
}

void TQMeasureSys::BeginCalibration()
{
    ChangeMode(2);
    // Set after ChangeMode, which resets the calibration tool whenever the mode actually changes.
    m_scaleContainer.m_nState = 1;
}

void TQMeasureSys::SetCalibrationShape(int shape)
{
    m_scaleContainer.m_nScaleMode = shape;
}

int TQMeasureSys::OnLeftClick(const QPointF& world)
{
    // Any left click drops shape and line selection before the mode sees it; the result is always
    // 0.
    m_objContainer.ClearSelectObj();
    m_crossLines->ClearSelection();
    if (m_nMode == 1)
        m_objContainer.CurObjAddPoint(world);
    else if (m_nMode == 2)
        m_scaleContainer.MousePress(worldToWidget(world));
    return 0;
}

void TQMeasureSys::OnMouseMove(const QPointF& world)
{
    if (m_nMode == 1)
        m_objContainer.CurObjMoveCursor(world);
    else if (m_nMode == 2)
        m_scaleContainer.MouseMove(worldToWidget(world));
}

bool TQMeasureSys::IsDrawing() const
{
    if (m_nMode == 1)
        return m_objContainer.IsCurObjDrawing();
    if (m_nMode == 2)
        return m_scaleContainer.IsBusy();
    return false;
}

bool TQMeasureSys::IsJustCompleted() const
{
    // A draw state or calibration state of 3 is read as just completed.
    if (m_nMode == 1)
        return m_objContainer.m_nDrawState == 3;
    if (m_nMode == 2)
        return m_scaleContainer.m_nState == 3;
    return false;
}

void TQMeasureSys::EndDrawing()
{
    if (m_nMode == 1)
        m_objContainer.EndCurObjDrawing();
    else if (m_nMode == 2)
        m_scaleContainer.ResetScaleTool();
}

bool TQMeasureSys::IsIdle() const
{
    // Idle in mode 0, or in mode 1 while no shape type is chosen; mode 2 is never idle.
    if (m_nMode == 0)
        return true;
    if (m_nMode == 1)
        return m_objContainer.m_nCurType == 0;
    return false;
}

bool TQMeasureSys::HasEnoughPoints() const
{
    return m_objContainer.CurObjHasEnoughPoints();
}

// ---- Hit test, selection and dragging ----------------------------------------------

MeasureHit TQMeasureSys::HitTest(const QPoint& widget)
{
    MeasureHit result;
    CrossLine* prevLine = m_crossLines->GetSelectedLine();
    TenCross* cross = m_crossLines->GetFirstTenCross();
    const ObjHitInfo hit = m_objContainer.HitTestObj(widget);
    // Shapes win over lines and lines over the centre cross; the first hit returns at once.
    if (hit.shape) {
        result.kind = hit.kind;
        result.index = hit.index;
        result.shape = hit.shape;
        result.prevLine = prevLine;
        return result;
    }
    // Inverse of the view mapping with y flipped: widget (100, 50) in a 1000 by 500 view of a 2000
    // by 1000 image gives world (200, 900).
    const float x = float(widget.x()) / g_fViewWidth * g_fImageWidth;
    const float y = g_fImageHeight - float(widget.y()) / g_fViewHeight * g_fImageHeight;
    const QPointF world{double(x), double(y)};
    // Hidden lines are not hit-tested, but the centre cross is, whether lines show or not.
    if (m_bShowCrossLines && m_crossLines->HitTestLines(world)) {
        // A hit makes the line the layer's selection, so it is read back after the test.
        result.line = m_crossLines->GetSelectedLine();
        result.prevLine = prevLine;
        return result;
    }
    // The reported cross is the first cross, read before the test.
    if (m_crossLines->HitTestTenCross(world))
        result.cross = cross;
    return result;
}

void TQMeasureSys::SelectHit(const MeasureHit& hit)
{
    // Line hit: select it and drop any shape. Cross hit: drop shape and line, then select the
    // cross. Otherwise select the shape, null clearing it, and drop the line.
    if (!hit.shape && hit.line) {
        m_crossLines->SelectLine(hit.line, hit.prevLine);
        m_objContainer.SelectObj(nullptr);
        return;
    }
    if (!hit.shape && hit.cross) {
        m_objContainer.SelectObj(nullptr);
        m_crossLines->SelectLine(nullptr, hit.prevLine);
        m_crossLines->SelectTenCross(hit.cross, hit.prevCross);
        return;
    }
    m_objContainer.SelectObj(hit.shape);
    m_crossLines->SelectLine(nullptr, hit.prevLine);
}

void TQMeasureSys::ClearSelection()
{
    m_objContainer.ClearSelectObj();
    m_crossLines->ClearSelection();
}

void TQMeasureSys::DragHit(CCLBaseObject* shape, const MeasureHit& hit, const QPointF& from, const QPointF& to)
{
    // Shapes are dragged only in mode 1.
    if (m_nMode != 1 || !shape)
        return;
    // Kind 1 moves one point, except on a lasso, which moves whole; kind 2 moves a label, kind 3
    // the body; other kinds do nothing.
    switch (hit.kind) {
    case 1:
        if (shape->objectType == TypeLasso)
            m_objContainer.DragObjBody(shape, from, to);
        else
            m_objContainer.DragObjPoint(shape, hit.index, to);
        break;
    case 2:
        m_objContainer.DragObjLabel(shape, hit.index, from, to);
        break;
    case 3:
        m_objContainer.DragObjBody(shape, from, to);
        break;
    default:
        break;
    }
}

void TQMeasureSys::DeleteObject(CCLBaseObject* shape)
{
    m_objContainer.DelObj(shape);
}

// ---- Style of new shapes ------------------------------------------------------------

void TQMeasureSys::SetItemColor(const QColor& color)
{
    // Only table colours pass; an unchanged colour skips the store.
    if (!isTableColor(color) || color == m_colorItem)
        return;
    m_colorItem = color;
    m_objContainer.SetItemColor(color);
}

void TQMeasureSys::SetPenSize(int width)
{
    // Widths 1 to 20 only.
    if (width < 1 || width > 20)
        return;
    m_nPenWidth = width;
    m_objContainer.SetPenWidth(width);
}

void TQMeasureSys::SetTextMarkColor(const QColor& color)
{
    if (!isTableColor(color) || color == m_colorTextMark)
        return;
    m_colorTextMark = color;
    m_objContainer.SetTextObjColor(color);
}

void TQMeasureSys::SetLabelColor(const QColor& color)
{
    if (!isTableColor(color) || color == m_colorLabel)
        return;
    m_colorLabel = color;
    m_objContainer.SetTextColor(color);
}

void TQMeasureSys::resizeLabels(int& fontSize, int size)
{
    // Rects are taken before and after the recalculation, the new size being set between, so the
    // repaint covers the old and the new label places.
    QList<QRect> rects;
    m_objContainer.GetObjRects(rects);
    fontSize = size;
    m_objContainer.CalcAllObj();
    m_objContainer.GetObjRects(rects);
    updateRects(rects);
}

void TQMeasureSys::SetLabelFontSize(int size)
{
    // The label limit grows with the font scale: with g_nFontScale 2, sizes up to 80 pass, while
    // text marks stay at 11 to 40.
    if (size >= 11 && size <= 40 * g_nFontScale)
        resizeLabels(m_nFontSize, size);
}

void TQMeasureSys::SetTextFontSize(int size)
{
    if (size >= 11 && size <= 40)
        resizeLabels(m_nTextFontSize, size);
}

void TQMeasureSys::SetNumBits(int bits)
{
    if (bits >= 0 && bits <= 4) {
        m_nNumBits = bits;
        m_objContainer.SetNumBits(bits);
    }
    // Bits outside 0 to 4 still recompute and repaint, at the precision already set.
    m_objContainer.CalcAllObj();
    updateOverlay();
}

// ---- Units and calibration ------------------------------------------------------------

void TQMeasureSys::setScalePara_slot(QString unit, float disrate, int numbits)
{
    // A negative or non-finite rate and bits outside 0 to 4 are ignored one by one; the unit is
    // applied last and may be refused on its own.
    if (std::isfinite(disrate) && disrate >= 0.0f) {
        m_fDisRate = disrate;
        m_objContainer.SetDisRate(disrate);
    }
    if (numbits >= 0 && numbits <= 4) {
        m_nNumBits = numbits;
        m_objContainer.SetNumBits(numbits);
    }
    SetUnit(unit);
}

void TQMeasureSys::SetUnit(const QString& unit)
{
    const int index = unitIndex(unit);
    // Unknown units leave unit, factor and store untouched.
    if (index < 0)
        return;
    m_strSysUnit = unit;
    m_fUnitRate = g_fUnitRates[index];
    m_objContainer.SetUnit(unit);
}

float TQMeasureSys::GetScaleRate() const
{
    // Pixels bypass calibration; otherwise the display value per pixel is distance rate times unit
    // factor: rate 0.5 with factor 1000 gives 500.
    if (m_strSysUnit == QLatin1String("pix"))
        return 1.0f;
    return m_fDisRate * m_fUnitRate;
}

void TQMeasureSys::applyScaleStep()
{
    // The lines' scale step follows the bar's pixel length and the value the bar shows.
    m_crossLines->SetScaleStep(m_drawingLayer->GetBarLength(), m_drawingLayer->GetBarValue());
}

void TQMeasureSys::SetSysUnit(const QString& unit)
{
    SetUnit(unit);
    m_objContainer.CalcAllObj();
    // If SetUnit refused the unit, the bar gets the unit still in force.
    m_drawingLayer->SetBarUnit(m_strSysUnit, double(GetScaleRate()));
    applyScaleStep();
    updateOverlay();
}

void TQMeasureSys::SelectScale(const QString& name)
{
    // An unknown name changes nothing.
    if (!m_scaleContainer.SelectScaleByName(name))
        return;
    m_drawingLayer->SetBarCurScale(name, m_strSysUnit, double(GetScaleRate()));
    applyScaleStep();
    m_objContainer.CalcAllObj();
    updateOverlay();
}

bool TQMeasureSys::AddScale(const QString& name, const QString& unit, int bits, float value)
{
    const int index = unitIndex(unit);
    if (index < 0)
        return false;
    // The value is divided by the unit's factor before storing: 5 with factor 1000 is stored as
    // 0.005.
    return m_scaleContainer.AddScale(name, unit, bits, value / g_fUnitRates[index]);
}

bool TQMeasureSys::DeleteScale(const QString& name)
{
    // An empty name and the name default are never deleted; a repaint follows only when the
    // deleted scale was the current one.
    if (name.isEmpty() || name == QLatin1String("default"))
        return false;
    const bool wasCurrent = name == m_scaleContainer.m_strCurScaleName;
    const bool deleted = m_scaleContainer.DeleteScaleByName(name);
    if (deleted && wasCurrent)
        updateOverlay();
    return deleted;
}

int TQMeasureSys::GetScaleNames(QStringList& names) const
{
    return m_scaleContainer.GetScaleNames(names);
}

QString TQMeasureSys::GetLastScaleName() const
{
    return m_scaleContainer.ReadLastScaleName();
}

bool TQMeasureSys::GetScaleRecord(const QString& name, int& bits, QString& unit, float& value, float& distance,
                                  float& ratio)
{
    const ScaleRecord* record = m_scaleContainer.FindScale(name);
    if (!record)
        return false;
    bits = record->m_nBits;
    unit = record->m_strUnit;
    value = record->m_fValue;
    distance = record->m_fDistance;
    ratio = record->m_fRatio;
    return true;
}

bool TQMeasureSys::DisplayToPixels(double display, float& pixels) const
{
    const float rate = GetScaleRate();
    // Refused for non-finite input or a rate not above zero; pixels are display over rate, so 250
    // at rate 500 gives 0.5, and results beyond float range fail.
    if (!std::isfinite(display) || !std::isfinite(rate) || rate <= 0.0f)
        return false;
    const double result = display / double(rate);
    if (!std::isfinite(result) || std::fabs(result) > 3.0e38)
        return false;
    pixels = float(result);
    return true;
}

// ---- Data rows ------------------------------------------------------------------------

void TQMeasureSys::GetDataRows(int /*list*/, CCLBaseObject* shape, int& first, int& last, QStringList& names,
                               QStringList& values) const
{
    QList<float> rows;
    // Values are formatted at the current decimals, non-finite ones as 0, and appended after
    // whatever values already held; suffix positions count from that start.
    m_objContainer.GetMeasureData(shape, &first, &last, names, rows);
    const int startValue = values.size();
    for (float v : qAsConst(rows))
        values.append(QString::number(double(std::isfinite(v) ? v : 0.0f), 'f', m_nNumBits));

    if (shape) {
        // For one shape, last minus first is passed as its last row, and a difference under 3 adds
        // no suffixes.
        if (isMultiItem(shape->objectType) && last - first >= 3)
            addSuffixes(values, startValue, last - first, suffixColumn(shape->objectType));
        return;
    }
    int row = 0;
    // For all shapes, rows run in store order with text marks skipped in the count; after a 2-item
    // shape, a 5-item multi-item shape gets suffixes on rows 4, 5 and 6.
    for (CCLBaseObject* obj : m_objContainer.AllObjects()) {
        if (!obj || obj->objectType == TypeText)
            continue;
        const int items = obj->GetItemCount();
        if (isMultiItem(obj->objectType) && items >= 3)
            addSuffixes(values, startValue, row + items - 1, suffixColumn(obj->objectType));
        row += items;
    }
}

CCLBaseObject* TQMeasureSys::GetObjectByRow(int /*list*/, int row) const
{
    return m_objContainer.GetObjAtRow(row);
}

void TQMeasureSys::SetObjectValue(int /*list*/, int row, int kind, float pixels)
{
    m_objContainer.SetObjValueAtRow(row, kind, pixels);
}

// ---- Cross lines and centre cross -----------------------------------------------------------

void TQMeasureSys::SetLinesVisible(bool visible)
{
    m_bShowCrossLines = visible;
    updateOverlay();
}

void TQMeasureSys::SetLineNum(int count, bool horizontal)
{
    // Needs a repaint widget; negative counts are ignored.
    if (count < 0 || !g_pRepaintWidget)
        return;
    m_crossLines->SetLineCount(count, horizontal);
    updateOverlay();
}

void TQMeasureSys::RemoveAllLines()
{
    // Both directions go to zero, horizontal first.
    m_crossLines->SetLineCount(0, true);
    m_crossLines->SetLineCount(0, false);
    updateOverlay();
}

bool TQMeasureSys::DeleteLine(int index, bool horizontal)
{
    const bool deleted = m_crossLines->DeleteLine(index, horizontal);
    updateOverlay();
    return deleted;
}

int TQMeasureSys::GetLineCount(bool horizontal) const
{
    return m_crossLines->LineCount(horizontal);
}

bool TQMeasureSys::SetLineColor(const QColor& color)
{
    if (!isTableColor(color))
        return false;
    m_crossLines->SetNewLineColor(color);
    return true;
}

QColor TQMeasureSys::GetLineColor() const
{
    return m_crossLines->NewLineColor();
}

void TQMeasureSys::SetLineInfo(int index, bool horizontal, float pos, float angle, const QColor& color, bool show,
                               bool scale)
{
    // Refused without a repaint widget, for a missing line, or for a tilt of 90 or more either
    // way; a NaN angle fails the same test.
    if (!g_pRepaintWidget || index < 0 || !(std::fabs(angle) < 90.0f) || !m_crossLines->GetLine(index, horizontal))
        return;
    // The line's rects before and after the change are gathered so the repaint covers both places.
    m_crossLines->ClearSelectedLineIndex();
    QList<QRect> rects;
    m_crossLines->GetLineRects(index, horizontal, rects);
    m_crossLines->SetLineInfo(horizontal, index, pos, angle, color, show, scale);
    m_crossLines->GetLineRects(index, horizontal, rects);
    updateRects(rects);
}

bool TQMeasureSys::SetDatumLine(int index, bool horizontal)
{
    return m_crossLines->SetDatumLine(index, horizontal);
}

bool TQMeasureSys::SetDatumSpacing(int pixels, bool horizontal)
{
    const bool done = m_crossLines->SetDatumSpacing(pixels, horizontal);
    updateOverlay();
    return done;
}

bool TQMeasureSys::SetDatumDistance(float distance, bool horizontal)
{
    if (!std::isfinite(distance) || distance < 0.0f)
        return false;
    double pixels = 0.0;
    if (m_strSysUnit == QLatin1String("pix")) {
        // Rounded half up to whole pixels: 2.6 becomes 3.
        pixels = std::trunc(double(distance) + 0.5);
    } else {
        const float rate = m_fDisRate * m_fUnitRate;
        if (!(rate > 0.0f))
            return false;
        // Distance over rate, then rounded: 1.3 at rate 0.5 is 2.6, giving 3 pixels.
        pixels = std::trunc(double(distance / rate) + 0.5);
    }
    // A spacing that rounds to zero or below, or exceeds int range, is refused.
    if (!(pixels > 0.0) || pixels > 2147483647.0)
        return false;
    return SetDatumSpacing(int(pixels), horizontal);
}

bool TQMeasureSys::DragLine(int dx, int dy, float startPos, CrossLine* line)
{
    // Only untilted lines move; a tilt above 1e-4 either way refuses the drag.
    if (!line || std::fabs(m_crossLines->LineAngle(line)) > 1e-4f)
        return false;
    // Horizontal lines follow dy, negated because world y grows upward; vertical lines follow dx.
    if (m_crossLines->IsHorizontal(line))
        return m_crossLines->MoveLine(-float(signOf(dy)) * widgetLengthToWorld(std::abs(dy)), startPos, line);
    return m_crossLines->MoveLine(float(signOf(dx)) * widgetLengthToWorld(std::abs(dx)), startPos, line);
}

bool TQMeasureSys::DragTenCross(int dx, int dy, float x0, float y0, TenCross* cross)
{
    if (!cross)
        return false;
    const float moveX = float(signOf(dx)) * widgetLengthToWorld(std::abs(dx));
    // Negated for the same upward world y as the line drag.
    const float moveY = -float(signOf(dy)) * widgetLengthToWorld(std::abs(dy));
    return m_crossLines->MoveTenCross(moveX, x0, moveY, y0, cross);
}

void TQMeasureSys::ShowTenCross()
{
    // Showing needs a repaint widget; hiding does not.
    if (!g_pRepaintWidget)
        return;
    m_crossLines->ShowTenCross();
    updateOverlay();
}

void TQMeasureSys::HideTenCross()
{
    m_crossLines->HideTenCross();
    updateOverlay();
}

void TQMeasureSys::SetTenColorScale(const QColor& color, bool scale)
{
    m_crossLines->SetTenColorScale(color, scale);
    updateOverlay();
}

void TQMeasureSys::SetTenCrossPos(int x, int y, int angle)
{
    m_crossLines->SetTenCrossPos(x, y, angle);
    updateOverlay();
}

void TQMeasureSys::SaveTenCross()
{
    m_crossLines->SaveTenCrossPos();
}

// ---- Drawing layer and painting --------------------------------------------------------------

void TQMeasureSys::SetPlottingScaleVisible(int axisVisible, bool barVisible)
{
    // Any non-zero axis flag shows the axis.
    m_drawingLayer->SetAxisVisible(axisVisible != 0);
    m_drawingLayer->SetBarVisible(barVisible);
    updateOverlay();
}

void TQMeasureSys::SetPlottingScaleColor(const QColor& axis, const QColor& bar)
{
    m_drawingLayer->SetColors(axis, bar);
    updateOverlay();
}

void TQMeasureSys::Paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Font and pen change only when they differ: shapes and labels draw at the label size in the
    // item colour, then text marks at the text size.
    if (painter->font().pixelSize() != m_nFontSize) {
        QFont font(g_strLabelFontFamily);
        font.setPixelSize(m_nFontSize);
        painter->setFont(font);
    }
    if (painter->pen().color() != m_colorItem)
        painter->setPen(QPen(m_colorItem));
    m_objContainer.DrawAllObj(painter);
    if (painter->font().pixelSize() != m_nTextFontSize) {
        QFont font(g_strLabelFontFamily);
        font.setPixelSize(m_nTextFontSize);
        painter->setFont(font);
    }
    m_objContainer.DrawAllTextObj(painter);
    // Axis and bar come after the shapes, then lines when shown, then the centre cross, with the
    // calibration tool painted last, on top.
    m_drawingLayer->DrawLayer(painter);
    if (m_bShowCrossLines)
        m_crossLines->DrawLines(painter);
    m_crossLines->DrawTenCross(painter);
    m_scaleContainer.DrawScaleTool(painter);
}

#include "moc_TQMeasureSys.cpp"
