/*
 * Computes perimeter and area over the first m_nFinalCount vertices, treating the outline as
 * closed, and shows the area scaled to the measurement unit in a label at the last stored point;
 * edges, vertices and end detection are inherited from CLVertexChainShape.
 */
#include "CLPolygon.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

CLPolygon::CLPolygon()
    : CLVertexChainShape(TypePolygon, 3, true, QStringLiteral("AR"))
{
}

QString CLPolygon::areaLabel()
{
    // The stored area is in square pixels, so it is scaled by the rate squared: 400 at rate 0.5
    // gives 100; a missing value reads as 0.
    const float rate = GetScaleRate();
    return GetValueText(m_listValues.value(1) * rate * rate, false);
}

void CLPolygon::GetObjectRects(QList<QRect>& rects)
{
    if (!IsEnded())
        return;
    AddEdgeRects(rects);
    rects.append(fitRectInView(worldToWidget(m_vecPoints.last()), GetTextSize(areaLabel())));
}

void CLPolygon::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    float perimeter = 0.0f;
    float sum = 0.0f;
    if (k > 0) {
        for (int i = 0; i + 1 < k; ++i)
            perimeter += pointDistanceF(m_vecPoints.at(i), m_vecPoints.at(i + 1));
        // Adds the closing edge from the last used vertex back to the first.
        perimeter += pointDistanceF(m_vecPoints.at(0), m_vecPoints.at(k - 1));
        // Trapezoids under each edge: a self-crossing outline gets the
        // difference of its oppositely wound lobes.
        for (int b = 0; b < k; ++b) {
            const QPointF& vb = m_vecPoints.at(b);
            const QPointF& ve = m_vecPoints.at((b + 1) % k);
            sum = float((vb.y() + ve.y()) * ((ve.x() - vb.x()) * 0.5) + double(sum));
        }
    }
    m_listValues.append(perimeter);
    // The square root of the square is the absolute value, so both windings agree: (0,0), (10,0),
    // (10,10), (0,10) sum to -100 and give area 100, with perimeter 40.
    m_listValues.append(std::sqrt(sum * sum));
}

QString CLPolygon::GetValueText(float value, bool force)
{
    // Without a current sequence the label is empty unless force asks for it.
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("AR"), NumberText(value),
                       areaSuffix(m_strSysUnit), OtherLabelModes::SuffixOnly);
}

void CLPolygon::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_listValues.size() != GetValuesPerItem() || !IsEnded())
        return;
    DrawEdges(painter);
    if (drawLabel)
        DrawLabel(painter, areaLabel());
    DrawVertices(painter);
}

int CLPolygon::GetValuesPerItem()
{
    return 2;
}

int CLPolygon::GetValueKind(int index)
{
    if (index == 0)
        return KindGirth;
    if (index == 1)
        return KindArea;
    return KindNone;
}

int CLPolygon::GetDrawKind()
{
    return 14;
}

void CLPolygon::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"多边形", "Polygon", "多邊形"};
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
