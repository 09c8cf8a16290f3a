/*
 * A shape with a fixed number of frame clicks followed by up to kMaxItems items. Each item is an
 * item point followed by a label anchor placed on top of it. Finishing, either on its own at the
 * tenth item or through CanFinishEarly, appends a copy of the last frame click as the summary
 * anchor. CalcValues then keeps one value per item followed by Min, Max and Avg, and HasValues
 * checks that this list matches the points before any label, hit test or drawing reads it. The
 * MultiItemTraits object chooses the value kind, the labels, the snapping and the repaint and
 * hit-test details. The overridable hooks supply the frame, the item value, the foot of each item
 * and its drawing.
 */
#include "MultiItemShape.h"

#include "DebugLog.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

// One letter per item slot, indexed by the item number k.
const QString MultiItemShape::g_strItemLetters[kMaxItems] = {
    QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
    QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J")};

// Only a pointer to the traits is kept, so the traits must outlive the shape. The name is "R" for
// radius labels and "L" otherwise, until SetLanguage runs.
MultiItemShape::MultiItemShape(const MultiItemTraits& traits)
    : m_pTraits(&traits)
{
    objectType = traits.type;
    m_strName = traits.radiusLabels ? QStringLiteral("R") : QStringLiteral("L");
}

// ---- Points and completion ------------------------------------------------------------

int MultiItemShape::PlacedItems() const
{
    // Counts the clicks after the frame as item pairs. When finished, the trailing summary anchor
    // is left out: with frame 2 and 7 clicks, extra is 5 and (5 - 1) / 2 gives 2 items. While
    // drawing, a dangling item point is not counted.
    const int extra = m_vecPoints.size() - FrameClicks();
    if (extra <= 0)
        return 0;
    return m_bFinished ? std::max(0, (extra - 1) / 2) : extra / 2;
}

bool MultiItemShape::HasPendingItem() const
{
    // An odd count after the frame, before finishing, means an item point is still waiting for its
    // anchor.
    const int extra = m_vecPoints.size() - FrameClicks();
    return !m_bFinished && extra > 0 && extra % 2 == 1;
}

QPointF MultiItemShape::LivePoint() const
{
    // The item being placed follows its pending point if there is one, else the cursor.
    return HasPendingItem() ? m_vecPoints.last() : m_ptCursor;
}

QPoint MultiItemShape::WidgetPoint(int index) const
{
    return worldToWidget(m_vecPoints.at(index));
}

bool MultiItemShape::HasValues() const
{
    // Finished with at least one item pair and the summary anchor: extra is odd and at least 3.
    // The value and derived-point lists must match n items, for example 5 values and 2 *
    // derivedPerItem points for n = 2.
    if (!m_bFinished)
        return false;
    const int extra = m_vecPoints.size() - FrameClicks();
    if (extra < 3 || extra % 2 == 0)
        return false;
    const int n = (extra - 1) / 2;
    return m_listValues.size() == n + 3 && m_vecCalcPoints.size() == n * m_pTraits->derivedPerItem;
}

bool MultiItemShape::CheckComplete()
{
    // At least one click past the frame is needed before completion is looked at.
    const int frame = FrameClicks();
    if (m_vecPoints.size() < frame + 1)
        return false;
    if (m_bFinished)
        return true;
    // A point list already at the full count or past it only has m_nFinalCount fixed from its
    // size.
    if (m_vecPoints.size() > frame + 2 * kMaxItems - 1) {
        m_nFinalCount = m_vecPoints.size() - 1;
    } else {
        // The item point just clicked gets its label anchor.
        if ((m_vecPoints.size() - frame) % 2 == 1)
            m_vecPoints.append(m_vecPoints.last());
        // Finishing on its own happens only at exactly kMaxItems pairs: with frame 2, the
        // twentieth item click gets its anchor, making 22 points, and the shape then finishes.
        if (m_vecPoints.size() != frame + 2 * kMaxItems)
            return false;
        m_nFinalCount = frame + 2 * kMaxItems - 1;
    }
    m_bFinished = true;
    // The summary anchor starts on the last frame click.
    m_vecPoints.append(m_vecPoints.at(frame - 1));
    if (m_pTraits->repaintOnComplete)
        UpdateObject();
    return true;
}

bool MultiItemShape::CanFinishEarly()
{
    // At least one item with its anchor is needed, so frame + 2 points.
    if (m_bFinished)
        return true;
    const int frame = FrameClicks();
    const int count = m_vecPoints.size();
    if (count < frame + 2)
        return false;
    // An item point without its anchor is dropped.
    if ((count - frame) % 2 == 1)
        m_vecPoints.removeLast();
    m_bFinished = true;
    m_nFinalCount = count - 1;
    m_vecPoints.append(m_vecPoints.at(frame - 1));
    return true;
}

bool MultiItemShape::HasEnoughPoints()
{
    // Unless the traits accept any count, a pending item point is required.
    if (m_pTraits->anyCountEnough)
        return true;
    const int extra = m_vecPoints.size() - FrameClicks();
    return extra > 0 && extra % 2 == 1;
}

void MultiItemShape::ClearObject()
{
    // Resetting m_bFinished is what lets a cleared shape take clicks and finish again.
    CCLBaseObject::ClearObject();
    m_bFinished = false;
    m_nFinalCount = 0;
}

QPointF MultiItemShape::TakenPoint(QPointF p) const
{
    // The identity hook; overrides can constrain each click and the cursor before they are stored.
    return p;
}

void MultiItemShape::AddPoint(const QPointF& point)
{
    // The drawing as it was, then as it is.
    UpdateObject();
    const QPointF p = TakenPoint(point);
    m_vecPoints.append(p);
    m_ptCursor = p;
    UpdateObject();
}

void MultiItemShape::MoveCursorPoint(const QPointF& point)
{
    UpdateObject();
    m_ptCursor = TakenPoint(point);
    UpdateObject();
}

bool MultiItemShape::SnapPoint(const QPointF& in, QPointF& out)
{
    // Applies only to traits that snap the second click, with a two-click frame and one click in.
    // The x match is tried first: with the first click at (100,50), a tolerance of 5 and an input
    // of (102,200), the result is (100,200), on the first click's vertical.
    if (!m_pTraits->snapsSecondClick || FrameClicks() != 2 || m_vecPoints.size() != 1)
        return false;
    const float tolerance = widgetLengthToWorld(g_nSnapTolerance);
    const QPointF p0 = m_vecPoints.first();
    if (std::fabs(p0.x() - in.x()) < tolerance) {
        out = QPointF(p0.x(), in.y());
        return true;
    }
    if (std::fabs(p0.y() - in.y()) < tolerance) {
        out = QPointF(in.x(), p0.y());
        return true;
    }
    return false;
}

bool MultiItemShape::IsMovablePoint(int index)
{
    // The last point is never movable. Frame clicks and item points, at even offsets after the
    // frame, are movable; label anchors are not.
    if (index < 0 || index >= m_vecPoints.size() - 1)
        return false;
    return index < FrameClicks() || (index - FrameClicks()) % 2 == 0;
}

// ---- Values -----------------------------------------------------------------------------

void MultiItemShape::AppendDerived(QPointF /*q*/, QVector<QPointF>& /*derived*/) const
{
}

void MultiItemShape::CalcValues()
{
    // Runs only once the shape is finished and the summary anchor is present (an odd count after
    // the frame); otherwise the old values stay.
    if (!m_bFinished || (m_vecPoints.size() - FrameClicks()) % 2 == 0)
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const int n = PlacedItems();
    if (n < 1)
        return;
    float max = 0.0f;
    // Min starts at the first item's value and max at 0. With item values 3, 5 and 4, the list
    // becomes 3, 5, 4, 3, 5, 4.
    float min = ItemValue(m_vecPoints.at(ItemPointIndex(0)));
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) {
        const QPointF q = m_vecPoints.at(ItemPointIndex(k));
        AppendDerived(q, m_vecCalcPoints);
        const float v = ItemValue(q);
        m_listValues.append(v);
        if (v > max)
            max = v;
        if (v < min)
            min = v;
        sum += v;
    }
    m_listValues << min << max << sum / float(n);
}

bool MultiItemShape::ChangeObjValAtIndex(int index, float pixels)
{
    // Only item indices are accepted, below the n item values.
    if (!HasValues())
        return false;
    const int n = m_listValues.size() - 3;
    // Min, Max and Avg follow from the items; a value that is no number would
    // turn the point into one.
    if (index < 0 || index >= n || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    // The item point moves along the ray from its foot so that its distance becomes the typed
    // length. With the foot at (0,0), the point at (3,4), old 5 and typed 10, k is 2 and the point
    // moves to (6,8). A component with no difference keeps its coordinate exactly.
    const int at = ItemPointIndex(index);
    const QPointF q = m_vecPoints.at(at);
    const QPointF foot = ItemFoot(q);
    const float old = m_listValues.at(index);
    QPointF moved = foot;
    // When the old value is 0.001 or less, the point is put on its foot.
    if (old > 0.001f) {
        const float k = pixels / old;
        const float dx = float(q.x() - foot.x());
        const float dy = float(q.y() - foot.y());
        moved = QPointF(dx == 0.0f ? q.x() : double(float(foot.x()) + dx * k),
                        dy == 0.0f ? q.y() : double(float(foot.y()) + dy * k));
    }
    if (!std::isfinite(moved.x()) || !std::isfinite(moved.y()))
        return false;
    m_vecPoints[at] = moved;
    CalcValues();
    return true;
}

QString MultiItemShape::GetValueText(float /*value*/, bool /*force*/)
{
    return QString();
}

int MultiItemShape::GetValuesPerItem()
{
    return 1;
}

int MultiItemShape::GetValueKind(int index)
{
    return index == 0 ? m_pTraits->valueKind : KindNone;
}

int MultiItemShape::GetValueIndex(int kind, int item)
{
    // Each item has one value, so the item number is its value index.
    return kind == m_pTraits->valueKind ? item : -1;
}

int MultiItemShape::GetDrawKind()
{
    return m_pTraits->drawKind;
}

void MultiItemShape::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more)
{
    if (!m_bFinished)
        return;
    // Frame clicks come first, then each item point. Label anchors go to `more` only when the
    // traits say so.
    for (int i = 0; i < FrameClicks(); ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
    const int n = PlacedItems();
    for (int k = 0; k < n; ++k) {
        points.append(worldToImage(m_vecPoints.at(ItemPointIndex(k))));
        if (m_pTraits->anchorsAreKeyPoints)
            more.append(worldToImage(m_vecPoints.at(ItemPointIndex(k) + 1)));
    }
}

bool MultiItemShape::GetMinMaxIndex(QList<int>& out)
{
    if (!HasValues())
        return false;
    // The items alone: a rounded Avg could otherwise name an item that is not there.
    const int n = m_listValues.size() - 3;
    int minIndex = 0;
    int maxIndex = 0;
    float minValue = m_listValues.first();
    float maxValue = minValue;
    // Only the item values are scanned. Strict comparisons keep the first index among equal
    // values: with 4, 2, 4, min is index 1 and max is index 0.
    for (int i = 1; i < n; ++i) {
        const float v = m_listValues.at(i);
        if (v > maxValue) {
            maxValue = v;
            maxIndex = i;
        } else if (v < minValue) {
            minValue = v;
            minIndex = i;
        }
    }
    out << minIndex << maxIndex;
    return true;
}

void MultiItemShape::SetLanguage(int language)
{
    m_nLanguage = language;
    m_strName = QString::fromUtf8(m_pTraits->names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}

// ---- Labels -------------------------------------------------------------------------------

QString MultiItemShape::GetItemText(float value, int k) const
{
    if (k < 0 || k >= kMaxItems)
        return QString();
    const QString number = NumberText(value);
    const QString& letter = g_strItemLetters[k];
    QString text;
    // Radius labels always take the form R<sequence><letter>=<number>. Otherwise the label mode
    // decides: 0 and 1 give the full pattern, 2 gives letter=number, 3 gives the number alone, and
    // any other mode leaves only the unit.
    if (m_pTraits->radiusLabels) {
        text = QLatin1Char('R') + QString::number(sequenceNumber) + letter + QLatin1Char('=') + number;
    } else {
        switch (labelMode) {
        case 0:
        case 1:
            text = QLatin1Char('L') + QString::number(sequenceNumber) + letter + QLatin1Char('=') + number;
            break;
        case 2:
            text = letter + QLatin1Char('=') + number;
            break;
        case 3:
            text = number;
            break;
        default:
            break;
        }
    }
    return text + m_strSysUnit;
}

QString MultiItemShape::GetSummaryText(float min, float max, float avg) const
{
    const QString lines[3] = {QStringLiteral("Min=") + NumberText(min) + m_strSysUnit,
                              QStringLiteral("Max=") + NumberText(max) + m_strSysUnit,
                              QStringLiteral("Avg=") + NumberText(avg) + m_strSysUnit};
    const QString body = lines[0] + QLatin1Char('\n') + lines[1] + QLatin1Char('\n') + lines[2];
    const QString number = QString::number(sequenceNumber);
    if (m_pTraits->radiusLabels)
        return QLatin1Char('R') + number + QLatin1Char('\n') + body;
    switch (labelMode) {
    case 0:
        return m_strName + number + QStringLiteral(":\n") + body;
    case 1:
        return number + QStringLiteral(":\n") + body;
    case 2:
        return body;
    case 3:
        // Dropping four characters strips "Min=", "Max=" and "Avg=", so mode 3 shows three bare
        // numbers with their unit.
        return lines[0].mid(4) + QLatin1Char('\n') + lines[1].mid(4) + QLatin1Char('\n') + lines[2].mid(4);
    default:
        return QString();
    }
}

QString MultiItemShape::SummaryLabel() const
{
    // The three values after the n items are Min, Max and Avg, each scaled by the current rate.
    const int n = m_listValues.size() - 3;
    const float rate = GetScaleRate();
    return GetSummaryText(m_listValues.at(n) * rate, m_listValues.at(n + 1) * rate, m_listValues.at(n + 2) * rate);
}

QRect MultiItemShape::LabelBoxAt(QPoint at, const QString& text)
{
    return fitRectInView(at, UpdateLabelSize(text));
}

void MultiItemShape::LogDebug(const char* what, const QRect* box, const QString* text) const
{
    // Traits without a debug name write no log.
    if (!m_pTraits->debugName)
        return;
    if (box && text)
        qCDebug(lcZeltora) << m_pTraits->debugName << what << "m_nNumBits" << m_nNumBits << "m_strSysUnit"
                             << m_strSysUnit << *box << *text;
    else
        qCDebug(lcZeltora) << m_pTraits->debugName << what << "m_nNumBits" << m_nNumBits << "m_strSysUnit"
                             << m_strSysUnit;
}

// ---- Hit tests ------------------------------------------------------------------------------

int MultiItemShape::HitTestPoint(const QPoint& widget, int& index)
{
    // The summary anchor can be grabbed only when the traits make it a handle; otherwise the
    // search stops one point short of it. A hit is a point within 5 overlay pixels, returning 1
    // with its index.
    const int last = m_vecPoints.size() - (m_pTraits->summaryIsHandle ? 1 : 2);
    for (int i = 0; i <= last; ++i) {
        if (isWithinDistance(QPointF(WidgetPoint(i)), QPointF(widget), 5.0f)) {
            index = i;
            return 1;
        }
    }
    return 0;
}

int MultiItemShape::HitTestLabel(const QPoint& widget, int& index)
{
    if (!HasValues())
        return 0;
    const int n = m_listValues.size() - 3;
    const float rate = GetScaleRate();
    for (int k = 0; k < n; ++k) {
        // Each item label sits at its anchor; a hit returns 2 with the anchor's index.
        const int anchor = ItemPointIndex(k) + 1;
        if (LabelBoxAt(WidgetPoint(anchor), GetItemText(m_listValues.at(k) * rate, k)).contains(widget)) {
            index = anchor;
            return 2;
        }
    }
    // The summary label is hit-tested only once there are at least as many items as the traits ask
    // for.
    if (n >= m_pTraits->summaryHitItems) {
        const int summary = m_vecPoints.size() - 1;
        if (LabelBoxAt(WidgetPoint(summary), SummaryLabel()).contains(widget)) {
            index = summary;
            return 2;
        }
    }
    return 0;
}

// ---- Painting and repaint areas ---------------------------------------------------------------

void MultiItemShape::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!HasValues())
        return;
    // The subclass draws the finished frame and items; the labels follow in the text colour, with
    // the pen restored afterwards.
    DrawFinished(painter);
    if (!drawLabel)
        return;
    const int n = m_listValues.size() - 3;
    const float rate = GetScaleRate();
    const QPen old = painter->pen();
    QPen textPen = old;
    textPen.setColor(m_colorText);
    painter->setPen(textPen);
    for (int k = 0; k < n; ++k) {
        const QString text = GetItemText(m_listValues.at(k) * rate, k);
        drawTextBox(painter, LabelBoxAt(WidgetPoint(ItemPointIndex(k) + 1), text), text);
    }
    // A single item is its own summary.
    if (n >= 2) {
        LogDebug("DrawAllObject", nullptr, nullptr);
        const QString text = SummaryLabel();
        drawTextBox(painter, LabelBoxAt(WidgetPoint(m_vecPoints.size() - 1), text), text);
    }
    painter->setPen(old);
}

void MultiItemShape::GetObjectRects(QList<QRect>& rects)
{
    // Item labels are invalidated at their anchors. The summary box is grown by expandRect.
    if (!m_bFinished || m_nFinalCount == 0 || !HasValues())
        return;
    AddFinishedRects(rects);
    const int n = m_listValues.size() - 3;
    const float rate = GetScaleRate();
    for (int k = 0; k < n; ++k)
        rects.append(LabelBoxAt(WidgetPoint(ItemPointIndex(k) + 1), GetItemText(m_listValues.at(k) * rate, k)));
    // Also with one item: the summary is where its label goes once it shows.
    const QString summary = SummaryLabel();
    const QRect box = expandRect(LabelBoxAt(WidgetPoint(m_vecPoints.size() - 1), summary));
    rects.append(box);
    LogDebug("ChangeObjValAtIndex", &box, &summary);
}

void MultiItemShape::DrawCreating(QPainter* painter)
{
    if (m_vecPoints.isEmpty())
        return;
    const QPoint c = worldToWidget(m_ptCursor);
    // The frame hook draws the frame in progress; it returns false while no item may be drawn yet.
    if (!DrawFrameCreating(painter, c))
        return;
    const float rate = GetScaleRate();
    const int placed = PlacedItems();
    for (int k = 0; k < placed; ++k) {
        const QPointF q = m_vecPoints.at(ItemPointIndex(k));
        DrawItemCreating(painter, q, false);
        // In the item colour: the label is part of the drawing.
        const QString text = GetItemText(ItemValue(q) * rate, k);
        drawTextBox(painter, LabelBoxAt(WidgetPoint(ItemPointIndex(k) + 1), text), text);
    }
    if (m_bFinished)
        return;
    // With no pending point and the cursor on the last point, the live item would sit on the item
    // just placed, so it is skipped.
    if (!HasPendingItem() && isNearPoint(c, WidgetPoint(m_vecPoints.size() - 1)))
        return;
    const QPointF live = LivePoint();
    DrawItemCreating(painter, live, true);
    const QString text = GetItemText(ItemValue(live) * rate, placed);
    drawTextBox(painter, LabelBoxAt(c, text), text);
}

void MultiItemShape::GetCreatingRects(QList<QRect>& rects)
{
    if (m_vecPoints.isEmpty())
        return;
    const QPoint c = worldToWidget(m_ptCursor);
    // These steps mirror DrawCreating, so every part drawn while creating is also invalidated.
    if (!AddFrameCreatingRects(rects, c))
        return;
    const float rate = GetScaleRate();
    const int placed = PlacedItems();
    for (int k = 0; k < placed; ++k) {
        const QPointF q = m_vecPoints.at(ItemPointIndex(k));
        AddItemCreatingRects(rects, q, false);
        rects.append(LabelBoxAt(WidgetPoint(ItemPointIndex(k) + 1), GetItemText(ItemValue(q) * rate, k)));
    }
    if (m_bFinished)
        return;
    // Also when the cursor rests on the last point: the live item drawn before
    // it got there goes away.
    const QPointF live = LivePoint();
    AddItemCreatingRects(rects, live, true);
    rects.append(LabelBoxAt(c, GetItemText(ItemValue(live) * rate, placed)));
}

void MultiItemShape::UpdateObject()
{
    if (!g_pRepaintWidget)
        return;
    QList<QRect> rects;
    GetCreatingRects(rects);
    updateRects(rects);
}

void MultiItemShape::DrawSnapGuides(QPainter* painter, QPoint p)
{
    // In snap mode, dashed full lines run through p across the overlay, one horizontal and one
    // vertical.
    if (!snapMode)
        return;
    drawDashFullLine(painter, true, p);
    drawDashFullLine(painter, false, p);
}

void MultiItemShape::AddSnapGuideRects(QList<QRect>& rects, QPoint p)
{
    if (!snapMode)
        return;
    addFullLineRect(p, true, rects);
    addFullLineRect(p, false, rects);
}

void MultiItemShape::AddHandleRect(QList<QRect>& rects, QPoint p)
{
    addPointRect(p, 30, rects);
}
