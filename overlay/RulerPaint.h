#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>

class QPainter;

// Shared by the cross lines and the centre cross: safe conversions, the tick
// runs they paint and the chains of squares that cover a turned line.
namespace RulerPaint {

constexpr double kDegToRad = 3.1415926535 / 180.0;

// Truncation toward zero, held inside the int range (NaN gives 0).
int truncToInt(double value);

// Label sizes of one tick scale, measured once per change of the tick step.
struct LabelMetrics
{
    int width = 0;     // reserved width: twice the widest label text
    int height = 0;    // the font's line height
    int ascent = 0;
    int textWidth = 0; // the widest label text itself
};

// While alive, an unturned line and its ticks are drawn without antialiasing:
// a one-pixel stroke on whole pixels then stays one sharp pixel wide instead
// of two half-tone ones, and costs less to draw. Turned lines keep it.
class StraightStrokes
{
public:
    StraightStrokes(QPainter* painter, float angle);
    ~StraightStrokes();
    StraightStrokes(const StraightStrokes&) = delete;
    StraightStrokes& operator=(const StraightStrokes&) = delete;

private:
    QPainter* m_pPainter;
    bool m_bRestore = false;
};

// A horizontal or vertical one-pixel stroke from (x1, y1) to (x2, y2), both
// ends included. Without antialiasing it is filled as a one-pixel-wide
// rectangle, the same pixels a cosmetic line would set at a fraction of the cost.
void drawStraightStroke(QPainter* painter, int x1, int y1, int x2, int y2);

// The ticks of one line or arm in the painter's turned frame, drawn in one
// call. Ticks along x are vertical strokes with their labels hanging below
// (left edge x + 1, top 26); ticks along y are horizontal strokes with their
// labels right of them (left 51, bottom on the tick). Several ticks on one
// view pixel merge into the longest, so no more strokes are drawn than the
// line has pixels, and a label that would cover the previous one of the run
// is left out: both only happen when the step is too small to read. On an
// unturned line, neighbouring strokes of one length are filled as one block
// and labels are stamped from pictures kept per number and colour: the
// same pixels, at a cost that a tick on every pixel does not make too slow.
class TickRun
{
public:
    TickRun(bool alongX, const LabelMetrics& metrics);

    void add(int at, int halfLength);
    void addLabelled(int at, int halfLength, qint64 value);
    // Strokes with the painter's pen, then the labels in labelColor; the pen is
    // put back afterwards.
    void paint(QPainter* painter, const QColor& labelColor);

private:
    void flush();

    bool m_bAlongX;
    LabelMetrics m_metrics;
    bool m_bPending = false;
    int m_nPendingAt = 0;
    int m_nPendingHalf = 0;
    bool m_bHaveLabel = false;
    int m_nLastLabelAt = 0;
};

// The repaint area of a turned line: squares of side trunc(2d × (|sin| + |cos|)
// + 2.5) + 10 around the points d, 3d, 5d ... from start along direction (view
// pixels, direction of unit length), until the first square outside the view.
void addSquareChain(QPointF start, QPointF direction, double d, double angleDegrees, QList<QRect>& out);

} // namespace RulerPaint
