/*
 * Implements every hook as a no-op or a refusal: no point is taken, completion and enough-points
 * checks are false, and the value queries answer one value per item, kind none and index -1
 * whatever is asked.
 */
#include "CLPlaceholder.h"

// The type id comes from the caller, so one class can fill any slot; the name stays "L" in every
// language, since SetLanguage only records the language.
CLPlaceholder::CLPlaceholder(int type)
{
    objectType = type;
    m_strName = QStringLiteral("L");
}

void CLPlaceholder::GetCreatingRects(QList<QRect>& /*rects*/) {}
void CLPlaceholder::GetObjectRects(QList<QRect>& /*rects*/) {}
void CLPlaceholder::UpdateObject() {}

bool CLPlaceholder::CheckComplete()
{
    return false;
}

bool CLPlaceholder::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return false;
}

bool CLPlaceholder::CanAddPoint(const QPointF& /*point*/)
{
    return false;
}

void CLPlaceholder::CalcValues() {}

QString CLPlaceholder::GetValueText(float /*value*/, bool /*force*/)
{
    return QString();
}

int CLPlaceholder::HitTestBody(const QPoint& /*widget*/)
{
    return 0;
}

void CLPlaceholder::DrawAllObject(QPainter* /*painter*/, bool /*drawLabel*/) {}
void CLPlaceholder::DrawCreating(QPainter* /*painter*/) {}
void CLPlaceholder::AddPoint(const QPointF& /*point*/) {}
void CLPlaceholder::MoveCursorPoint(const QPointF& /*point*/) {}

bool CLPlaceholder::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    return false;
}

int CLPlaceholder::GetValuesPerItem()
{
    return 1;
}

int CLPlaceholder::GetValueKind(int /*index*/)
{
    return KindNone;
}

int CLPlaceholder::GetValueIndex(int /*kind*/, int /*item*/)
{
    return -1;
}

bool CLPlaceholder::HasEnoughPoints()
{
    return false;
}

void CLPlaceholder::SetLanguage(int language)
{
    m_nLanguage = language;
}
