#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class MeasureSysServices;

// Module-wide values of the measurement module. Three coordinate spaces:
//   world  - picture pixels, origin bottom-left, y up (every stored shape point)
//   widget - overlay pixels, origin top-left, y down (mouse, painting, repaints)
//   image  - picture pixels, origin top-left, y down (exported key points)
// Everything here lives on the GUI thread.

extern float g_fImageWidth;
extern float g_fImageHeight;
extern float g_fViewWidth;
extern float g_fViewHeight;
extern QWidget* g_pRepaintWidget;
extern QList<MeasureSysServices*> g_listMeasureSys;
extern MeasureSysServices* g_pLabelMeasureSys;
extern int labelMode;
// Snapping of new clicks: off at start, and nothing in the program turns it on
// yet. While on, the two-click reference lines snap their second click to the
// axes through the first, and their rubber band shows full-picture guides.
extern bool snapMode;
// How far, in overlay pixels, a click snaps; 0 at start.
extern int g_nSnapTolerance;

constexpr int kUnitCount = 7;
extern const QString g_strUnitNames[kUnitCount];
extern const float g_fUnitRates[kUnitCount];
constexpr int kColorCount = 7;
extern const QColor g_colorTable[kColorCount];

using TextInputCallback = void (*)(QString*);
extern TextInputCallback g_pfnTextInput;

extern const float g_fMmPerPixel;
extern const int g_nFontScale;
extern QString g_strScaleIniName;
extern QString g_strCrossIniName;

// The label font family; mapped onto an installed CJK font at start-up.
extern const QString g_strLabelFontFamily;

void setMeasureImageSize(float width, float height);
void setMeasureViewSize(float width, float height);
void setOverlayWidget(QWidget* widget);
void setTextInputCallback(TextInputCallback callback);

bool isValidUnit(const QString& unit);
// Index of the unit in the unit table, -1 when the name is not one of the seven.
int unitIndex(const QString& unit);
// True for one of the seven table colours.
bool isTableColor(const QColor& color);

QPoint worldToWidget(const QPointF& world);
QPoint worldToWidgetNoPan(const QPointF& world);
QSize worldSizeToWidget(int width, int height);
QPointF worldToImage(const QPointF& world);
QPointF widgetToWorld(const QPoint& widget);
QRect worldRectToWidget(const QRect& rect);
float widgetLengthToWorld(int length);

// Label settings of "./INI/MeasureData.ini" that the shapes show. Read once and
// kept, because labels are built at every paint; the overlay calls
// reloadMeasureLabelSettings() when the label content panel says they changed.
struct MeasureLabelSettings
{
    bool p2pFull = true;     // "P2P/P"
    bool p2pHalf = false;    // "P2P/C"
    bool circleRadius = true;   // "Circle/R"
    bool circleDiameter = true; // "Circle/D"
};
const MeasureLabelSettings& measureLabelSettings();
void reloadMeasureLabelSettings();
// Changes whenever the label settings are read again; label caches compare it.
int measureLabelGeneration();
