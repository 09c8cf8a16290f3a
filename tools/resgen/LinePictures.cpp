// Pictures of the line settings panel: the icons of its horizontal and
// vertical rows, a cross line with its tick scale, drawn on a 100 × 100 grid
// and scaled to the label's 23-pixel side at each size index.
#include "ResGen.h"

namespace {

const QColor kInk(0x33, 0x3a, 0x44);
const QColor kLine(0xd1, 0x3b, 0x2f);

QImage rulerIcon(int n, bool horizontal)
{
    const int side = ResGen::scaled(23, n);
    QImage img = ResGen::canvas(side, side);
    QPainter p;
    ResGen::begin(p, img);
    p.scale(side / 100.0, side / 100.0);
    if (!horizontal) {
        // The same picture turned a quarter: the line runs up and down.
        p.translate(100, 0);
        p.rotate(90);
    }
    // The tick scale below the line: long ticks at the ends and the middle.
    p.setPen(QPen(kInk, 8, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i <= 4; ++i) {
        const double x = 12 + i * 19;
        const double length = i % 2 == 0 ? 40 : 22;
        p.drawLine(QPointF(x, 44), QPointF(x, 44 + length));
    }
    p.setPen(QPen(kLine, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 40), QPointF(92, 40));
    return img;
}

} // namespace

void addLinePictures(QList<ResPicture>& out)
{
    out << ResPicture{QStringLiteral("LineForm/btnH_%1.png"), true, [](int n) { return rulerIcon(n, true); }}
        << ResPicture{QStringLiteral("LineForm/btnV_%1.png"), true, [](int n) { return rulerIcon(n, false); }};
}
