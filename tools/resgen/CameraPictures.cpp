// Pictures of the camera tool bar: seven buttons (play, pause, snapshot,
// record, stop recording, white balance, auto exposure), each a glyph on a
// 100 x 100 grid scaled to the button's 5 x size-index side; and the lens
// panel's two zoom buttons, on the same grid at the button's 40 px height.
#include "ResGen.h"

#include <QPainterPath>

#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

const QColor kInk(0x2b, 0x33, 0x3d);
const QColor kRecord(0xe0, 0x30, 0x2c);
const QColor kWarm(0xf0, 0x9a, 0x1e);
const QColor kCool(0x2f, 0x7d, 0xd1);

QPen pen(const QColor& c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QImage buttonPicture(int n, const Glyph& glyph)
{
    const int side = 5 * n;
    QImage img = ResGen::canvas(side, side);
    QPainter p;
    ResGen::begin(p, img);
    p.scale(side / 100.0, side / 100.0);
    glyph(p);
    return img;
}

void play(QPainter& p)
{
    p.setPen(pen(kInk, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(40, 30), QPointF(72, 50), QPointF(40, 70)}));
}

void pause(QPainter& p)
{
    p.setPen(pen(kInk, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(35, 30, 11, 40), 2, 2);
    p.drawRoundedRect(QRectF(54, 30, 11, 40), 2, 2);
}

void camera(QPainter& p)
{
    p.setPen(pen(kInk, 6));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.addRoundedRect(QRectF(12, 30, 76, 50), 9, 9);
    p.drawPath(body);
    p.drawLine(QPointF(36, 30), QPointF(42, 20));
    p.drawLine(QPointF(42, 20), QPointF(58, 20));
    p.drawLine(QPointF(58, 20), QPointF(64, 30));
    p.drawEllipse(QPointF(50, 55), 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(50, 55), 6, 6);
    p.drawEllipse(QPointF(76, 41), 4, 4);
}

// A film camera body with its lens hood and a red record dot.
void video(QPainter& p)
{
    p.setPen(pen(kInk, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(10, 34, 56, 40), 7, 7);
    p.drawPolygon(QPolygonF({QPointF(66, 48), QPointF(90, 36), QPointF(90, 72), QPointF(66, 60)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kRecord);
    p.drawEllipse(QPointF(24, 22), 10, 10);
}

// Recording: the red stop square inside a red ring.
void videoStop(QPainter& p)
{
    p.setPen(pen(kRecord, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(kRecord);
    p.drawRoundedRect(QRectF(33, 33, 34, 34), 4, 4);
}

void letters(QPainter& p, const QString& text, int pixelSize, const QRectF& box)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(box, Qt::AlignCenter, text);
}

// White balance: a warm and a cool half of a disc over the letters.
void awb(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWarm);
    p.drawPie(QRectF(30, 8, 40, 40), 90 * 16, 180 * 16);
    p.setBrush(kCool);
    p.drawPie(QRectF(30, 8, 40, 40), -90 * 16, 180 * 16);
    letters(p, QStringLiteral("AWB"), 27, QRectF(0, 52, 100, 40));
}

// Auto exposure: an aperture-like sun over the letters.
void ae(QPainter& p)
{
    p.setPen(pen(kInk, 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 28), 12, 12);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(50, 28);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -17), QPointF(0, -23));
        p.restore();
    }
    letters(p, QStringLiteral("AE"), 32, QRectF(0, 52, 100, 40));
}

// Lens zoom buttons: a large tree (towards Big, the close view) and a row of
// small trees (towards Small, the wide view), as on a lens barrel.
void tree(QPainter& p, const QPointF& foot, qreal height)
{
    const qreal crown = height * 0.72;
    p.drawPolygon(QPolygonF({QPointF(foot.x(), foot.y() - height), QPointF(foot.x() + crown * 0.42, foot.y() - height * 0.22),
                             QPointF(foot.x() - crown * 0.42, foot.y() - height * 0.22)}));
    p.drawRect(QRectF(foot.x() - height * 0.06, foot.y() - height * 0.24, height * 0.12, height * 0.24));
}

void zoomBig(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    tree(p, QPointF(50, 90), 80);
}

void zoomSmall(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (qreal x : {22.0, 50.0, 78.0})
        tree(p, QPointF(x, 78), 40);
}

QImage lensPicture(int n, const Glyph& glyph)
{
    const int side = ResGen::scaled(40, n);
    QImage img = ResGen::canvas(side, side);
    QPainter p;
    ResGen::begin(p, img);
    p.scale(side / 100.0, side / 100.0);
    glyph(p);
    return img;
}

} // namespace

void addCameraPictures(QList<ResPicture>& out)
{
    const struct {
        const char* name;
        void (*glyph)(QPainter&);
    } buttons[] = {{"btnPlay", play},         {"btnPause", pause},   {"btnCamera", camera}, {"btnVideo", video},
                   {"btnVideoStop", videoStop}, {"btnAWB", awb},     {"btnAE", ae}};
    for (const auto& b : buttons) {
        auto glyph = b.glyph;
        out << ResPicture{QStringLiteral("CameraForm/%1_%2.png").arg(QLatin1String(b.name)), true,
                          [glyph](int n) { return buttonPicture(n, glyph); }};
    }

    out << ResPicture{QStringLiteral("btnBig_%1.png"), true, [](int n) { return lensPicture(n, zoomBig); }}
        << ResPicture{QStringLiteral("btnSmall_%1.png"), true, [](int n) { return lensPicture(n, zoomSmall); }};
}
