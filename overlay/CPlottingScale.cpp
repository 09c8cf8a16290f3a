#include "CPlottingScale.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "RulerPaint.h"
#include "RulerSettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSettings>

#include <cmath>

namespace {

const QPointF kDefaultPos(200.0, 60.0);

// Nearest integer, a half going up, held inside the int range.
int roundToInt(double value)
{
    return RulerPaint::truncToInt(std::floor(value + 0.5));
}

} // namespace

CPlottingScale::CPlottingScale()
    : m_font(g_strLabelFontFamily)
{
    m_font.setPixelSize(11);
}

QString CPlottingScale::PosFile()
{
    return QStringLiteral("./CPlottingScale.ini");
}

void CPlottingScale::SetCurScale(const QString& name, const QString& unit, double unitsPerPixel)
{
    SetNameUnit(name, unit, unitsPerPixel);
}

void CPlottingScale::SetNameUnit(const QString& name, const QString& unit, double unitsPerPixel)
{
    m_strName = name;
    SetUnit(unit, unitsPerPixel);
}

void CPlottingScale::SetUnit(const QString& unit, double unitsPerPixel)
{
    // Zero, negative or endless ratios have no bar; the last one stays.
    if (unitsPerPixel > 0.0 && std::isfinite(unitsPerPixel))
        ChooseBar(unit, unitsPerPixel);
    UpdateTextSize();
}

void CPlottingScale::ChooseBar(const QString& unit, double unitsPerPixel)
{
    const double d = 1.0 / unitsPerPixel;
    double e = 1.0;
    // Each pass moves e by a factor of ten toward the 150..375 pixel window;
    // the bound only matters for ratios no calibration gives.
    for (int pass = 0; pass < 1000; ++pass) {
        if (e > 375.0 / d) {
            e /= 10.0;
            continue;
        }
        if (e >= 150.0 / d)
            break;
        if (5.0 * e < 150.0 / d) {
            e *= 10.0;
            continue;
        }
        e = 2.0 * e > 150.0 / d ? 2.0 * e : 5.0 * e;
        break;
    }
    m_nBarLength = RulerPaint::truncToInt(d * e + 0.5);
    // e is 1, 2 or 5 times a power of ten; the small allowance keeps 0.2 × 10
    // from truncating to 1 through rounding in the last bit.
    const auto whole = [](double v) { return RulerPaint::truncToInt(v * (1.0 + 1e-9)); };
    m_nBarValue = whole(e);
    QString shown = unit;
    while (m_nBarValue == 0) {
        if (shown == QLatin1String("m")) {
            shown = QStringLiteral("cm");
            e *= 100.0;
        } else if (shown == QLatin1String("cm")) {
            shown = QStringLiteral("mm");
            e *= 10.0;
        } else if (shown == QLatin1String("mm")) {
            shown = QStringLiteral("um");
            e *= 1000.0;
        } else if (shown == QLatin1String("inch")) {
            shown = QStringLiteral("mil");
            e *= 1000.0;
        } else {
            break;
        }
        m_nBarValue = whole(e);
    }
    m_strValueText = QStringLiteral("%1 %2").arg(m_nBarValue).arg(shown);
}

void CPlottingScale::SetFontPixelSize(int pixels)
{
    if (pixels < 1)
        return;
    m_font.setFamily(g_strLabelFontFamily);
    m_font.setPixelSize(pixels);
    UpdateTextSize();
}

void CPlottingScale::SetTextScale(float factor)
{
    m_fTextScale = factor;
    MeasureBox();
}

QFont CPlottingScale::PaintFont() const
{
    QFont font = m_font;
    font.setPixelSize(qMax(1, RulerPaint::truncToInt(double(m_font.pixelSize()) * double(m_fTextScale))));
    return font;
}

QSize CPlottingScale::MeasureText(const QString& text) const
{
    // Measured with the font as painted: a box laid out with the unscaled
    // font is taller than the texts on a fitted view, and puts the value
    // above the picture's top edge.
    const QFontMetrics metrics(PaintFont());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CPlottingScale::MeasureBox()
{
    const QSize name = MeasureText(m_strName);
    const QSize value = MeasureText(m_strValueText);
    m_nBoxHeight = name.height() + value.height() + 10;
    m_nBoxWidth = qMax(qMax(name.width() + 10, value.width() + 10), m_nBarLength);
}

int CPlottingScale::UpdateTextSize()
{
    m_bSnapshot = false;
    MeasureBox();
    return m_nBarLength;
}

int CPlottingScale::UpdateTextSizeForImage(const QSize& imageSize)
{
    MeasureBox();
    m_bSnapshot = true;
    m_nRefWidth = imageSize.width();
    return m_nBarLength;
}

QPoint CPlottingScale::MapPos() const
{
    const double reference = m_bSnapshot ? double(m_nRefWidth) : double(g_fViewWidth);
    const double ratio = reference / double(g_fImageWidth);
    return QPoint(roundToInt(m_pos.x() * ratio), roundToInt(m_pos.y() * ratio));
}

int CPlottingScale::HalfLength() const
{
    return RulerPaint::truncToInt(double(m_nBarLength) * double(g_fViewWidth) / double(g_fImageWidth) + 0.5) / 2;
}

QRect CPlottingScale::TextBox() const
{
    const QPoint at = MapPos();
    return QRect(at.x() - roundToInt(m_nBoxWidth * 0.5), at.y() - roundToInt(m_nBoxHeight * 0.5), m_nBoxWidth,
                 m_nBoxHeight);
}

void CPlottingScale::Paint(QPainter* painter) const
{
    if (!m_bVisible)
        return;
    const QPoint at = MapPos();
    const int x = at.x();
    const int y = at.y();
    const int h = HalfLength();
    const QPen previousPen = painter->pen();
    QPen pen = previousPen;
    pen.setWidth(m_nLineWidth);
    painter->setPen(pen);
    painter->drawLine(x - h, y, x + h, y);
    painter->drawLine(x - h, y - 5, x - h, y + 5);
    painter->drawLine(x + h, y - 5, x + h, y + 5);
    painter->setPen(previousPen);

    const QRect box = TextBox();
    const int g = (m_nBoxHeight - 10) / 2;
    const QFont previousFont = painter->font();
    painter->setFont(PaintFont());
    painter->drawText(QRect(box.left(), box.top(), m_nBoxWidth, g), Qt::AlignCenter, m_strValueText);
    painter->drawText(QRect(box.left(), box.top() + g + 10, m_nBoxWidth, g), Qt::AlignCenter, m_strName);
    painter->setFont(previousFont);
}

bool CPlottingScale::HitTest(const QPoint& view) const
{
    const QPoint at = MapPos();
    const int h = HalfLength();
    return isNearSegment(view, QPoint(at.x() - h, at.y()), QPoint(at.x() + h, at.y()));
}

void CPlottingScale::MoveBy(const QPoint& movement)
{
    const double ratio = double(g_fImageWidth) / double(g_fViewWidth);
    m_pos = m_dragOrigin + QPointF(movement) * ratio;
}

void CPlottingScale::Repaint() const
{
    if (!g_pRepaintWidget)
        return;
    // The box, and the bar where a zoomed view draws it wider than the box.
    const QPoint at = MapPos();
    const int h = HalfLength();
    const QRect bar(at.x() - h - m_nLineWidth, at.y() - 5 - m_nLineWidth, 2 * (h + m_nLineWidth) + 1,
                    10 + 2 * m_nLineWidth + 1);
    updateRects({TextBox().united(bar)});
}

void CPlottingScale::SavePos() const
{
    const QPointF pos = m_pos;
    RulerSettings::write(PosFile(), [pos](QSettings& file) { file.setValue(QStringLiteral("pos"), pos); });
}

void CPlottingScale::ReadPos()
{
    const std::unique_ptr<QSettings> settings = RulerSettings::open(PosFile());
    QPointF pos;
    // A position that is no usable number puts the bar at its default place.
    if (!RulerSettings::readPoint(*settings, QStringLiteral("pos"), kDefaultPos, pos))
        pos = kDefaultPos;
    m_pos = pos;
}
