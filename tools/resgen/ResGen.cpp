/*
 * Keeps the shared list of size indexes and the canvas helpers: a filled ARGB image, and a painter
 * started on it with antialiasing and smooth transforms.
 */
#include "ResGen.h"

const QList<int>& ResGen::sizeIndexes()
{
    static const QList<int> indexes{10, 12, 14, 16, 18, 20};
    return indexes;
}

QImage ResGen::canvas(int w, int h, QColor fill)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

void ResGen::begin(QPainter& p, QImage& img)
{
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}
