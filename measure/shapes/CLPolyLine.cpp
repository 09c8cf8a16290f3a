/*
 * Sums the segment lengths over the first m_nFinalCount vertices into a single value, and once the
 * chain has ended draws edges, vertices and a label at the last stored point; edge drawing and end
 * detection are inherited from CLVertexChainShape.
 */
#include "CLPolyLine.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeLabel.h"

#include <QPainter>

CLPolyLine::CLPolyLine()
    : CLVertexChainShape(TypePolyLine, 2, false, QStringLiteral("D"))
{
}

void CLPolyLine::GetObjectRects(QList<QRect>& rects)
{
    if (!IsEnded())
        return;
    AddEdgeRects(rects);
    rects.append(fitRectInView(worldToWidget(m_vecPoints.last()), FirstValueLabelSize()));
}

void CLPolyLine::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    // k caps the count by the stored points; for example (0,0), (3,4), (3,10) give 5 + 6 = 11, and
    // no closing edge is added.
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    float length = 0.0f;
    for (int i = 0; i + 1 < k; ++i)
        length += pointDistanceF(m_vecPoints.at(i), m_vecPoints.at(i + 1));
    m_listValues.append(length);
}

QString CLPolyLine::GetValueText(float value, bool /*force*/)
{
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("D"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::SuffixOnly);
}

void CLPolyLine::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Draws nothing until the values hold exactly one entry, so a shape not yet recalculated stays
    // hidden.
    if (!CheckComplete() || m_listValues.size() != GetValuesPerItem() || !IsEnded())
        return;
    DrawEdges(painter);
    if (drawLabel) {
        const QPen old = painter->pen();
        QPen labelPen = old;
        labelPen.setColor(m_colorText);
        painter->setPen(labelPen);
        drawTextBox(painter, fitRectInView(worldToWidget(m_vecPoints.last()), FirstValueLabelSize()),
                    FirstValueLabel());
        painter->setPen(old);
    }
    DrawVertices(painter);
}

int CLPolyLine::GetValuesPerItem()
{
    return 1;
}

int CLPolyLine::GetValueKind(int index)
{
    return index == 0 ? KindGirth : KindNone;
}

int CLPolyLine::GetDrawKind()
{
    return 16;
}

void CLPolyLine::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"折线", "PolyLine", "折線"};
    // Languages 0 and 1 pick their own names; any other value, negative included, falls to the
    // third.
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
