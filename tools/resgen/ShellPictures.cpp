// Backgrounds and indicators used by the shared style sheets.
#include "ResGen.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

const QColor kBorder(0x8a, 0x93, 0x9e);
const QColor kAccent(0x2f, 0x7d, 0xd1);

QImage roundedPanel(int w, int h, const QColor& top, const QColor& bottom, const QColor& border)
{
    QImage img = ResGen::canvas(w, h);
    QPainter p;
    ResGen::begin(p, img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    // The half-pixel inset with the w - 1 by h - 1 size centres the 1-pixel border on pixel
    // centres, so the whole border falls inside the image.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    return img;
}

QImage buttonBackground(int n, bool checked)
{
    // Four by three units of the size index: 40 × 30 px at n = 10, 80 × 60 at n = 20. Checked
    // buttons take the accent gradient, lighter at the top.
    const int w = 4 * n, h = 3 * n;
    if (checked)
        return roundedPanel(w, h, kAccent.lighter(130), kAccent.darker(115), kAccent.darker(140));
    return roundedPanel(w, h, QColor(0xfa, 0xfb, 0xfc), QColor(0xdc, 0xe1, 0xe7), kBorder);
}

QImage editBackground(int n)
{
    return roundedPanel(4 * n, 3 * n, Qt::white, QColor(0xf4, 0xf6, 0xf8), kBorder);
}

QImage dropDownArrow(int n)
{
    // A downward triangle at fixed fractions of a 2n square: at n = 10 the 20 px side gives
    // corners (5, 7.6), (15, 7.6) and (10, 13.6).
    const int s = 2 * n;
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x44, 0x4b, 0x55));
    QPainterPath tri;
    tri.moveTo(s * 0.25, s * 0.38);
    tri.lineTo(s * 0.75, s * 0.38);
    tri.lineTo(s * 0.5, s * 0.68);
    tri.closeSubpath();
    p.drawPath(tri);
    return img;
}

QImage sliderGroove(int n)
{
    // The style sheet slices n - 1 pixels off every edge and stretches the
    // middle: the track's upper and lower rims sit at the inner edges of the
    // top and bottom slices and its fill runs through the middle, so the band
    // stays whole however tall the groove is drawn.
    const int slice = n - 1;
    // At n = 10 the slice is 9, giving a 26 × 19 image; the track box starts at row 7 and is 4
    // high, so with antialiasing off its rims land on whole pixels around middle row 9.
    const int w = 2 * slice + 8, h = 2 * slice + 1;
    QImage img = ResGen::canvas(w, h);
    QPainter p;
    ResGen::begin(p, img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x6c, 0x76, 0x82), 1));
    p.setBrush(QColor(0xa9, 0xb4, 0xc1));
    p.drawRoundedRect(QRect(1, slice - 2, w - 3, 4), 2, 2);
    return img;
}

QImage sliderHandle(int n)
{
    const int s = 2 * n;
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xd8, 0xde, 0xe6));
    p.setBrush(g);
    // The rim thickens with the size index, n / 8 but at least 1: 1.25 at n = 10, 2.5 at n = 20;
    // the 1.5 inset keeps it inside the image.
    p.setPen(QPen(kAccent, qMax(1.0, n / 8.0)));
    p.drawEllipse(QRectF(1.5, 1.5, s - 3, s - 3));
    return img;
}

// The indicator style gives no border width, so only the part inside the
// 5-pixel slices is drawn (stretched): the whole mark lives there.
QImage checkIndicator(bool on)
{
    const int s = 34;
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    p.setPen(QPen(on ? kAccent.darker(130) : QColor(0x5f, 0x68, 0x73), 1.5));
    p.setBrush(on ? kAccent : QColor(Qt::white));
    // The 5.75 inset less half the 1.5 pen puts the box's outer edge at exactly 5 px, so the
    // border starts where the slices end.
    p.drawRoundedRect(QRectF(5.75, 5.75, s - 11.5, s - 11.5), 3, 3);
    if (on) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(10.5, 17.5);
        tick.lineTo(14.5, 21.5);
        tick.lineTo(22.5, 12.0);
        // The tick is an open path, so the empty brush leaves only its white stroke over the
        // accent fill.
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return img;
}

QImage radioIndicator(bool on)
{
    const int s = 34;
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    p.setPen(QPen(on ? kAccent.darker(130) : QColor(0x5f, 0x68, 0x73), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.75, 5.75, s - 11.5, s - 11.5));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The filled centre dot spans 11 to 23, 12 px across, inside the ring.
        p.drawEllipse(QRectF(11, 11, s - 22, s - 22));
    }
    return img;
}

} // namespace

void addShellPictures(QList<ResPicture>& out)
{
    // Functions taking just the size index are passed as they are; the others are wrapped to fix
    // their second argument.
    out << ResPicture{QStringLiteral("btnBG_%1.png"), true, [](int n) { return buttonBackground(n, false); }}
        << ResPicture{QStringLiteral("btnBGS_%1.png"), true, [](int n) { return buttonBackground(n, true); }}
        << ResPicture{QStringLiteral("editBg_%1.png"), true, editBackground}
        << ResPicture{QStringLiteral("dropDown_%1.png"), true, dropDownArrow}
        << ResPicture{QStringLiteral("slider_%1.png"), true, sliderGroove}
        << ResPicture{QStringLiteral("slider_handle_%1.png"), true, sliderHandle}
        << ResPicture{QStringLiteral("CameraForm/check_off.png"), false, [](int) { return checkIndicator(false); }}
        << ResPicture{QStringLiteral("CameraForm/check_on.png"), false, [](int) { return checkIndicator(true); }}
        << ResPicture{QStringLiteral("CameraForm/radio_off.png"), false, [](int) { return radioIndicator(false); }}
        << ResPicture{QStringLiteral("CameraForm/radio_on.png"), false, [](int) { return radioIndicator(true); }};
}
