/*
 * Measures the angle between two lines, each set by two clicks, with the vertex at the
 * intersection of the infinite lines. CalcValues stores the vertex and the first click of each
 * line in m_vecCalcPoints, and the folded angle in m_listValues. The drawing, hit-test and rect
 * methods rebuild the same picture in widget coordinates. During creation the cursor takes the
 * place of the fourth click. CanAddPoint and CanMovePoint refuse any placement whose lines would
 * not intersect.
 */
#include "CLAngle.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace {

// The degree sign appended to every angle text.
const QChar kDegree(0x00B0);

// Halves go up, as qRound rounds.
QPoint rounded(QPointF p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

void drawGuide(QPainter* painter, QPoint from, QPoint to)
{
    // The dashed guide runs between the extension ends that shapegeo::extensionEnds computes for
    // the segment.
    QPointF far1, far2;
    shapegeo::extensionEnds(from, to, far1, far2);
    drawDashLineF(painter, far1, far2);
}

void addGuideRects(QPoint from, QPoint to, QList<QRect>& rects)
{
    QPointF far1, far2;
    shapegeo::extensionEnds(from, to, far1, far2);
    // The extension ends are floating point, so they are rounded to pixels before their rects are
    // added.
    addSegmentRects(rounded(far1), rounded(far2), rects);
}

// A filled sector of radius 10 at the vertex, from line 1's direction
// through the unfolded angle; beyond 180 it runs the short way, clockwise.
void drawSector(QPainter* painter, QPoint w0, QPoint w1, QPoint vertex, double unfolded)
{
    // QLineF::angle gives counterclockwise degrees and drawPie takes sixteenths of a degree, hence
    // the factor 16.
    const int start = int(QLineF(w0, w1).angle() * 16.0);
    // E.g. unfolded 270 gives (270 - 360) * 16 = -1440, a 90 degree sweep.
    const int sweep = unfolded <= 180.0 ? int(unfolded * 16.0) : int((unfolded - 360.0) * 16.0);
    const QBrush old = painter->brush();
    QBrush fill = old;
    fill.setStyle(Qt::SolidPattern);
    // The sector is filled in the pen's colour, and the caller's brush is restored afterwards.
    fill.setColor(painter->pen().color());
    painter->setBrush(fill);
    painter->drawPie(QRect(vertex.x() - 10, vertex.y() - 10, 20, 20), start, sweep);
    painter->setBrush(old);
}

} // namespace

CLAngle::CLAngle()
    : CLFixedClickShape(TypeAngle, 4, QStringLiteral("A"))
{
}

CLAngle::~CLAngle()
{
    CCLBaseObject::ClearObject();
}

bool CLAngle::HasVertex() const
{
    // A finished shape carries five points (four clicks and the label anchor) and three calc
    // points; any other count means CalcValues has produced no vertex.
    return m_vecPoints.size() == 5 && m_vecCalcPoints.size() == 3;
}

double CLAngle::UnfoldedAngle(QPointF a0, QPointF a1, QPointF b0, QPointF b1, QPointF v)
{
    // Points far behind each line's first click: seen from the vertex they
    // lie against the click direction as long as the vertex is nearer.
    const QPointF far1 = a1 + (a1 - a0) * -1000.0;
    const QPointF far2 = b1 + (b1 - b0) * -1000.0;
    const double s = vecSignedAngle(v - far2, v - far1);
    // Adding 3600 keeps a negative angle positive before the floor-based wrap; e.g. a scaled -90
    // gives x = 3510, k = 9 and the result 270.
    double x = s * 57.295780181884766 + 3600.0;
    // A non-finite intermediate returns 0 instead of reaching the int conversion of k.
    if (!std::isfinite(x))
        return 0.0;
    const int k = int(std::floor(x / 360.0));
    x -= double(k * 360);
    return x;
}

double CLAngle::FoldedAngle(double unfolded)
{
    // E.g. 270 folds to 90; exactly 180 stays 180.
    return unfolded <= 180.0 ? unfolded : 360.0 - unfolded;
}

QString CLAngle::GetAngleLabel(float a) const
{
    const QString aText = NumberText(a) + kDegree;
    const QString bText = NumberText(180.0f - a) + kDegree;
    // Modes 0 to 3 drop, in turn, the name, the sequence number and the A=/B= prefixes; any other
    // mode gives an empty label.
    switch (labelMode) {
    case 0:
        return m_strName + QString::number(sequenceNumber) + QStringLiteral(":A=") + aText + QStringLiteral("\nB=")
               + bText;
    case 1:
        return QString::number(sequenceNumber) + QStringLiteral(":A=") + aText + QStringLiteral("\nB=") + bText;
    case 2:
        return QStringLiteral("A=") + aText + QStringLiteral("\nB=") + bText;
    case 3:
        return aText + QLatin1Char('\n') + bText;
    default:
        return QString();
    }
}

int CLAngle::HitTestLabel(const QPoint& widget, int& index)
{
    if (m_vecPoints.isEmpty())
        return 0;
    // The last point, the label anchor, is reported as the one hit.
    index = m_vecPoints.size() - 1;
    // value(0) yields 0 when no angle is stored yet, so the label box can still be sized.
    const QString text = GetAngleLabel(m_listValues.value(0));
    return TextLabelBox(worldToWidget(m_vecPoints.last()), text).contains(widget) ? 2 : 0;
}

void CLAngle::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n < 1 || n > 3)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint wc = worldToWidget(m_ptCursor);
    // With one click there is only a pick area around it, plus a guide toward the cursor unless
    // the cursor is on the click.
    if (n == 1) {
        addPointRect(w0, 30, rects);
        if (!isNearPoint(wc, w0))
            addGuideRects(w0, wc, rects);
        return;
    }
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    if (n == 2) {
        addSegmentRects(w0, w1, rects);
        addGuideRects(w0, w1, rects);
        return;
    }
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    addGuideRects(w0, w1, rects);
    // Cursor on the third click: there is no second line yet, only its pick area.
    if (isNearPoint(wc, w2)) {
        addPointRect(w2, 30, rects);
        return;
    }
    addGuideRects(w2, wc, rects);
    QPointF v;
    // Parallel preview lines have no vertex, so nothing beyond the guides is added.
    if (!lineIntersectionF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2), m_ptCursor, v))
        return;
    const QPoint wv = worldToWidget(v);
    addSegmentRects(wv, wc, rects);
    addSegmentRects(w0, wv, rects);
    // The angle is recomputed from widget points so that the preview label matches what is drawn.
    const double unfolded = UnfoldedAngle(QPointF(w0), QPointF(w1), QPointF(w2), QPointF(wc), QPointF(wv));
    rects.append(TextLabelBox(wc, GetAngleLabel(float(FoldedAngle(unfolded)))));
    addPointRect(wv, 10, rects);
}

void CLAngle::GetObjectRects(QList<QRect>& rects)
{
    if (!HasVertex())
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    const QPoint w3 = worldToWidget(m_vecPoints.at(3));
    const QPoint wv = worldToWidget(m_vecCalcPoints.at(0));
    addSegmentRects(w0, wv, rects);
    addSegmentRects(w2, wv, rects);
    addSegmentRects(w0, w1, rects);
    addSegmentRects(w2, w3, rects);
    addPointRect(wv, 10, rects);
    rects.append(TextLabelBox(worldToWidget(m_vecPoints.at(4)), GetAngleLabel(m_listValues.value(0))));
}

bool CLAngle::CanMovePoint(const QPointF& to, int index)
{
    if (unsigned(index) > 4u)
        return false;
    // The anchor (index 4) may always move; before four points exist, no other index may.
    if (index == 4 || m_vecPoints.size() < 4)
        return index == 4;
    // Only the moved click takes its candidate position, and the move is accepted only if the two
    // lines still intersect.
    QPointF p[4] = {m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2), m_vecPoints.at(3)};
    p[index] = to;
    QPointF v;
    return lineIntersectionF(p[0], p[1], p[2], p[3], v);
}

bool CLAngle::CanAddPoint(const QPointF& point)
{
    // Only the fourth click is checked; the earlier ones are always accepted.
    if (m_vecPoints.size() != 3)
        return true;
    QPointF v;
    return lineIntersectionF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2), point, v);
}

void CLAngle::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF p0 = m_vecPoints.at(0), p1 = m_vecPoints.at(1), p2 = m_vecPoints.at(2), p3 = m_vecPoints.at(3);
    QPointF v;
    // A missing or non-finite vertex leaves both lists empty, which HasVertex and the size checks
    // elsewhere then reject.
    if (!lineIntersectionF(p0, p1, p2, p3, v) || !std::isfinite(v.x()) || !std::isfinite(v.y()))
        return;
    // Order matters: drawing and hit-testing read at(0) as the vertex.
    m_vecCalcPoints << v << p0 << p2;
    m_listValues.append(float(FoldedAngle(UnfoldedAngle(p0, p1, p2, p3, v))));
}

QString CLAngle::GetValueText(float value, bool force)
{
    // With no current sequence, the text stays empty unless forced.
    if (GetCurSequence() < 0 && !force)
        return QString();
    return QStringLiteral("%1:A=%2").arg(m_strName, NumberText(value)) + kDegree;
}

int CLAngle::HitTestBody(const QPoint& widget)
{
    if (!HasVertex())
        return 0;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    const QPoint w3 = worldToWidget(m_vecPoints.at(3));
    const QPoint wv = worldToWidget(m_vecCalcPoints.at(0));
    const bool near = isNearSegment(widget, w0, w1) || isNearSegment(widget, w2, w3)
                      || isNearSegment(widget, wv, w0) || isNearSegment(widget, wv, w2);
    return near ? 3 : 0;
}

void CLAngle::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 3 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    const QPoint w3 = worldToWidget(m_vecPoints.at(3));
    const QPoint wv = worldToWidget(m_vecCalcPoints.at(0));
    drawLine(painter, w0, w1);
    drawLine(painter, w2, w3);
    drawLine(painter, wv, w0);
    drawLine(painter, wv, w2);
    if (drawLabel)
        DrawTextLabel(painter, worldToWidget(m_vecPoints.at(4)), GetAngleLabel(m_listValues.at(0)));
    drawSector(painter, w0, w1, wv, UnfoldedAngle(QPointF(w0), QPointF(w1), QPointF(w2), QPointF(w3), QPointF(wv)));
    drawThickPoint(painter, w0);
    drawThickPoint(painter, w1);
    drawThickPoint(painter, w2);
    drawThickPoint(painter, w3);
}

void CLAngle::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    const QPoint wc = worldToWidget(m_ptCursor);
    if (n == 1) {
        const QPoint w0 = worldToWidget(m_vecPoints.at(0));
        if (!isNearPoint(wc, w0)) {
            drawLine(painter, w0, wc);
            drawGuide(painter, w0, wc);
        }
    } else if (n == 2) {
        const QPoint w0 = worldToWidget(m_vecPoints.at(0));
        const QPoint w1 = worldToWidget(m_vecPoints.at(1));
        drawLine(painter, w0, w1);
        drawGuide(painter, w0, w1);
    } else if (n == 3) {
        const QPoint w0 = worldToWidget(m_vecPoints.at(0));
        const QPoint w1 = worldToWidget(m_vecPoints.at(1));
        const QPoint w2 = worldToWidget(m_vecPoints.at(2));
        drawLine(painter, w0, w1);
        drawGuide(painter, w0, w1);
        QPointF v;
        if (!isNearPoint(wc, w2)) {
            drawLine(painter, w2, wc);
            drawGuide(painter, w2, wc);
            if (lineIntersectionF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2), m_ptCursor, v)) {
                const QPoint wv = worldToWidget(v);
                drawLine(painter, wv, w0);
                drawLine(painter, wv, w2);
                const double unfolded =
                    UnfoldedAngle(QPointF(w0), QPointF(w1), QPointF(w2), QPointF(wc), QPointF(wv));
                drawSector(painter, w0, w1, wv, unfolded);
                const QString text = GetAngleLabel(float(FoldedAngle(unfolded)));
                drawTextBox(painter, TextLabelBox(wc, text), text);
            }
        }
    }
    // Every click placed so far is drawn thick, whichever branch ran.
    for (const QPointF& p : qAsConst(m_vecPoints))
        drawThickPoint(painter, worldToWidget(p));
}

bool CLAngle::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    // Typing a value cannot set the angle; the request is always refused.
    return false;
}

int CLAngle::GetValuesPerItem()
{
    return 1;
}

int CLAngle::GetValueKind(int index)
{
    return index == 0 ? KindAngle : KindNone;
}

int CLAngle::GetValueIndex(int /*kind*/, int /*item*/)
{
    // No value kind maps to an index for this shape.
    return -1;
}

int CLAngle::GetDrawKind()
{
    return 3;
}

void CLAngle::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    // The four line clicks, without the anchor, in image coordinates.
    for (int i = 0; i < 4; ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

void CLAngle::SetLanguage(int language)
{
    m_nLanguage = language;
    // Language 1 selects the English name; any other value selects the other name.
    m_strName = language == 1 ? QStringLiteral("Angle") : QString::fromUtf8("角");
}
