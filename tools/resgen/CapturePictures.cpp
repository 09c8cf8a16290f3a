// Pictures of the open and save strip (open, save, save as, fit to the
// window, and the up and down arrows kept beside them), each a glyph on a
// 100 x 100 grid scaled to the button's 5 x size-index side; and the other
// settings page's network-share button, at its 30 px side.
#include "ResGen.h"

#include <QPainterPath>

#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

const QColor kInk(0x2b, 0x33, 0x3d);
const QColor kFolder(0xf0, 0xb4, 0x3c);
const QColor kAccent(0x2f, 0x7d, 0xd1);

QPen pen(const QColor& c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QImage picture(int side, const Glyph& glyph)
{
    QImage img = ResGen::canvas(side, side);
    QPainter p;
    ResGen::begin(p, img);
    p.scale(side / 100.0, side / 100.0);
    glyph(p);
    return img;
}

// A folder whose front flap opens towards the viewer.
void open(QPainter& p)
{
    p.setPen(pen(kInk, 5));
    p.setBrush(kFolder.darker(115));
    QPainterPath back;
    back.moveTo(12, 78);
    back.lineTo(12, 24);
    back.lineTo(38, 24);
    back.lineTo(45, 32);
    back.lineTo(80, 32);
    back.lineTo(80, 44);
    p.drawPath(back);
    p.setBrush(kFolder);
    p.drawPolygon(QPolygonF({QPointF(12, 78), QPointF(26, 44), QPointF(92, 44), QPointF(78, 78)}));
}

// A floppy disk: body, shutter and label.
void disk(QPainter& p)
{
    p.setPen(pen(kInk, 5));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(14, 14);
    body.lineTo(74, 14);
    body.lineTo(86, 26);
    body.lineTo(86, 86);
    body.lineTo(14, 86);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(30, 14, 36, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(54, 19, 7, 12));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(26, 52, 48, 26), 3, 3);
}

void save(QPainter& p)
{
    disk(p);
}

// The disk, smaller, with a pencil across its corner.
void saveAs(QPainter& p)
{
    p.save();
    p.translate(0, 4);
    p.scale(0.8, 0.8);
    disk(p);
    p.restore();
    p.setPen(pen(kInk, 4));
    p.setBrush(kFolder);
    QPolygonF pencil({QPointF(56, 92), QPointF(60, 78), QPointF(88, 50), QPointF(96, 58), QPointF(68, 86)});
    p.drawPolygon(pencil);
    p.drawLine(QPointF(60, 78), QPointF(68, 86));
}

// A frame with arrows out to its four corners: fit the picture to the window.
void scaleOK(QPainter& p)
{
    p.setPen(pen(kInk, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(30, 30, 40, 40));
    const struct {
        QPointF tip;
        QPointF a;
        QPointF b;
    } corners[] = {{QPointF(10, 10), QPointF(10, 26), QPointF(26, 10)},
                   {QPointF(90, 10), QPointF(74, 10), QPointF(90, 26)},
                   {QPointF(10, 90), QPointF(10, 74), QPointF(26, 90)},
                   {QPointF(90, 90), QPointF(90, 74), QPointF(74, 90)}};
    for (const auto& c : corners) {
        const QPointF inner(c.tip.x() < 50 ? 24 : 76, c.tip.y() < 50 ? 24 : 76);
        p.drawLine(inner, c.tip);
        p.drawPolyline(QPolygonF({c.a, c.tip, c.b}));
    }
}

void arrow(QPainter& p, bool up)
{
    p.setPen(pen(kInk, 8));
    p.setBrush(Qt::NoBrush);
    const qreal tip = up ? 18 : 82;
    const qreal tail = up ? 84 : 16;
    const qreal wing = up ? 44 : 56;
    p.drawLine(QPointF(50, tail), QPointF(50, tip));
    p.drawPolyline(QPolygonF({QPointF(24, wing), QPointF(50, tip), QPointF(76, wing)}));
}

// A folder on a network: a folder above three linked computers' nodes.
void share(QPainter& p)
{
    p.setPen(pen(kInk, 6));
    p.setBrush(kFolder);
    QPainterPath folder;
    folder.moveTo(18, 56);
    folder.lineTo(18, 14);
    folder.lineTo(40, 14);
    folder.lineTo(47, 22);
    folder.lineTo(82, 22);
    folder.lineTo(82, 56);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(50, 56), QPointF(50, 72));
    p.drawLine(QPointF(16, 72), QPointF(84, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    for (qreal x : {16.0, 50.0, 84.0})
        p.drawEllipse(QPointF(x, 84), 9, 9);
}

} // namespace

void addCapturePictures(QList<ResPicture>& out)
{
    const struct {
        const char* name;
        void (*glyph)(QPainter&);
    } buttons[] = {{"btnOpen", open},     {"btnSave", save},
                   {"btnSaveAs", saveAs}, {"btnScaleOK", scaleOK},
                   {"btnUp", [](QPainter& p) { arrow(p, true); }},
                   {"btnDown", [](QPainter& p) { arrow(p, false); }}};
    for (const auto& b : buttons) {
        auto glyph = b.glyph;
        out << ResPicture{QStringLiteral("SnapOpenSave/%1_%2.png").arg(QLatin1String(b.name)), true,
                          [glyph](int n) { return picture(5 * n, glyph); }};
    }
    out << ResPicture{QStringLiteral("btnSMB_%1.png"), true, [](int n) { return picture(ResGen::scaled(30, n), share); }};
}
