/*
 * Draws the ticks and labels of a cross line or centre-cross arm, and computes the repaint squares
 * of a turned line. TickRun collects strokes and labels into shared static buffers: strokes on the
 * same pixel merge, and labels too close to the last one are dropped. paint then draws every
 * stroke in one call, as filled blocks when the painter has no antialiasing and a solid pen at
 * most one pixel wide, or as lines otherwise. Labels are then drawn from a cache kept per font.
 * Because the buffers are shared, each run must be painted before the next TickRun is constructed,
 * since construction clears them.
 */
#include "RulerPaint.h"

#include "MeasureModule.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QStaticText>
#include <QVector>

#include <cmath>

namespace RulerPaint {

namespace {

struct Stroke
{
    // Position along the run's axis, in the painter's turned frame.
    int at;
    // The stroke reaches this far on both sides of the line.
    int half;
};

struct Label
{
    int at;
    qint64 value;
};

// One run is collected and painted at a time, on the GUI thread; the buffers
// keep their capacity from paint to paint.
QVector<Stroke>& strokes()
{
    static QVector<Stroke> buffer;
    return buffer;
}

QVector<Label>& labels()
{
    static QVector<Label> buffer;
    return buffer;
}

QVector<QRect>& strokeRects()
{
    static QVector<QRect> buffer;
    return buffer;
}

QVector<QLine>& strokeLines()
{
    static QVector<QLine> buffer;
    return buffer;
}

// Label texts of the current font: the same numbers come back on every line
// and at every paint, and laying a text out costs far more than drawing it.
// Laid out for any transform; drawn as pictures per colour on unturned lines.
class LabelCache
{
public:
    // Lays a number out once per font, e.g. 250 becomes the text "250", and returns the stored
    // layout afterwards.
    const QStaticText& text(qint64 value, const QFont& font)
    {
        checkFont(font);
        auto found = m_texts.find(value);
        if (found == m_texts.end()) {
            QStaticText text(QString::number(value));
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
            found = m_texts.insert(value, text);
        }
        return found.value();
    }

    const QImage& picture(qint64 value, const QColor& color, const QFont& font, const LabelMetrics& metrics)
    {
        checkFont(font);
        const Key key{value, color.rgba()};
        auto found = m_pictures.find(key);
        if (found == m_pictures.end()) {
            const QStaticText& laid = text(value, font);
            const QSizeF size = laid.size();
            // The picture is the text's width rounded up plus 2 and one line plus 1 high, at least
            // 1 by 1, e.g. 17.3 by 14 gives 20 by 15. It starts transparent so that drawImage
            // blends it.
            QImage image(qMax(1, int(std::ceil(size.width())) + 2), qMax(1, metrics.height + 1),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawStaticText(QPointF(0, 0), laid);
            painter.end();
            found = m_pictures.insert(key, image);
        }
        return found.value();
    }

private:
    struct Key
    {
        qint64 value;
        QRgb color;
        bool operator==(const Key& other) const { return value == other.value && color == other.color; }
    };
    // Keys equal in value and colour hash alike; the colour is folded in by XOR.
    friend uint qHash(const Key& key, uint salt) { return qHash(key.value, salt) ^ key.color; }

    void checkFont(const QFont& font)
    {
        // A bound on what steps nobody reads can pile up.
        if (font != m_font || m_texts.size() > kMaxEntries || m_pictures.size() > kMaxEntries) {
            m_texts.clear();
            m_pictures.clear();
            m_font = font;
        }
    }

    static constexpr int kMaxEntries = 8192;
    QFont m_font;
    QHash<qint64, QStaticText> m_texts;
    QHash<Key, QImage> m_pictures;
};

LabelCache& labelCache()
{
    static LabelCache* cache = nullptr;
    if (!cache) {
        // Dropped before the fonts and the application go away.
        cache = new LabelCache;
        qAddPostRoutine([] {
            delete cache;
            cache = nullptr;
        });
    }
    return *cache;
}

// Unturned strokes are drawn without antialiasing (StraightStrokes): then a
// filled one-pixel-wide rectangle sets exactly the pixels of the line.
bool strokesAsRects(const QPainter* painter)
{
    const QPen& pen = painter->pen();
    // A width of 0 (a cosmetic pen) also passes; dashed or wider pens and antialiasing fall back
    // to lines.
    return !painter->testRenderHint(QPainter::Antialiasing) && pen.style() == Qt::SolidLine && pen.widthF() <= 1.0;
}

QRect strokeRect(int x1, int y1, int x2, int y2)
{
    // Corners are put in order, and QRect includes both ends, e.g. (3, 9) and (3, 5) give x 3, y
    // 5, width 1, height 5.
    return QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2)));
}

// A chain never needs more squares than this to leave any view.
constexpr int kMaxSquares = 4096;

} // namespace

void drawStraightStroke(QPainter* painter, int x1, int y1, int x2, int y2)
{
    if (strokesAsRects(painter))
        painter->fillRect(strokeRect(x1, y1, x2, y2), painter->pen().color());
    else
        painter->drawLine(x1, y1, x2, y2);
}

int truncToInt(double value)
{
    // The negated test also catches NaN, which gives 0; anything else at or below the limit gives
    // -2147483647, e.g. -3e9. Truncation goes toward zero: -2.7 gives -2.
    if (!(value > -2147483647.0))
        return std::isnan(value) ? 0 : -2147483647;
    if (value >= 2147483647.0)
        return 2147483647;
    return int(value);
}

StraightStrokes::StraightStrokes(QPainter* painter, float angle)
    : m_pPainter(painter)
{
    // Antialiasing is turned off only for an angle of exactly 0, and m_bRestore makes the
    // destructor turn back on only what was turned off here.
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
    // Any strokes or labels of an earlier run that were not painted are lost here.
    strokes().clear();
    labels().clear();
}

void TickRun::add(int at, int halfLength)
{
    // Only back-to-back ticks on one position merge, keeping the longer one, e.g. half 3 and then
    // half 6 at 10 make one stroke of half 6.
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
    strokes().append(Stroke{m_nPendingAt, m_nPendingHalf});
    m_bPending = false;
}

void TickRun::paint(QPainter* painter, const QColor& labelColor)
{
    // The last pending stroke reaches the buffer only here.
    flush();
    const bool straight = strokesAsRects(painter);
    if (straight) {
        // Neighbouring strokes of one length make one block.
        QVector<QRect>& rects = strokeRects();
        rects.clear();
        const QVector<Stroke>& all = strokes();
        // A block grows while the strokes keep the first stroke's half length and step by the same
        // 1 or -1. For example, strokes at 5, 6, 7 with half 4 and at 8 with half 2 give a block
        // from 5 to 7 and a single stroke at 8. Descending runs work too, because strokeRect puts
        // the ends in order.
        for (int i = 0; i < all.size();) {
            int j = i + 1;
            const int step = j < all.size() ? all[j].at - all[i].at : 0;
            if (step == 1 || step == -1) {
                while (j < all.size() && all[j].half == all[i].half && all[j].at - all[j - 1].at == step)
                    ++j;
            }
            const int first = all[i].at;
            const int last = all[j - 1].at;
            const int h = all[i].half;
            rects.append(m_bAlongX ? strokeRect(first, -h, last, h) : strokeRect(-h, first, h, last));
            i = j;
        }
        const QBrush brush = painter->brush();
        const QPen pen = painter->pen();
        // Without a pen the rectangles are filled with the pen colour and get no outline that
        // would widen them; pen and brush are put back afterwards.
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.color());
        painter->drawRects(rects);
        painter->setBrush(brush);
        painter->setPen(pen);
    } else {
        QVector<QLine>& lines = strokeLines();
        lines.clear();
        for (const Stroke& stroke : qAsConst(strokes())) {
            if (m_bAlongX)
                lines.append(QLine(stroke.at, -stroke.half, stroke.at, stroke.half));
            else
                lines.append(QLine(-stroke.half, stroke.at, stroke.half, stroke.at));
        }
        painter->drawLines(lines);
    }
    if (labels().isEmpty())
        return;
    // Left-aligned at the top of a box one pixel taller than the line.
    const auto topLeft = [this](const Label& label) {
        return m_bAlongX ? QPoint(label.at + 1, 26) : QPoint(51, label.at - m_metrics.height + 1);
    };
    const QFont font = painter->font();
    LabelCache& cache = labelCache();
    if (straight) {
        // Pictures are keyed by colour as well, so a label colour change builds new pictures
        // rather than reusing old ones.
        for (const Label& label : qAsConst(labels()))
            painter->drawImage(topLeft(label), cache.picture(label.value, labelColor, font, m_metrics));
        return;
    }
    const QPen previous = painter->pen();
    QPen pen = previous;
    pen.setColor(labelColor);
    painter->setPen(pen);
    for (const Label& label : qAsConst(labels()))
        painter->drawStaticText(topLeft(label), cache.text(label.value, font));
    painter->setPen(previous);
}

void addSquareChain(QPointF start, QPointF direction, double d, double angleDegrees, QList<QRect>& out)
{
    const double rad = angleDegrees * kDegToRad;
    // The side grows with the spacing and the angle, e.g. d = 10 at 30°: 2 × 10 × (0.5 + 0.866) =
    // 27.32, trunc(29.82) = 29, plus 10 gives 39.
    const double t = 2.0 * d * (std::fabs(std::sin(rad)) + std::fabs(std::cos(rad)));
    const int side = truncToInt(t + 2.5) + 10;
    const QRect view(0, 0, truncToInt(double(g_fViewWidth)), truncToInt(double(g_fViewHeight)));
    for (int i = 0; i < kMaxSquares; ++i) {
        // Centres lie 2d apart, so squares of side at least 2d + 12 overlap and leave no gap along
        // the line.
        const double along = d * (2 * i + 1);
        const QPointF centre = start + direction * along;
        const QRect square(truncToInt(centre.x()) - side / 2, truncToInt(centre.y()) - side / 2, side, side);
        out.append(square);
        // The first square outside the view is still appended; the chain stops there, or after
        // kMaxSquares squares.
        if (!square.intersects(view))
            break;
    }
}

} // namespace RulerPaint
