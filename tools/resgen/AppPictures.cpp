// Pictures of the main window frame: title bar and status strip, logos, the
// window and zoom buttons, the tool column (one picture per language, since
// they carry words) and the status icons.
#include "ResGen.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

// These tones are shared by the glyphs below. kInk serves strokes on light backgrounds, and kAlert
// serves the close button and the status discs.
const QColor kInk(0x2b, 0x33, 0x3d);
const QColor kBrand(0x1f, 0x6f, 0xc5);
const QColor kAlert(0xe5, 0x39, 0x35);

using Glyph = std::function<void(QPainter&)>;

// A glyph drawn in a 100 x 100 box, scaled onto a square of side s.
QImage squareGlyph(int s, const Glyph& glyph)
{
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    // Maps the 100-unit box onto s pixels, e.g. 0.46 px per unit for s = 46. The 100.0 keeps the
    // division out of integer arithmetic.
    p.scale(s / 100.0, s / 100.0);
    glyph(p);
    return img;
}

QPen strokePen(const QColor& c, qreal w)
{
    // Round caps and joins keep stroke ends soft at every scale the glyphs are drawn at.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage strip(int sizeIndex, int baseHeight, const QColor& top, const QColor& bottom, const QColor& rule, bool ruleAtBottom)
{
    // The strip is always 64 px wide. Only its height follows the size index, and the gradient
    // runs top to bottom over that height.
    const int h = ResGen::scaled(baseHeight, sizeIndex);
    QImage img = ResGen::canvas(64, h);
    QPainter p;
    ResGen::begin(p, img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    p.setPen(rule);
    // Picks the last row (h - 1) or the first row for the one-pixel rule. Column 63 is the last of
    // the 64.
    const int y = ruleAtBottom ? h - 1 : 0;
    p.drawLine(0, y, 63, y);
    return img;
}

// The program's mark: a lens ring around a stylised Z.
void drawMark(QPainter& p)
{
    // The gradient centre sits above and left of the disc's centre (50, 50), so the lighter tone
    // falls on the upper left.
    QRadialGradient g(QPointF(38, 34), 70);
    g.setColorAt(0, kBrand.lighter(150));
    g.setColorAt(1, kBrand.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(4, 4, 92, 92));
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(QColor(255, 255, 255, 200), 5));
    p.drawEllipse(QRectF(16, 16, 68, 68));
    p.setPen(strokePen(Qt::white, 10));
    // The Z runs along a top bar, a diagonal and a bottom bar inside the translucent inner ring.
    QPainterPath z;
    z.moveTo(34, 34);
    z.lineTo(66, 34);
    z.lineTo(34, 66);
    z.lineTo(66, 66);
    p.drawPath(z);
}

// Window buttons, dark strokes on the light title bar.
void drawMinimise(QPainter& p)
{
    p.setPen(strokePen(kInk, 10));
    p.drawLine(QPointF(22, 72), QPointF(78, 72));
}

void drawFullScreen(QPainter& p)
{
    p.setPen(strokePen(kInk, 9));
    const qreal a = 16, b = 84, l = 24;
    // Draws four corner brackets whose arms point inward. For corner (84, 16), dx is -24 and dy is
    // +24, giving arms to (60, 16) and (84, 40).
    for (const QPointF& c : {QPointF(a, a), QPointF(b, a), QPointF(a, b), QPointF(b, b)}) {
        const qreal dx = c.x() < 50 ? l : -l;
        const qreal dy = c.y() < 50 ? l : -l;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
}

void drawClose(QPainter& p)
{
    p.setPen(strokePen(kAlert.darker(110), 11));
    p.drawLine(QPointF(24, 24), QPointF(76, 76));
    p.drawLine(QPointF(76, 24), QPointF(24, 76));
}

void drawInfo(QPainter& p)
{
    p.setPen(strokePen(kInk, 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 10, 80, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // A dot above a rounded bar inside the ring.
    p.drawEllipse(QRectF(43, 24, 14, 14));
    p.drawRoundedRect(QRectF(43, 44, 14, 34), 4, 4);
}

void drawBig(QPainter& p)
{
    p.setPen(strokePen(kInk, 9));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(20, 20, 60, 60));
    // The extra line at y 30 marks a title bar across the square window.
    p.drawLine(QPointF(20, 30), QPointF(80, 30));
}

void drawSmall(QPainter& p)
{
    p.setPen(strokePen(kInk, 8));
    p.setBrush(Qt::NoBrush);
    // The open outline is the back window, stopped where it meets the filled-in front square drawn
    // next.
    p.drawPolyline(QPolygonF({QPointF(36, 26), QPointF(36, 16), QPointF(84, 16), QPointF(84, 64), QPointF(74, 64)}));
    p.drawRect(QRectF(16, 36, 48, 48));
}

// Zoom: a magnifier with a plus or minus.
void drawMagnifier(QPainter& p, bool plus)
{
    p.setPen(strokePen(kInk, 9));
    // A translucent white fills the lens. The minus bar crosses its centre (40, 40), and plus adds
    // the upright bar through the same point.
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QRectF(12, 12, 56, 56));
    p.setPen(strokePen(kInk, 13));
    p.drawLine(QPointF(62, 62), QPointF(88, 88));
    p.setPen(strokePen(kInk, 8));
    p.drawLine(QPointF(27, 40), QPointF(53, 40));
    if (plus)
        p.drawLine(QPointF(40, 27), QPointF(40, 53));
}

// Tool column glyphs, light strokes on the grey column, in the upper 62 units.
const QColor kToolInk(0xff, 0xff, 0xff);

void drawCamera(QPainter& p, const QColor& ink)
{
    // Ink is a parameter because the status icon redraws the camera in white on its red disc.
    p.setPen(strokePen(ink, 6));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.addRoundedRect(QRectF(16, 22, 68, 44), 8, 8);
    p.drawPath(body);
    p.drawRect(QRectF(36, 14, 28, 8));
    p.drawEllipse(QPointF(50, 44), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 44), 5, 5);
    p.drawEllipse(QPointF(74, 31), 3.5, 3.5);
}

void drawSliders(QPainter& p)
{
    p.setPen(strokePen(kToolInk, 6));
    const qreal ys[] = {18, 38, 58};
    const qreal knobs[] = {36, 64, 46};
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(16, ys[i]), QPointF(84, ys[i]));
        // Knobs are filled with a dark grey and drawn after the track, so each knob covers its
        // track line.
        p.setBrush(QColor(0x3a, 0x42, 0x4c));
        p.drawEllipse(QPointF(knobs[i], ys[i]), 7, 7);
    }
}

void drawRuler(QPainter& p)
{
    // A length: a line with end ticks over a ruler.
    p.setPen(strokePen(kToolInk, 6));
    p.drawLine(QPointF(16, 22), QPointF(84, 22));
    p.drawLine(QPointF(16, 12), QPointF(16, 32));
    p.drawLine(QPointF(84, 12), QPointF(84, 32));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(12, 42, 76, 20));
    p.setPen(strokePen(kToolInk, 4));
    for (int i = 1; i < 8; ++i) {
        // Seven ticks at 9.5-unit spacing, from 21.5 to 78.5. Odd ticks reach y 50 and even ticks
        // reach y 55.
        const qreal x = 12 + i * 9.5;
        p.drawLine(QPointF(x, 42), QPointF(x, i % 2 ? 50 : 55));
    }
}

void drawLayers(QPainter& p)
{
    p.setPen(strokePen(kToolInk, 6));
    p.setBrush(QColor(0x3a, 0x42, 0x4c));
    // The back rectangle is drawn first so the front one, with its zigzag, overlaps it.
    p.drawRect(QRectF(34, 12, 48, 34));
    p.drawRect(QRectF(18, 28, 48, 34));
    p.setPen(strokePen(kToolInk, 4));
    p.drawLine(QPointF(24, 54), QPointF(36, 40));
    p.drawLine(QPointF(36, 40), QPointF(46, 50));
    p.drawLine(QPointF(46, 50), QPointF(60, 36));
}

void drawCrossLines(QPainter& p)
{
    p.setPen(strokePen(kToolInk, 5));
    p.drawLine(QPointF(50, 8), QPointF(50, 64));
    p.drawLine(QPointF(18, 36), QPointF(82, 36));
    p.setPen(strokePen(kToolInk, 3));
    for (int i = -2; i <= 2; ++i) {
        // Zero is skipped because the centre is already the crossing of the two main lines. Ticks
        // sit at ±12 and ±24 across and at ±11 and ±22 down.
        if (i == 0)
            continue;
        p.drawLine(QPointF(50 + i * 12, 31), QPointF(50 + i * 12, 41));
        p.drawLine(QPointF(45, 36 + i * 11), QPointF(55, 36 + i * 11));
    }
}

void drawGear(QPainter& p)
{
    const QPointF c(50, 36);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen arcs of π/8 each alternate between radius 28 (even i, a tooth) and radius 20 (odd i,
    // a gap). The lineTo between them draws each flank. For example, i = 0 spans -11.25° to 11.25°
    // at radius 28.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double r = i % 2 ? 20 : 28;
        const QPointF p0 = c + QPointF(r * std::cos(a0), r * std::sin(a0));
        const QPointF p1 = c + QPointF(r * std::cos(a1), r * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    // QPainterPath's default odd-even fill leaves this inner circle as a hole.
    gear.addEllipse(c, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(kToolInk);
    p.drawPath(gear);
}

// words is indexed by the language number 0 to 2, the same number that ends the picture's file
// name.
struct ToolButtonPicture
{
    const char* name;
    const char* words[3];
    Glyph glyph;
};

QImage toolButton(const ToolButtonPicture& t, int language)
{
    // Drawn for the largest button (180 px) and scaled down by the buttons.
    const int s = 180;
    QImage img = ResGen::canvas(s, s);
    QPainter p;
    ResGen::begin(p, img);
    // The glyph in the upper part (its 100 x 70 box onto 150 x 105 px), the
    // words below it, clear of each other.
    p.save();
    // The 150 px glyph width leaves 15 px on each side of the 180 px picture, so the glyph is
    // centred.
    p.translate(15, 8);
    p.scale(1.5, 1.5);
    t.glyph(p);
    p.restore();

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(34);
    font.setBold(true);
    const QString words = QString::fromUtf8(t.words[language]);
    QFontMetrics fm(font);
    // Shrinks the font 2 px at a time, from 34 down to a floor of 18, until the words fit within
    // 168 px.
    while (fm.horizontalAdvance(words) > s - 12 && font.pixelSize() > 18) {
        font.setPixelSize(font.pixelSize() - 2);
        fm = QFontMetrics(font);
    }
    p.setFont(font);
    // The text band spans y 120 to 174, below the glyph's bottom edge at 8 + 105 = 113.
    const QRect textRect(0, 120, s, 54);
    // The dark translucent copy, offset by 2 px and drawn first, shadows the white words on top.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(textRect.translated(2, 2), Qt::AlignCenter, words);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignCenter, words);
    return img;
}

// Status icons: white glyphs on a red disc, so they read over any picture.
QImage statusIcon(const Glyph& glyph)
{
    // The glyph is captured by value so the lambda holds its own copy. The disc is painted before
    // the glyph so the glyph lies on top.
    return squareGlyph(80, [glyph](QPainter& p) {
        p.setPen(strokePen(Qt::white, 4));
        p.setBrush(kAlert);
        p.drawEllipse(QRectF(4, 4, 92, 92));
        glyph(p);
    });
}

void drawLetters(QPainter& p, const QString& text, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Centres the text in the same 92-unit box the status disc fills.
    p.drawText(QRectF(4, 4, 92, 92), Qt::AlignCenter, text);
}

} // namespace

// Appends the main window's pictures. Entries marked true keep one %N placeholder in their name,
// and their generators use the argument n. Entries marked false have complete names and ignore the
// argument.
void addAppPictures(QList<ResPicture>& out)
{
    // The logo icon is twice the 23-unit button side at each size index.
    out << ResPicture{QStringLiteral("top_%1.png"), true,
                      [](int n) { return strip(n, 40, QColor(0xf2, 0xf5, 0xf8), QColor(0xcf, 0xd7, 0xe1), QColor(0xa9, 0xb4, 0xc1), true); }}
        << ResPicture{QStringLiteral("bottom_%1.png"), true,
                      [](int n) { return strip(n, 30, QColor(0xe4, 0xe8, 0xed), QColor(0xcc, 0xd3, 0xdb), QColor(0xa9, 0xb4, 0xc1), false); }}
        << ResPicture{QStringLiteral("logoIcon_%1.png"), true,
                      [](int n) { return squareGlyph(ResGen::scaled(23, n) * 2, drawMark); }}
        << ResPicture{QStringLiteral("logo.png"), false, [](int) { return squareGlyph(200, drawMark); }}
        << ResPicture{QStringLiteral("btnAdd_%1.png"), true,
                      [](int n) { return squareGlyph(ResGen::scaled(23, n), [](QPainter& p) { drawMagnifier(p, true); }); }}
        << ResPicture{QStringLiteral("btnSub_%1.png"), true,
                      [](int n) { return squareGlyph(ResGen::scaled(23, n), [](QPainter& p) { drawMagnifier(p, false); }); }};

    // A dialog's title bar, tiled: one flat tone, so any bar height up to the
    // largest size index shows the same.
    out << ResPicture{QStringLiteral("MainWindow/widget_top.png"), false, [](int) {
        // A lighter first row is the only detail on the tile.
        QImage img = ResGen::canvas(64, ResGen::scaled(41, 20), QColor(0xdf, 0xe5, 0xec));
        QPainter p;
        ResGen::begin(p, img);
        p.setPen(QColor(0xf4, 0xf7, 0xfa));
        p.drawLine(0, 0, 63, 0);
        return img;
    }};

    const struct {
        const char* name;
        void (*glyph)(QPainter&);
    } windowButtons[] = {{"btnMin", drawMinimise}, {"btnFullScreen", drawFullScreen}, {"btnClose", drawClose},
                         {"btnInfo", drawInfo},    {"btnBig", drawBig},               {"btnSmall", drawSmall}};
    for (const auto& b : windowButtons) {
        // Copies the function pointer so the lambda no longer refers to windowButtons, a local
        // array that goes away when the function returns.
        auto glyph = b.glyph;
        out << ResPicture{QStringLiteral("MainWindow/%1_%2.png").arg(QLatin1String(b.name)), true,
                          [glyph](int n) { return squareGlyph(ResGen::scaled(23, n), glyph); }};
    }

    // Each entry's words are listed in language order 0 to 2: simplified Chinese, English,
    // traditional Chinese.
    const QList<ToolButtonPicture> tools{
        {"btnDevice", {"设备", "Camera", "設備"}, [](QPainter& p) { drawCamera(p, kToolInk); }},
        {"btnArgs", {"参数", "Parameters", "參數"}, drawSliders},
        {"btnMeasure", {"测量", "Measure", "測量"}, drawRuler},
        {"btnComposite", {"合成", "Compose", "合成"}, drawLayers},
        {"btnLine", {"刻度线", "Lines", "刻度線"}, drawCrossLines},
        {"btnSet", {"高级设置", "Settings", "高級設置"}, drawGear},
    };
    for (const ToolButtonPicture& t : tools) {
        // Six tools times three languages give 18 pictures. Each lambda copies the entry and the
        // language number.
        for (int language = 0; language < 3; ++language)
            out << ResPicture{QStringLiteral("%1_%2.png").arg(QLatin1String(t.name)).arg(language), false,
                              [t, language](int) { return toolButton(t, language); }};
    }

    // The camera glyph's body spans y 14 to 66, and the 6-unit shift moves it nearer the middle of
    // the disc.
    out << ResPicture{QStringLiteral("IconWidget/btnCamera.png"), false,
                      [](int) { return statusIcon([](QPainter& p) { p.translate(0, 6); drawCamera(p, Qt::white); }); }}
        << ResPicture{QStringLiteral("IconWidget/btnVideo.png"), false, [](int) {
                          return statusIcon([](QPainter& p) {
                              p.setPen(Qt::NoPen);
                              p.setBrush(Qt::white);
                              // A rounded body with a triangle on its right reads as a video
                              // camera.
                              p.drawRoundedRect(QRectF(20, 34, 42, 32), 5, 5);
                              p.drawPolygon(QPolygonF({QPointF(64, 50), QPointF(82, 36), QPointF(82, 64)}));
                          });
                      }}
        << ResPicture{QStringLiteral("IconWidget/btnAE.png"), false,
                      [](int) { return statusIcon([](QPainter& p) { drawLetters(p, QStringLiteral("AE"), 38); }); }}
        << ResPicture{QStringLiteral("IconWidget/btnAWB.png"), false,
                      [](int) { return statusIcon([](QPainter& p) { drawLetters(p, QStringLiteral("AWB"), 28); }); }};
}
