// Pictures of the stitching page: the two crop options beside their radio
// buttons, and the three tip frames laid over the canvas at a frame's place
// (green: where the live frame is, yellow: the frame placed last, red: lost).
// The tips are copied into the data folder's "pinjie" at first start.
#include "ResGen.h"

namespace {

// A stitched picture's ragged outline (dark) with the exported region (blue).
// Two of them and their radio buttons fit the row of the side pane's width at
// size index 10, so the stitching page needs no wider pane than the others.
QImage cropPicture(bool inner)
{
    const int w = 76;
    const int h = 38;
    QImage img = ResGen::canvas(w, h);
    QPainter p;
    ResGen::begin(p, img);
    // Drawn on a 120 x 60 grid.
    p.scale(w / 120.0, h / 60.0);
    // Three overlapping frames, as a stage path leaves them.
    const QColor frameFill(0x8a, 0x94, 0xa0);
    p.setPen(Qt::NoPen);
    p.setBrush(frameFill);
    const QRectF frames[3] = {{10, 8, 48, 30}, {40, 18, 48, 30}, {66, 6, 46, 30}};
    for (const QRectF& r : frames)
        p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x1f, 0x6f, 0xc5), 3, Qt::DashLine));
    if (inner)
        p.drawRect(QRectF(40, 18, 18, 18));
    else
        p.drawRect(QRectF(9, 5, 104, 44));
    return img;
}

// A frame-sized tip: transparent inside, a coloured border and corner marks.
QImage tipPicture(const QColor& colour)
{
    const int w = 1920;
    const int h = 1080;
    QImage img = ResGen::canvas(w, h);
    QPainter p;
    ResGen::begin(p, img);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(QRectF(6, 6, w - 12, h - 12));
    const int arm = 160;
    p.setPen(QPen(colour, 36, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPointF corners[4] = {{18, 18}, {qreal(w - 18), 18}, {18, qreal(h - 18)}, {qreal(w - 18), qreal(h - 18)}};
    for (const QPointF& c : corners) {
        const qreal sx = c.x() < w / 2 ? 1 : -1;
        const qreal sy = c.y() < h / 2 ? 1 : -1;
        p.drawLine(c, c + QPointF(sx * arm, 0));
        p.drawLine(c, c + QPointF(0, sy * arm));
    }
    // A small cross at the centre marks the frame's middle.
    p.setPen(QPen(colour, 8));
    p.drawLine(QPointF(w / 2 - 40, h / 2), QPointF(w / 2 + 40, h / 2));
    p.drawLine(QPointF(w / 2, h / 2 - 40), QPointF(w / 2, h / 2 + 40));
    return img;
}

} // namespace

void addStitchPictures(QList<ResPicture>& out)
{
    out << ResPicture{QStringLiteral("PinJieForm/imgOut.png"), false, [](int) { return cropPicture(false); }}
        << ResPicture{QStringLiteral("PinJieForm/imgIn.png"), false, [](int) { return cropPicture(true); }}
        << ResPicture{QStringLiteral("pinjie/green.png"), false,
                      [](int) { return tipPicture(QColor(0x2e, 0xcc, 0x40)); }}
        << ResPicture{QStringLiteral("pinjie/yellow.png"), false,
                      [](int) { return tipPicture(QColor(0xff, 0xd0, 0x1a)); }}
        << ResPicture{QStringLiteral("pinjie/red.png"), false,
                      [](int) { return tipPicture(QColor(0xe5, 0x39, 0x35)); }};
}
