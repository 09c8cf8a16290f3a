/*
 * Measures a circle fixed by three clicks on its edge. CalcValues finds the centre from the three
 * clicks, stores it as the only derived point, and records radius, perimeter and area in that
 * order. While the shape is being drawn, DrawCreating and GetCreatingRects branch the same way on
 * the click count, so what is painted and what is marked for repaint agree. Once it is finished,
 * DrawAllObject, GetObjectRects and HitTestBody read the stored centre and take the on-screen
 * radius from the first click. ChangeObjValAtIndex moves the clicks about the centre to a new
 * radius and then recalculates.
 */
#include "CCLCircle.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;

} // namespace

CCLCircle::CCLCircle()
    : CLThreeClickCircle(TypeCircle, QStringLiteral("R"))
{
}

CCLCircle::~CCLCircle()
{
    CCLBaseObject::ClearObject();
}

bool CCLCircle::HasCentre() const
{
    // Four points are the three edge clicks plus the label anchor, and one derived point is the
    // centre from CalcValues. Both must hold before the finished-shape methods index these lists.
    return m_vecPoints.size() == 4 && m_vecCalcPoints.size() == 1;
}

void CCLCircle::GetCreatingRects(QList<QRect>& rects)
{
    if (m_vecPoints.size() == 1) {
        // With one click, only its marker needs repainting.
        addPointRect(worldToWidget(m_vecPoints.at(0)), 30, rects);
    } else if (m_vecPoints.size() == 2) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint b = worldToWidget(m_vecPoints.at(1));
        const QPoint c = worldToWidget(m_ptCursor);
        addPointRect(a, 30, rects);
        addPointRect(b, 30, rects);
        addPointRect(c, 30, rects);
        // With two clicks, the cursor acts as the third point. If the cursor sits on a click, or
        // the three points define no circle, only the three markers are marked; DrawCreating then
        // also skips the circle and the label.
        if (isNearPoint(c, a) || isNearPoint(c, b)
            || !isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), m_ptCursor))
            return;
        const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_ptCursor);
        const QPoint wc = worldToWidget(centre);
        // The screen radius runs from the first click to the widget centre, in widget pixels. The
        // live label instead shows the world distance from the centre to the cursor.
        addCircleRects(wc, pointDistance(a, wc), rects);
        addPointRect(wc, 30, rects);
        rects.append(LiveLabelBox(c, pointDistanceF(centre, m_ptCursor)));
    } else if (m_vecPoints.size() == 3) {
        const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
        const QPoint wc = worldToWidget(centre);
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        addCircleRects(wc, pointDistance(a, wc), rects);
        for (int i = 0; i < 3; ++i)
            addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
        addPointRect(wc, 30, rects);
        rects.append(LiveLabelBox(worldToWidget(m_ptCursor), pointDistanceF(centre, m_vecPoints.at(0))));
    }
}

void CCLCircle::GetObjectRects(QList<QRect>& rects)
{
    if (!HasCentre())
        return;
    const QPoint wc = worldToWidget(m_vecCalcPoints.at(0));
    addCircleRects(wc, pointDistance(worldToWidget(m_vecPoints.at(0)), wc), rects);
    for (int i = 0; i < 3; ++i)
        addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
    addPointRect(wc, 30, rects);
    // A finished circle carries its label at the anchor point, not at the cursor.
    rects.append(AnchorLabelBox());
}

void CCLCircle::CalcValues()
{
    if (!CheckComplete())
        return;
    // Both lists are rebuilt from scratch, so repeated calls never pile up extra centres or
    // values.
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    m_vecCalcPoints.append(centre);
    // The stored radius is measured to the third click, while drawing and hit testing use the
    // first.
    const float r = pointDistanceF(centre, m_vecPoints.at(2));
    m_listValues.append(r);
    // Perimeter is 2πr and area is πr², worked in double and stored as float. For example, r = 10
    // gives about 62.83 and 314.16.
    m_listValues.append(float(double(2.0f * r) * kPi));
    m_listValues.append(float(double(r * r) * kPi));
}

QString CCLCircle::GetValueText(float value, bool /*force*/)
{
    // Label modes outside 0..3 give an empty label.
    if (labelMode < 0 || labelMode > 3)
        return QString();
    const MeasureLabelSettings& settings = measureLabelSettings();
    const QString radius = NumberText(value);
    // The diameter is twice the value passed in: a radius of 12.5 shows D 25.
    const QString diameter = NumberText(value + value);
    QString text;
    // The radius line ends in a newline, so a diameter line starts below it. With only the radius
    // enabled, the text keeps that trailing newline.
    if (settings.circleRadius) {
        text = layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("R"), radius, m_strSysUnit,
                           OtherLabelModes::Empty)
               + QLatin1Char('\n');
    }
    if (settings.circleDiameter) {
        // After a radius line the diameter line carries no name or number.
        const int mode = settings.circleRadius && labelMode < 3 ? 2 : labelMode;
        text += layoutLabel(mode, m_strName, sequenceNumber, QStringLiteral("D"), diameter, m_strSysUnit,
                            OtherLabelModes::Empty);
    }
    return text;
}

int CCLCircle::HitTestBody(const QPoint& widget)
{
    if (!HasCentre())
        return 0;
    const QPoint wc = worldToWidget(m_vecCalcPoints.at(0));
    // Only the outline counts as a hit, not the interior: a hit returns 3, anything else 0.
    return isNearCircle(widget, wc, pointDistance(worldToWidget(m_vecPoints.at(0)), wc)) ? 3 : 0;
}

void CCLCircle::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Nothing is drawn unless CalcValues has left exactly one centre and three values.
    if (!CheckComplete() || m_vecCalcPoints.size() != 1 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint wc = worldToWidget(m_vecCalcPoints.at(0));
    drawCircle(painter, wc, pointDistance(worldToWidget(m_vecPoints.at(0)), wc));
    // The label is painted before the markers, so the point markers stay on top of it.
    if (drawLabel)
        DrawAnchorLabel(painter);
    for (int i = 0; i < 3; ++i)
        drawThickPoint(painter, worldToWidget(m_vecPoints.at(i)));
    drawThickPoint(painter, wc);
}

void CCLCircle::DrawCreating(QPainter* painter)
{
    if (m_vecPoints.size() == 1) {
        drawThickPoint(painter, worldToWidget(m_vecPoints.at(0)));
    } else if (m_vecPoints.size() == 2) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint b = worldToWidget(m_vecPoints.at(1));
        const QPoint c = worldToWidget(m_ptCursor);
        if (!isNearPoint(c, a) && !isNearPoint(c, b)
            && isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), m_ptCursor)) {
            const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_ptCursor);
            const QPoint wc = worldToWidget(centre);
            drawCircle(painter, wc, pointDistance(a, wc));
            DrawLiveLabel(painter, c, pointDistanceF(centre, m_ptCursor));
        }
        drawThickPoint(painter, a);
        drawThickPoint(painter, b);
    } else if (m_vecPoints.size() == 3) {
        const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
        const QPoint wc = worldToWidget(centre);
        drawCircle(painter, wc, pointDistance(worldToWidget(m_vecPoints.at(0)), wc));
        DrawLiveLabel(painter, worldToWidget(m_ptCursor), pointDistanceF(centre, m_vecPoints.at(0)));
        for (int i = 0; i < 3; ++i)
            drawThickPoint(painter, worldToWidget(m_vecPoints.at(i)));
    }
}

bool CCLCircle::ChangeObjValAtIndex(int index, float pixels)
{
    // Only index 0, the radius, can be set, and only to a finite value of at least 0.0001 pixels.
    if (!CheckComplete() || m_listValues.size() < 3 || index != 0 || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    // Recalculates first if the centre is missing, so that a centre exists to scale about.
    if (m_vecCalcPoints.isEmpty())
        CalcValues();
    // Passes the centre, the current radius and the requested radius so the clicks are moved about
    // the centre. CalcValues then rebuilds all three values from the moved clicks.
    ScaleClicksAboutCentre(m_vecCalcPoints.at(0), m_listValues.at(0), pixels);
    CalcValues();
    return true;
}

int CCLCircle::GetValuesPerItem()
{
    return 3;
}

int CCLCircle::GetValueKind(int index)
{
    switch (index) {
    case 0:
        return KindRadius;
    case 1:
        return KindGirth;
    case 2:
        return KindArea;
    default:
        return KindNone;
    }
}

int CCLCircle::GetValueIndex(int kind, int /*item*/)
{
    // Only the radius kind maps to an index. Girth, area and every other kind give -1, and the
    // item argument is ignored.
    return kind == KindRadius ? 0 : -1;
}

int CCLCircle::GetDrawKind()
{
    return 5;
}

void CCLCircle::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete() || m_vecCalcPoints.isEmpty())
        return;
    // Key points are given in image coordinates: the centre first, then the first click.
    points.append(worldToImage(m_vecCalcPoints.at(0)));
    points.append(worldToImage(m_vecPoints.at(0)));
}

void CCLCircle::SetLanguage(int language)
{
    m_nLanguage = language;
    // Languages 0 and 1 each have their own name; any other value takes the third name.
    if (language == 0)
        m_strName = QString::fromUtf8("圆");
    else if (language == 1)
        m_strName = QStringLiteral("Circle");
    else
        m_strName = QString::fromUtf8("圓");
}
