/*
 * Shows a text note: an arrow from the first click to the second, with a text box at the second
 * point. With two points and no text, CheckComplete calls RequestText, which asks through the
 * g_pfnTextInput callback; an empty or missing answer leaves the shape incomplete.
 * UpdateTextBoxSize caches the measured box size against the text, font size and services object.
 * AddPoint and MoveCursorPoint repaint before and after each change.
 */
#include "CLText.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "MeasureSysServices.h"

#include <QPainter>

CLText::CLText()
{
    objectType = TypeText;
    m_strName = QStringLiteral("TXT");
}

bool CLText::NeedEndDrawing()
{
    // True once both points exist but no text has been entered yet.
    return m_strText.isEmpty() && m_vecPoints.size() == 2 && !m_bTextEntered;
}

void CLText::ClearObject()
{
    // Clearing the text and the flag makes the next CheckComplete ask for text again.
    CCLBaseObject::ClearObject();
    m_strText.clear();
    m_bTextEntered = false;
}

void CLText::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint c = worldToWidget(m_ptCursor);
        if (isNearPoint(a, c))
            addPointRect(a, 25, rects);
        else
            addSegmentRects(a, c, rects);
        addPointRect(a, 25, rects);
    } else if (n == 2) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        addPointRect(a, 25, rects);
        addSegmentRects(a, worldToWidget(m_vecPoints.at(1)), rects);
    }
}

void CLText::GetObjectRects(QList<QRect>& rects)
{
    if (m_vecPoints.size() != 2)
        return;
    const QPoint a = worldToWidget(m_vecPoints.at(0));
    addSegmentRects(a, worldToWidget(m_vecPoints.at(1)), rects);
    addPointRect(a, 25, rects);
    rects.append(textBox());
}

void CLText::UpdateObject()
{
    if (!g_pRepaintWidget)
        return;
    const int n = m_vecPoints.size();
    if (n == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint c = worldToWidget(m_ptCursor);
        if (isNearPoint(a, c))
            updatePointArea(a, 30);
        else
            updateSegmentArea(a, c);
        updatePointArea(a, 25);
    } else if (n == 2) {
        updateSegmentArea(worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)));
    }
}

bool CLText::CheckComplete()
{
    if (m_vecPoints.size() != 2)
        return false;
    // Text already given is never asked for again.
    if (m_bTextEntered || !m_strText.isEmpty())
        return true;
    // A cancelled or failed request leaves the flag unset, so every later CheckComplete, including
    // the one in DrawAllObject, asks again.
    if (!RequestText())
        return false;
    m_bTextEntered = true;
    return true;
}

bool CLText::RequestText()
{
    // Cleared first, so a failed request leaves no old text behind.
    m_strText.clear();
    if (!g_pfnTextInput)
        return false;
    QString answer;
    g_pfnTextInput(&answer);
    if (answer.isEmpty())
        return false;
    m_strText = answer;
    return true;
}

QSize CLText::UpdateTextBoxSize(const QString& text)
{
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = qMax(longest, line.size());
    // Example: "ab\ncde" gives 3; empty text gives -1.
    m_nLabelLineLength = longest < 1 ? -1 : longest;
    const MeasureSysServices* sys = g_pLabelMeasureSys;
    const int font = sys ? sys->TextFontSize() : 0;
    // The box is measured again only when the text, the font size or the services object changes.
    // Without services the size is 0 by 0.
    if (m_nSizedFont != font || m_pSizedSys != sys || m_strSizedText != text) {
        m_sizeText = sys ? sys->TextMarkSize(text) : QSize(0, 0);
        m_strSizedText = text;
        m_nSizedFont = font;
        m_pSizedSys = sys;
    }
    m_sizeLabel = m_sizeText;
    return m_sizeText;
}

QRect CLText::textBox()
{
    // The box is anchored at the second point and kept inside the view.
    return fitRectInView(worldToWidget(m_vecPoints.at(1)), UpdateTextBoxSize(m_strText));
}

bool CLText::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLText::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

void CLText::CalcValues()
{
}

QString CLText::GetValueText(float /*value*/, bool /*force*/)
{
    return QString();
}

int CLText::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() < 2)
        return 0;
    // Only the arrow line is hit-tested; the text box is not.
    return isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1))) ? 3 : 0;
}

void CLText::DrawAllObject(QPainter* painter, bool /*drawLabel*/)
{
    // Drawing can trigger the text request through CheckComplete.
    if (!CheckComplete())
        return;
    drawArrowLine(painter, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)), true, true);
    drawTextBox(painter, textBox(), m_strText);
}

void CLText::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        const QPoint c = worldToWidget(m_ptCursor);
        if (isNearPoint(a, c))
            drawThickPoint(painter, a);
        else
            drawArrowLine(painter, a, c, true, true);
    } else if (n == 2) {
        drawArrowLine(painter, worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)), true, true);
    }
}

void CLText::AddPoint(const QPointF& point)
{
    // Repainting before and after the change clears the old rubber band and shows the new one.
    UpdateObject();
    m_vecPoints.append(point);
    m_ptCursor = point;
    UpdateObject();
}

void CLText::MoveCursorPoint(const QPointF& point)
{
    UpdateObject();
    m_ptCursor = point;
    UpdateObject();
}

bool CLText::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    return false;
}

int CLText::GetValuesPerItem()
{
    // A note has no measured values.
    return 0;
}

int CLText::GetValueKind(int /*index*/)
{
    return KindNone;
}

int CLText::GetValueIndex(int /*kind*/, int /*item*/)
{
    return -1;
}

bool CLText::HasEnoughPoints()
{
    // Always true, so the point count never holds back completion here; CheckComplete decides
    // instead.
    return true;
}

void CLText::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"注释", "TXT", "注釋"};
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
