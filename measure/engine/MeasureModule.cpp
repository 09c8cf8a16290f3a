/*
 * Holds the module-wide state (picture size, view size, repaint widget, measurement facades, unit
 * and colour tables) and converts points, sizes and rectangles between world, widget and image
 * space by scaling with the picture-to-view ratio and flipping y. The setters ignore sizes of 1 or
 * less and null pointers, so the 1920 x 1080 defaults stay until real values arrive. worldToWidget
 * and worldRectToWidget return the origin while no facade has mapping active, whereas
 * worldToWidgetNoPan maps regardless. Label settings are read from the ini file on first use, and
 * a generation counter tells caches when they were read again.
 */
#include "MeasureModule.h"
#include "SettingsFile.h"

#include "MeasureSysServices.h"


#include <cmath>

float g_fImageWidth = 1920.0f;
float g_fImageHeight = 1080.0f;
float g_fViewWidth = 1920.0f;
float g_fViewHeight = 1080.0f;
QWidget* g_pRepaintWidget = nullptr;
QList<MeasureSysServices*> g_listMeasureSys;
MeasureSysServices* g_pLabelMeasureSys = nullptr;
int labelMode = 0;
bool snapMode = false;
int g_nSnapTolerance = 0;

const QString g_strUnitNames[kUnitCount] = {
    QStringLiteral("m"), QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("um"),
    QStringLiteral("mil"), QStringLiteral("inch"), QStringLiteral("pix")};
// Each rate is how many of that unit make one millimetre, in table order: 1 mm is 0.001 m, 0.1 cm,
// 1000 um, 39.37 mil and 0.03937 inch; "pix" shares mm's 1.0.
const float g_fUnitRates[kUnitCount] = {0.001f, 0.1f, 1.0f, 1000.0f, 39.37f, 0.03937f, 1.0f};
const QColor g_colorTable[kColorCount] = {
    QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green), QColor(Qt::yellow),
    QColor(Qt::cyan), QColor(Qt::magenta), QColor(Qt::black)};

TextInputCallback g_pfnTextInput = nullptr;

const float g_fMmPerPixel = 1.0f;
const int g_nFontScale = 1;
QString g_strScaleIniName = QStringLiteral("SCALE_INFO.ini");
QString g_strCrossIniName = QStringLiteral("SINGLE_CROSSINFO.ini");
const QString g_strLabelFontFamily = QStringLiteral("FZLanTingHeiS-R-GB");

namespace {

bool hasActiveMeasureSys()
{
    // Asked for every mapped point: the usual single facade answers first.
    if (g_pLabelMeasureSys && g_pLabelMeasureSys->IsMappingActive())
        return true;
    // Null entries in the list are skipped.
    for (const MeasureSysServices* sys : qAsConst(g_listMeasureSys)) {
        if (sys && sys->IsMappingActive())
            return true;
    }
    return false;
}

// Truncation toward zero (a plain conversion, which is what trunc does here),
// held inside the int range.
int toIntTowardZero(double v)
{
    // The negated comparison also catches NaN, which becomes 0; values below the range clamp to
    // -2147483647, not to the int minimum.
    if (!(v > -2147483647.0))
        return v != v ? 0 : -2147483647;
    if (v >= 2147483647.0)
        return 2147483647;
    return int(v);
}

QPoint mapWorld(const QPointF& world)
{
    // Adding 0.5 before truncating rounds non-negative results to nearest: world x 101 with a 1920
    // picture in a 960 view gives 50.5 + 0.5 = 51.
    const double x = world.x() / double(g_fImageWidth) * double(g_fViewWidth) + 0.5;
    // Flips y, so world y 0 lands on the bottom row of the view.
    const double y = double(g_fViewHeight) - world.y() / double(g_fImageHeight) * double(g_fViewHeight) + 0.5;
    return QPoint(toIntTowardZero(x), toIntTowardZero(y));
}

MeasureLabelSettings readLabelSettings()
{
    // A relative path, resolved against the current working directory; missing keys take the
    // defaults given here.
    SettingsFile ini(QStringLiteral("./INI/MeasureData.ini"));
    MeasureLabelSettings s;
    s.p2pFull = ini.value(QStringLiteral("P2P/P"), true).toBool();
    s.p2pHalf = ini.value(QStringLiteral("P2P/C"), false).toBool();
    s.circleRadius = ini.value(QStringLiteral("Circle/R"), true).toBool();
    s.circleDiameter = ini.value(QStringLiteral("Circle/D"), true).toBool();
    return s;
}

bool g_bLabelSettingsRead = false;
MeasureLabelSettings g_labelSettings;
int g_nLabelGeneration = 0;

} // namespace

void setMeasureImageSize(float width, float height)
{
    // Rejecting sizes of 1 or less keeps the divisors in the conversions non-zero.
    if (width > 1)
        g_fImageWidth = width;
    if (height > 1)
        g_fImageHeight = height;
}

void setMeasureViewSize(float width, float height)
{
    if (width > 1)
        g_fViewWidth = width;
    if (height > 1)
        g_fViewHeight = height;
}

void setOverlayWidget(QWidget* widget)
{
    // A null widget is ignored, so the repaint widget cannot be cleared through here.
    if (widget)
        g_pRepaintWidget = widget;
}

void setTextInputCallback(TextInputCallback callback)
{
    if (callback)
        g_pfnTextInput = callback;
}

int unitIndex(const QString& unit)
{
    // Exact, case-sensitive match against the table names.
    for (int i = 0; i < kUnitCount; ++i) {
        if (unit == g_strUnitNames[i])
            return i;
    }
    return -1;
}

bool isValidUnit(const QString& unit)
{
    return unitIndex(unit) >= 0;
}

bool isTableColor(const QColor& color)
{
    for (const QColor& c : g_colorTable) {
        if (c == color)
            return true;
    }
    return false;
}

QPoint worldToWidget(const QPointF& world)
{
    if (!hasActiveMeasureSys())
        return QPoint(0, 0);
    return mapWorld(world);
}

QPoint worldToWidgetNoPan(const QPointF& world)
{
    return mapWorld(world);
}

QSize worldSizeToWidget(int width, int height)
{
    const float w = float(width) / g_fImageWidth * g_fViewWidth + 0.5f;
    const float h = float(height) / g_fImageHeight * g_fViewHeight + 0.5f;
    return QSize(toIntTowardZero(double(w)), toIntTowardZero(double(h)));
}

QPointF worldToImage(const QPointF& world)
{
    // Only flips y, with no scaling: with a 1080-high picture, world y 80 becomes image y 1000.
    return QPointF(world.x(), double(float(double(g_fImageHeight) - world.y())));
}

QPointF widgetToWorld(const QPoint& widget)
{
    // Multiplied before divided: at a whole zoom ratio an overlay pixel lands
    // on a whole picture pixel, so a clicked 300 x 200 rectangle measures
    // 60000 and not 59999.99.
    const float x = float(widget.x()) * g_fImageWidth / g_fViewWidth;
    // Flips y back to world space, the inverse of the mapping in mapWorld apart from its rounding.
    const float y = g_fImageHeight - float(widget.y()) * g_fImageHeight / g_fViewHeight;
    return QPointF(double(x), double(y));
}

QRect worldRectToWidget(const QRect& rect)
{
    QRect out = rect;
    // The rectangle keeps its size and moves to the origin, matching worldToWidget.
    if (!hasActiveMeasureSys()) {
        out.moveTopLeft(QPoint(0, 0));
        return out;
    }
    // Only the top-left corner is mapped; width and height are kept as given.
    const float x = float(rect.left()) / g_fImageWidth * g_fViewWidth + 0.5f;
    const float y = g_fViewHeight - float(rect.top()) / g_fImageHeight * g_fViewHeight + 0.5f;
    out.moveTopLeft(QPoint(toIntTowardZero(double(x)), toIntTowardZero(double(y))));
    return out;
}

float widgetLengthToWorld(int length)
{
    // Zero or negative lengths give 0; the width ratio alone is used.
    if (length <= 0)
        return 0.0f;
    return float(length) / g_fViewWidth * g_fImageWidth;
}

const MeasureLabelSettings& measureLabelSettings()
{
    // First call reads the file; later calls return the kept copy.
    if (!g_bLabelSettingsRead) {
        g_labelSettings = readLabelSettings();
        g_bLabelSettingsRead = true;
    }
    return g_labelSettings;
}

void reloadMeasureLabelSettings()
{
    g_labelSettings = readLabelSettings();
    g_bLabelSettingsRead = true;
    // Bumped on every reload so label caches that stored the old value rebuild.
    ++g_nLabelGeneration;
}

int measureLabelGeneration()
{
    return g_nLabelGeneration;
}
