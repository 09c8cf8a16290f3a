#include "RulerPaint.h"

#include "MeasureModule.h"

#include <QLine>
#include <QPainter>
#include <QVector>

#include <cmath>

namespace RulerPaint {

namespace {

struct Label
{
    int at;
    qint64 value;
};

// One run is collected and painted at a time, on the GUI thread; the buffers
// keep their capacity from paint to paint.
QVector<QLine>& strokes()
{
    static QVector<QLine> buffer;
    return buffer;
}

QVector<Label>& labels()
{
    static QVector<Label> buffer;
    return buffer;
}

// A chain never needs more squares than this to leave any view.
constexpr int kMaxSquares = 4096;

} // namespace

int truncToInt(double value)
{
    if (!(value > -2147483647.0))
        return std::isnan(value) ? 0 : -2147483647;
    if (value >= 2147483647.0)
        return 2147483647;
    return int(value);
}

StraightStrokes::StraightStrokes(QPainter* painter, float angle)
    : m_pPainter(painter)
{
    if (angle == 0.0f && painter->testRenderHint(QPainter::Antialiasing)) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        m_bRestore = true;
    }
}

StraightStrokes::~StraightStrokes()
{
    if (m_bRestore)
        m_pPainter->setRenderHint(QPainter::Antialiasing, true);
}

TickRun::TickRun(bool alongX, const LabelMetrics& metrics)
    : m_bAlongX(alongX)
    , m_metrics(metrics)
{
    strokes().clear();
    labels().clear();
}

void TickRun::add(int at, int halfLength)
{
    if (m_bPending && at == m_nPendingAt) {
        m_nPendingHalf = qMax(m_nPendingHalf, halfLength);
        return;
    }
    flush();
    m_bPending = true;
    m_nPendingAt = at;
    m_nPendingHalf = halfLength;
}

void TickRun::addLabelled(int at, int halfLength, qint64 value)
{
    add(at, halfLength);
    // Labels along x need the widest text's width between them, labels along y one line.
    const int room = m_bAlongX ? m_metrics.textWidth + 2 : m_metrics.height;
    if (m_bHaveLabel && std::abs(qint64(at) - m_nLastLabelAt) < room)
        return;
    m_bHaveLabel = true;
    m_nLastLabelAt = at;
    labels().append(Label{at, value});
}

void TickRun::flush()
{
    if (!m_bPending)
        return;
    const int h = m_nPendingHalf;
    if (m_bAlongX)
        strokes().append(QLine(m_nPendingAt, -h, m_nPendingAt, h));
    else
        strokes().append(QLine(-h, m_nPendingAt, h, m_nPendingAt));
    m_bPending = false;
}

void TickRun::paint(QPainter* painter, const QColor& labelColor)
{
    flush();
    if (!strokes().isEmpty())
        painter->drawLines(strokes());
    if (labels().isEmpty())
        return;
    const QPen previous = painter->pen();
    QPen pen = previous;
    pen.setColor(labelColor);
    painter->setPen(pen);
    // Left-aligned and centred in a box one pixel taller than the line.
    for (const Label& label : qAsConst(labels())) {
        const QString text = QString::number(label.value);
        if (m_bAlongX)
            painter->drawText(QPoint(label.at + 1, 26 + m_metrics.ascent), text);
        else
            painter->drawText(QPoint(51, label.at - m_metrics.height + 1 + m_metrics.ascent), text);
    }
    painter->setPen(previous);
}

void addSquareChain(QPointF start, QPointF direction, double d, double angleDegrees, QList<QRect>& out)
{
    const double rad = angleDegrees * kDegToRad;
    const double t = 2.0 * d * (std::fabs(std::sin(rad)) + std::fabs(std::cos(rad)));
    const int side = truncToInt(t + 2.5) + 10;
    const QRect view(0, 0, truncToInt(double(g_fViewWidth)), truncToInt(double(g_fViewHeight)));
    for (int i = 0; i < kMaxSquares; ++i) {
        const double along = d * (2 * i + 1);
        const QPointF centre = start + direction * along;
        const QRect square(truncToInt(centre.x()) - side / 2, truncToInt(centre.y()) - side / 2, side, side);
        out.append(square);
        if (!square.intersects(view))
            break;
    }
}

} // namespace RulerPaint
