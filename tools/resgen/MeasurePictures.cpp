// Pictures of the measurement overlay: the tool cursors in three sizes and the
// empty window icon of its small dialogs.
#include "ResGen.h"

namespace {

// A cross hair with an open centre, dark with a light rim so that it shows
// over bright and dark pictures alike.
QImage toolCursor(int size)
{
    QImage img = ResGen::canvas(size, size);
    QPainter p;
    ResGen::begin(p, img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int c = size / 2;
    const int gap = qMax(1, size / 9);
    const auto arms = [&](const QPen& pen) {
        p.setPen(pen);
        p.drawLine(1, c, c - gap, c);
        p.drawLine(c + gap, c, size - 2, c);
        p.drawLine(c, 1, c, c - gap);
        p.drawLine(c, c + gap, c, size - 2);
    };
    arms(QPen(QColor(255, 255, 255, 200), 3));
    arms(QPen(Qt::black, 1));
    p.setPen(QPen(Qt::black, 1));
    p.drawPoint(c, c);
    return img;
}

} // namespace

void addMeasurePictures(QList<ResPicture>& out)
{
    out << ResPicture{QStringLiteral("mouse10.png"), false, [](int) { return toolCursor(36); }}
        << ResPicture{QStringLiteral("mouse10_24.png"), false, [](int) { return toolCursor(24); }}
        << ResPicture{QStringLiteral("mouse10_11.png"), false, [](int) { return toolCursor(11); }}
        << ResPicture{QStringLiteral("null.png"), false, [](int) { return ResGen::canvas(16, 16); }};
}
