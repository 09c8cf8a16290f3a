/*
 * A widget overlay on the camera picture that owns a TQMeasureSys and routes everything to it: hub
 * signals set pen, font, colour, scale, cross-line and centre-cross settings, and mouse events
 * drive drawing, selection, dragging, panning, calibration and AF point placement. Coordinates
 * arrive in widget pixels and go through widgetToWorld before they reach the measuring system.
 * InitMeasureSys has to run before the scale and style settings are used, since it points the
 * scale file at the data folder, loads the settings and registers this widget with the module
 * globals that the destructor clears again. Shapes of type TypeP2P are written to ECLP2P.ini after
 * changes when line saving is on, and read back by a single-shot call two seconds after
 * construction. Snapshots and the workbook and report exports paint or read the same shapes
 * through the data-row query.
 */
#include "ItemLayer.h"
#include "DebugLog.h"
#include "SettingsFile.h"

#include "AppFolder.h"
#include "BaseCamera.h"
#include "CLP2P.h"
#include "CLPolygon2.h"
#include "ErrorBox.h"
#include "ImageConvert.h"
#include "MeasureExport.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "SetScaleInfoDialog.h"
#include "SetTextDialog.h"
#include "UVCCamera_Q71LZ.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

// Button index of the measurement panel -> shape type id; 0 for an index
// that selects no shape.
int toolType(int index)
{
    // Panel indices 0 to 17 map through this table in order, for example index 3 gives TypeAngle;
    // 18 is the delete-all button handled by the caller, 19 to 21 give 0, and 22 to 25 give the
    // three sign types and the lasso.
    static const int kTypes[] = {
        TypeP2P,     TypeP2L,    TypeL2L,        TypeAngle,  TypeArc,    TypeParallelLine, TypeParallelLineH,
        TypeParallelLineV, TypePolyLine, TypeRect, TypePolygon, TypeCircle, TypeR2R,          TypeC2C,
        TypeP2C,     TypeL2C,    TypeText,       TypeMulP2L,
    };
    // The sizeof ratio counts the table's 18 entries, so the bound follows the table if it
    // changes.
    if (index >= 0 && index < int(sizeof(kTypes) / sizeof(kTypes[0])))
        return kTypes[index];
    switch (index) {
    case 22:
        return TypeSign1;
    case 23:
        return TypeSign2;
    case 24:
        return TypeSign3;
    case 25:
        return TypeLasso;
    default:
        return 0;
    }
}

// Index 18 lies just past the table and falls to the default case, so toolType returns 0 for it.
constexpr int kDeleteAllTool = 18;
// Saved lines: more than this is not a file of ours.
constexpr int kMaxSavedLines = 100000;
// Saved coordinates beyond this are not picture pixels.
constexpr double kMaxSavedCoordinate = 1.0e7;

int readInt(const QSettings& settings, const QString& key, int fallback)
{
    bool ok = false;
    // A missing key yields the fallback through value(), and text that is not an integer yields it
    // through the failed conversion.
    const int value = settings.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

// An int from a saved entry; false for anything but a plain integer.
bool entryInt(const QStringList& record, int at, int& out)
{
    bool ok = false;
    // QStringList::value gives a null string past the end, whose conversion fails, so a short
    // record is refused rather than indexed out of range.
    out = record.value(at).toInt(&ok);
    return ok;
}

bool entryCoordinate(const QStringList& record, int at, double& out)
{
    bool ok = false;
    out = record.value(at).toDouble(&ok);
    // Besides being a number, the coordinate must be finite and within 1e7 either way, so a saved
    // infinity or huge value refuses the whole record.
    return ok && std::isfinite(out) && std::fabs(out) <= kMaxSavedCoordinate;
}

MessagePassing* hub()
{
    return MessagePassing::instance();
}

} // namespace

ItemLayer::ItemLayer(QWidget* parent)
    : QWidget(parent)
    , m_pMeasureSys(new TQMeasureSys(this))
{
    m_bCanMoveItem = true;
    m_bAutoEdge = false;
    setStyleSheet(QStringLiteral("QWidget { font-family: FZLanTingHeiS-R-GB;}"));

    MessagePassing* h = hub();
    connect(h, &MessagePassing::setMeasurePenSizeSIGNAL, this, &ItemLayer::SetMeasurePenSize_slot);
    connect(h, &MessagePassing::setMeasureFontSizeSIGNAL, this, &ItemLayer::SetMeasureFontSize_slot);
    connect(h, &MessagePassing::setMeasureChiSizeSIGNAL, this, &ItemLayer::setMeasureChiSizeSLOT);
    connect(h, &MessagePassing::setMeasureItemColorSIGNAL, this, &ItemLayer::SetMeasureItemColor_slot);
    connect(h, &MessagePassing::setMeasureChiColorSIGNAL, this, &ItemLayer::setMeasureChiColorSlot);
    connect(h, &MessagePassing::setMeasureModeSIGNAL, this, &ItemLayer::setMeasureModeSLOT);
    connect(h, &MessagePassing::setMeasureFontColorSIGNAL, this, &ItemLayer::SetMeasureFontColor_slot);
    connect(h, &MessagePassing::useMeasureToolSIGNAL, this, &ItemLayer::useMeasureToolSLOT);
    connect(h, &MessagePassing::changeResolutionSIGNAL, this, &ItemLayer::changeResolutionSLOT);
    connect(h, &MessagePassing::setAutoEdgeStateSIGNAL, this, &ItemLayer::setAutoEdgeStateSLOT);
    connect(h, &MessagePassing::setCurScaleNameSIGNAL, this, &ItemLayer::SetCurScaleName);
    connect(h, &MessagePassing::scaleUnitChangedSIGNAL, this, &ItemLayer::SetScaleUnit);
    connect(h, &MessagePassing::scaleBitsChangedSIGNAL, this, &ItemLayer::SetScaleBits);
    connect(h, &MessagePassing::delScaleNameSIGNAL, this, &ItemLayer::DelScaleName);
    connect(h, &MessagePassing::startAddScaleSIGNAL, this, &ItemLayer::StartAddScale);
    connect(h, &MessagePassing::startAddCircleScaleSIGNAL, this, &ItemLayer::StartAddCircleScale);
    // Snapshot writers emit from their own threads: the call is queued to here.
    connect(h, &MessagePassing::saveItemSIGNAL, this, &ItemLayer::saveItemSLOT);
    connect(h, &MessagePassing::getAllMeasureDataSIGNAL, this, &ItemLayer::getAllMeasureDataSLOT);
    connect(h, &MessagePassing::getAllMeasureDataWordSIGNAL, this, &ItemLayer::getAllMeasureDataWordSLOT);
    connect(h, &MessagePassing::TQFreashWholeSysSIGNAL, this, &ItemLayer::TQFreashWholeSysSLOT);
    connect(h, &MessagePassing::setIsCanMoveItemSIGNAL, this, &ItemLayer::setIsCanMoveItemSLOT);
    connect(h, &MessagePassing::setPlottingScalVisibleSIGNAL, this, &ItemLayer::setPlottingScalVisibleSLOT);
    connect(h, &MessagePassing::setLineNumSIGNAL, this, &ItemLayer::setLineNumSLOT);
    connect(h, &MessagePassing::removeAllLineSIGNAL, this, &ItemLayer::removeAllLineSLOT);
    connect(h, &MessagePassing::setLineVisibleSIGNAL, this, &ItemLayer::setLineVisibleSLOT);
    connect(h, &MessagePassing::setLineColorSIGNAL, this, &ItemLayer::setLineColorSLOT);
    connect(h, &MessagePassing::setCrossLineInfoSIGNAL, this, &ItemLayer::setCrossLineInfoSLOT);
    connect(h, &MessagePassing::delCrossLineSIGNAL, this, &ItemLayer::delCrossLineSLOT);
    connect(h, &MessagePassing::setCrossLineDatumSIGNAL, this, &ItemLayer::setCrosslineDatumSLOT);
    connect(h, &MessagePassing::getCrossLineNumSIGNAL, this, &ItemLayer::getCrossLineNumSLOT);
    connect(h, &MessagePassing::setTenVisibleSIGNAL, this, &ItemLayer::setTenVisibleSLOT);
    connect(h, &MessagePassing::setTenColorScaleSIGNAL, this, &ItemLayer::setTenColorScaleSLOT);
    connect(h, &MessagePassing::setTenCenterSIGNAL, this, &ItemLayer::setTenCenterSLOT);
    connect(h, &MessagePassing::selectItemFromIndexSignal, this, &ItemLayer::selectItemFromIndexSlot);
    connect(h, &MessagePassing::setMeasureItemDataSignal, this, &ItemLayer::setMeasureItemDataSlot);
    connect(h, &MessagePassing::setMeasureMouseSizeSIGNAL, this, &ItemLayer::setMeasureMouseSizeSLOT);
    connect(h, &MessagePassing::paintAFSIGNAL, this, &ItemLayer::paintAFSLOT);

    // Mouse tracking delivers moves without a pressed button, which the unpressed branch of
    // mouseMoveEvent passes on to the measuring system.
    setAttribute(Qt::WA_MouseTracking);
    // The order of these six colours defines the colour indices used by the panel slots, the
    // MeasureSet file and the saved lines: 0 red, 1 blue, 2 green, 3 yellow, 4 cyan, 5 magenta.
    m_listColors << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::green) << QColor(Qt::yellow)
                 << QColor(Qt::cyan) << QColor(Qt::magenta);
    // A hotspot of (-1, -1) makes QCursor use the centre of the picture.
    m_pCursor = new QCursor(QPixmap(QStringLiteral(":/res/mouse10.png")), -1, -1);
    // Saved lines are read from the event loop two seconds later instead of here, so they arrive
    // after construction has finished.
    QTimer::singleShot(2000, this, &ItemLayer::readECLP2PData);
}

ItemLayer::~ItemLayer()
{
    // The module must not repaint or ask for texts through a layer that is gone.
    if (g_pRepaintWidget == this)
        g_pRepaintWidget = nullptr;
    if (g_pfnTextInput == &ItemLayer::textInputCallback)
        g_pfnTextInput = nullptr;
    delete m_pMeasureSys;
    delete m_pCursor;
}

QString ItemLayer::measureSetFile()
{
    return appFolder() + QStringLiteral("/INI/MeasureSet.ini");
}

QString ItemLayer::eclp2pFile()
{
    return appFolder() + QStringLiteral("/INI/ECLP2P.ini");
}

QColor ItemLayer::colorOfIndex(int index) const
{
    // Indices outside the six colours give Qt::color0 instead of reading out of range.
    if (index < 0 || index >= m_listColors.size())
        return QColor(Qt::color0);
    return m_listColors.at(index);
}

void ItemLayer::InitMeasureSys()
{
    m_pMeasureSys->SetGroupIndex(m_nLayerIndex);
    m_pMeasureSys->m_bActive = true;
    setMeasureImageSize(100, 100);
    setMeasureViewSize(100, 100);
    // The scale file path is set before LoadSettings and before the last scale is selected below,
    // since CScaleContainer opens g_strScaleIniName on each read and write.
    g_strScaleIniName = appFolder() + QStringLiteral("/INI/SCALE_INFO.ini");
    m_pMeasureSys->LoadSettings();

    const QString path = measureSetFile();
    // A missing MeasureSet file is created with pen 1, font 22 and colour index 0 (red) for both
    // colours; a failed write is only logged and the same defaults still apply through the
    // fallbacks below.
    if (!QFileInfo(path).isFile()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        SettingsFile create(path);
        create.beginGroup(QStringLiteral("MeasureSet"));
        create.setValue(QStringLiteral("PenSize"), 1);
        create.setValue(QStringLiteral("FontSize"), 22);
        create.setValue(QStringLiteral("ItemColor"), 0);
        create.setValue(QStringLiteral("FontColor"), 0);
        create.endGroup();
        create.sync();
        if (create.status() != QSettings::NoError)
            qWarning() << "[Overlay] cannot write" << path << create.writeError();
    }
    // Out-of-range values are refused by the setters themselves.
    const SettingsFile settings(path);
    m_pMeasureSys->SetPenSize(readInt(settings, QStringLiteral("MeasureSet/PenSize"), 1));
    SetMeasureFontSize_slot(readInt(settings, QStringLiteral("MeasureSet/FontSize"), 22));
    // Item and font colours are stored as indices into m_listColors.
    m_pMeasureSys->SetItemColor(colorOfIndex(readInt(settings, QStringLiteral("MeasureSet/ItemColor"), 0)));
    const QColor fontColor = colorOfIndex(readInt(settings, QStringLiteral("MeasureSet/FontColor"), 0));
    // The font colour serves both measurement labels and text marks, as in
    // SetMeasureFontColor_slot.
    m_pMeasureSys->SetLabelColor(fontColor);
    m_pMeasureSys->SetTextMarkColor(fontColor);
    // Restores the calibration last chosen for this group.
    m_pMeasureSys->SelectScale(m_pMeasureSys->GetLastScaleName());

    // The text callback and overlay widget are registered last, once the system is configured; the
    // destructor unregisters both.
    setTextInputCallback(&ItemLayer::textInputCallback);
    setOverlayWidget(this);
}

void ItemLayer::SetViewSize(QSize size)
{
    m_szView = size;
    setMeasureViewSize(float(size.width()), float(size.height()));
    // The scale bar's text size follows the new view size.
    m_pMeasureSys->Drawing()->UpdateBarTextSize();
    update();
}

void ItemLayer::SetImageSize(QSize size)
{
    m_szImage = size;
    setMeasureImageSize(float(size.width()), float(size.height()));
    // The bar text is scaled by view width over picture width, for example 960 / 1920 = 0.5; a
    // zero picture width would divide by zero and is skipped.
    if (size.width() > 0)
        m_pMeasureSys->Drawing()->SetBarTextScale(float(m_szView.width()) / float(size.width()));
    update();
}

// ---- Settings slots ------------------------------------------------------------------

void ItemLayer::SetMeasurePenSize_slot(int penSize)
{
    m_pMeasureSys->SetPenSize(penSize);
}

void ItemLayer::SetMeasureFontSize_slot(int fontSize)
{
    // One font size drives measurement labels, text shapes and the drawing layer's text.
    m_pMeasureSys->SetLabelFontSize(fontSize);
    m_pMeasureSys->SetTextFontSize(fontSize);
    m_pMeasureSys->Drawing()->SetFontSize(fontSize);
}

void ItemLayer::setMeasureChiSizeSLOT(int penSize)
{
    m_pMeasureSys->Drawing()->SetBarLineWidth(penSize);
    update();
}

void ItemLayer::SetMeasureItemColor_slot(int color)
{
    m_pMeasureSys->SetItemColor(colorOfIndex(color));
}

void ItemLayer::setMeasureChiColorSlot(int color)
{
    const QColor c = colorOfIndex(color);
    m_pMeasureSys->SetPlottingScaleColor(c, c);
}

void ItemLayer::setMeasureModeSLOT(int index)
{
    labelMode = index;
    update();
}

void ItemLayer::SetMeasureFontColor_slot(int color)
{
    const QColor c = colorOfIndex(color);
    m_pMeasureSys->SetLabelColor(c);
    m_pMeasureSys->SetTextMarkColor(c);
}

void ItemLayer::resetModes()
{
    // Switching to mode 0 and back means the system always ends in mode 1.
    m_pMeasureSys->ChangeMode(0);
    m_pMeasureSys->ChangeMode(1);
}

void ItemLayer::dropTool(bool mainWidgetToo)
{
    // Type 0 means no shape tool; the main widget's cursor is reset too only when asked.
    m_pMeasureSys->m_objContainer.SetCurObjType(0);
    resetModes();
    setCursor(Qt::ArrowCursor);
    if (mainWidgetToo && m_pMainWidget)
        m_pMainWidget->setCursor(Qt::ArrowCursor);
}

void ItemLayer::changeResolutionSLOT()
{
    // Picture coordinates change with the resolution: the shapes no longer fit.
    m_pMeasureSys->m_objContainer.DelAllObj();
    update();
    // Saving right after the deletion empties the saved lines as well when line saving is on.
    saveECLP2PData();
    dropTool(false);
}

void ItemLayer::setAutoEdgeStateSLOT(bool on)
{
    m_bAutoEdge = on;
}

void ItemLayer::GetScaleInfo()
{
    QStringList names;
    m_pMeasureSys->GetScaleNames(names);
    const QString last = m_pMeasureSys->GetLastScaleName();
    // Sends all names and the remembered one to the panel, then applies that name here.
    hub()->emitSendScaleInfo(names, last);
    SetCurScaleName(last);

    const SettingsFile settings(measureSetFile());
    int chiSize = readInt(settings, QStringLiteral("MeasureSet/ChiSize"), 1);
    // Bar widths outside 1 to 20 fall back to 1, and label modes outside 0 to 3 to 0.
    if (chiSize < 1 || chiSize > 20)
        chiSize = 1;
    const QColor chiColor = colorOfIndex(readInt(settings, QStringLiteral("MeasureSet/ChiColor"), 0));
    // The scale bar is shown when the key is missing.
    const bool scaleShow = settings.value(QStringLiteral("MeasureSet/scaleShow"), true).toBool();
    int mode = readInt(settings, QStringLiteral("MeasureSet/Mode"), 0);
    if (mode < 0 || mode > 3)
        mode = 0;
    hub()->emitSetMeasureMode(mode);

    DrawingLayerBase* drawing = m_pMeasureSys->Drawing();
    // The bar position is read before its visibility, colour and width are applied.
    drawing->ReadBarPos();
    m_pMeasureSys->SetPlottingScaleVisible(0, scaleShow);
    m_pMeasureSys->SetPlottingScaleColor(chiColor, chiColor);
    drawing->SetBarLineWidth(chiSize);
    update();
}

void ItemLayer::SetCurScaleName(QString name)
{
    m_pMeasureSys->SelectScale(name);
    update();
    // The unit and digits are read back under GetLastScaleName, the name actually remembered,
    // rather than under the requested name.
    int bits = 0;
    QString unit;
    float value = 0.0f;
    float distance = 0.0f;
    float ratio = 0.0f;
    // The store always keeps "default"; a name it no longer has tells the panel nothing.
    if (m_pMeasureSys->GetScaleRecord(m_pMeasureSys->GetLastScaleName(), bits, unit, value, distance, ratio))
        hub()->emitSetScaleUnit(unit, bits);
    // Displayed values depend on the calibration, so the whole table is resent.
    RefreshDataRows();
}

void ItemLayer::SetScaleUnit(QString unit)
{
    m_pMeasureSys->SetSysUnit(unit);
    update();
    // The unit changes every displayed value, so the whole table is resent.
    RefreshDataRows();
}

void ItemLayer::SetScaleBits(int bits)
{
    m_pMeasureSys->SetNumBits(bits);
    update();
    // The number of digits changes every displayed value, so the whole table is resent.
    RefreshDataRows();
}

void ItemLayer::DelScaleName(QString name)
{
    // Deleting may fall back to the default calibration, so the panel's list and current name are
    // refreshed from the store.
    m_pMeasureSys->DeleteScale(name);
    GetScaleInfo();
    SetCurScaleName(m_pMeasureSys->GetLastScaleName());
}

void ItemLayer::StartAddScale()
{
    m_pMeasureSys->BeginCalibration();
    SetToolCursor();
}

void ItemLayer::StartAddCircleScale()
{
    m_pMeasureSys->BeginCalibration();
    m_pMeasureSys->SetCalibrationShape(2);
    SetToolCursor();
}

void ItemLayer::TQFreashWholeSysSLOT()
{
    // The label content panel changed what labels show.
    reloadMeasureLabelSettings();
    m_pMeasureSys->Update();
}

void ItemLayer::setIsCanMoveItemSLOT(bool on)
{
    m_bCanMoveItem = on;
}

void ItemLayer::setPlottingScalVisibleSLOT(bool visible)
{
    m_pMeasureSys->SetPlottingScaleVisible(0, visible);
}

// ---- Cross lines and centre cross ------------------------------------------------------

void ItemLayer::setLineNumSLOT(int count, bool horizontal)
{
    m_pMeasureSys->SetLineNum(count, horizontal);
}

void ItemLayer::removeAllLineSLOT()
{
    m_pMeasureSys->RemoveAllLines();
}

void ItemLayer::setLineVisibleSLOT(bool visible)
{
    m_pMeasureSys->SetLinesVisible(visible);
}

void ItemLayer::setLineColorSLOT(int color)
{
    // The panel sends 0..6; anything else keeps the colour of new lines.
    if (color >= 0 && color < kColorCount)
        m_pMeasureSys->SetLineColor(g_colorTable[color]);
}

void ItemLayer::setCrossLineInfoSLOT(int nIndex, bool bIsHer, float fPos, float fAngle, QColor col, bool bShow,
                                     bool bScale)
{
    qCDebug(lcZeltora) << "CenterForm::setCrossLineInfoSLOT" << nIndex << bIsHer << fPos << fAngle << bShow << bScale;
    m_pMeasureSys->SetLineInfo(nIndex, bIsHer, fPos, fAngle, col, bShow, bScale);
}

void ItemLayer::delCrossLineSLOT(int index, bool isHer)
{
    // Index -1 removes every line; either way the new line counts are sent back to the panel.
    if (index == -1)
        m_pMeasureSys->RemoveAllLines();
    else
        m_pMeasureSys->DeleteLine(index, isHer);
    getCrossLineNumSLOT();
}

void ItemLayer::setCrosslineDatumSLOT(int index, double distance, bool isHer)
{
    m_pMeasureSys->SetDatumLine(index, isHer);
    m_pMeasureSys->SetDatumDistance(float(distance), isHer);
}

void ItemLayer::getCrossLineNumSLOT()
{
    hub()->emitSendCrossLineInfo(m_pMeasureSys->GetLineCount(true), m_pMeasureSys->GetLineCount(false),
                                 m_pMeasureSys->GetLineColor());
}

void ItemLayer::setTenVisibleSLOT(bool visible)
{
    if (visible)
        m_pMeasureSys->ShowTenCross();
    else
        m_pMeasureSys->HideTenCross();
}

void ItemLayer::setTenColorScaleSLOT(QColor color, bool scale)
{
    m_pMeasureSys->SetTenColorScale(color, scale);
}

void ItemLayer::setTenCenterSLOT(bool center)
{
    m_bTenCenter = center;
    // Turning centring off only clears the flag; while it is on, mouseMoveEvent refuses to drag
    // the cross.
    if (!center)
        return;
    // The cross is put at half the picture size, for example (960, 540) for 1920 x 1080, and saved
    // at once.
    m_pMeasureSys->SetTenCrossPos(m_szImage.width() / 2, m_szImage.height() / 2, 0);
    m_pMeasureSys->SaveTenCross();
}

void ItemLayer::reportCrossLine(CrossLine* line)
{
    CrossLineLayer* lines = m_pMeasureSys->CrossLines();
    if (!line)
        return;
    const bool horizontal = lines->IsHorizontal(line);
    // The index is found by scanning the lines of the same direction; a line not among them is
    // sent with index -1.
    int index = -1;
    for (int i = 0; i < lines->LineCount(horizontal); ++i) {
        if (lines->GetLine(i, horizontal) == line) {
            index = i;
            break;
        }
    }
    float pos = 0.0f;
    float angle = 0.0f;
    QColor color;
    bool show = false;
    bool scale = false;
    // Nothing is emitted when the line's fields cannot be read.
    if (lines->LineFields(line, pos, angle, color, show, scale))
        hub()->emitSetCrossLineData(index, horizontal, pos, angle, color, show, scale);
}

// ---- Data table ----------------------------------------------------------------------------

ItemLayer::DataRows ItemLayer::dataRows(CCLBaseObject* shape) const
{
    DataRows rows;
    // Group 0 is the only group this layer queries; a null shape asks for the rows of all shapes.
    m_pMeasureSys->GetDataRows(0, shape, rows.first, rows.last, rows.names, rows.values);
    return rows;
}

void ItemLayer::RefreshDataRows()
{
    const DataRows rows = dataRows(nullptr);
    // First and last row -1 tell the panel that the whole table is replaced.
    hub()->emitUpdateMeasureData(-1, -1, rows.names, rows.values);
}

void ItemLayer::emitRowsOf(CCLBaseObject* shape)
{
    const DataRows rows = dataRows(shape);
    hub()->emitUpdateMeasureData(rows.first, rows.last, rows.names, rows.values);
}

void ItemLayer::selectItemFromIndexSlot(int row)
{
    CCLBaseObject* shape = m_pMeasureSys->GetObjectByRow(0, row);
    // Rows that belong to no shape are ignored.
    if (!shape)
        return;
    MeasureHit hit;
    // A hit with only the shape set selects the shape as a whole.
    hit.shape = shape;
    m_pMeasureSys->SelectHit(hit);
}

void ItemLayer::setMeasureItemDataSlot(int row, int column, double value, bool set)
{
    float pixels = 0.0f;
    // A zero calibration rate or an unusable number changes nothing.
    if (set && m_pMeasureSys->DisplayToPixels(value, pixels))
        m_pMeasureSys->SetObjectValue(0, row, column - 1, pixels);
    // The shape's rows are sent again even when nothing was set, so the table shows the stored
    // values again.
    if (CCLBaseObject* shape = m_pMeasureSys->GetObjectByRow(0, row)) {
        const DataRows rows = dataRows(shape);
        hub()->emitUpdateMeasureData(rows.first, rows.last, rows.names, rows.values);
        qCDebug(lcZeltora) << "++++++++setMeasureItemDataSlot+++++++++" << rows.first << rows.last << rows.names << rows.values;
    }
    // The edit may have changed a saved line, so the lines are written again.
    saveECLP2PData();
}

// ---- Cursor, AF frame, painting ----------------------------------------------------------------

void ItemLayer::SetToolCursor()
{
    // The main widget gets the arrow so only this overlay shows the tool cursor.
    if (m_pMainWidget)
        m_pMainWidget->setCursor(Qt::ArrowCursor);
    setCursor(*m_pCursor);
}

void ItemLayer::setMeasureMouseSizeSLOT(int size)
{
    // Sizes 1 and 2 pick other cursor pictures; any other value keeps the default picture.
    QString picture = QStringLiteral(":/res/mouse10.png");
    if (size == 1)
        picture = QStringLiteral(":/res/mouse10_24.png");
    else if (size == 2)
        picture = QStringLiteral(":/res/mouse10_11.png");
    // The old cursor can be freed because setCursor keeps its own copy in the widget.
    delete m_pCursor;
    m_pCursor = new QCursor(QPixmap(picture), -1, -1);
    // An active tool is dropped, so the new cursor appears with the next SetToolCursor.
    if (m_pMeasureSys->m_objContainer.m_nCurType != 0)
        dropTool(true);
}

UVCCamera_Q71LZ* ItemLayer::currentAFCamera() const
{
    // A camera remembered by paintAFSLOT counts only while it is still the hub's current camera,
    // so switching cameras hides the frame.
    if (!m_pAFCamera || hub()->camera() != m_pAFCamera)
        return nullptr;
    return qobject_cast<UVCCamera_Q71LZ*>(m_pAFCamera);
}

bool ItemLayer::afFrameShown(const UVCCamera_Q71LZ* camera) const
{
    return camera && hub()->isCameraMode() && camera->m_nAFArea == 1 && camera->m_nFocusMode != 0;
}

void ItemLayer::paintAFSLOT()
{
    BaseCamera* camera = hub()->camera();
    // Any camera other than that lens model leaves the remembered camera unchanged; the repaint
    // still happens.
    if (auto* lens = qobject_cast<UVCCamera_Q71LZ*>(camera)) {
        m_pAFCamera = camera;
        if (lens->m_nAFArea == 1 && lens->m_nFocusMode != 0)
            lens->readAFPoint();
    }
    update();
}

void ItemLayer::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colBackground);
    // The save and restore bracket everything painted after the background fill, the measurement
    // shapes and the AF frame.
    painter.save();
    m_pMeasureSys->Paint(&painter);

    const UVCCamera_Q71LZ* lens = currentAFCamera();
    const int imageWidth = m_szImage.width();
    if (afFrameShown(lens) && imageWidth > 0) {
        // The frame side depends on the lens's resolution index and, like the AF point, is in
        // picture pixels.
        const int side = lens->m_nResolutionIndex == 0 ? 256 : 128;
        const QPoint centre(lens->m_nAFPointX, lens->m_nAFPointY);
        const int viewWidth = m_szView.width();
        // Picture lengths are scaled by view width over picture width in 64 bits so the product
        // cannot overflow; with picture 1920, view 960, centre x 1000 and side 256 the left edge
        // is (1000 - 128) * 960 / 1920 = 436 and the side 128.
        const auto toView = [&](int length) { return int(qint64(length) * viewWidth / imageWidth); };
        // The previous pen is restored afterwards and the brush cleared, so the frame is an
        // outline only.
        const QPen previous = painter.pen();
        QPen pen = previous;
        pen.setColor(QColor(126, 190, 31, 255));
        pen.setWidth(3);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toView(centre.x() - side / 2), toView(centre.y() - side / 2), toView(side), toView(side));
        painter.setPen(previous);
    }
    painter.restore();
}

// ---- Snapshots -------------------------------------------------------------------------------

void ItemLayer::PaintForImage(QPainter* painter, QSize imageSize)
{
    DrawingLayerBase* drawing = m_pMeasureSys->Drawing();
    // The view size is set to the snapshot size for the paint so shapes, labels and scale bar come
    // out at the snapshot's scale; both sizes and the bar text are restored afterwards.
    setMeasureViewSize(float(imageSize.width()), float(imageSize.height()));
    setMeasureImageSize(float(m_szImage.width()), float(m_szImage.height()));
    drawing->UpdateBarTextSizeForImage(imageSize);
    update();
    m_pMeasureSys->Paint(painter);
    setMeasureViewSize(float(m_szView.width()), float(m_szView.height()));
    setMeasureImageSize(float(m_szImage.width()), float(m_szImage.height()));
    drawing->UpdateBarTextSize();
    update();
}

void ItemLayer::saveItemSLOT(QImage* image, int type, QString path)
{
    if (image && !image->isNull()) {
        // Palette and one-bit pictures cannot be painted on.
        if (image->format() == QImage::Format_Indexed8 || image->format() == QImage::Format_Mono
            || image->format() == QImage::Format_MonoLSB)
            *image = convertedImage(*image, QImage::Format_RGB32);
        // Type 8 scales the snapshot to the widget's size and paints with the on-screen mapping;
        // every other type keeps the snapshot's size and goes through PaintForImage.
        if (type == 8 && width() > 0 && height() > 0) {
            *image = smoothScaledImage(*image, size());
            QPainter painter(image);
            m_pMeasureSys->Paint(&painter);
        } else {
            QPainter painter(image);
            PaintForImage(&painter, image->size());
        }
    }
    // Always handed on: the relay waits for it before the next snapshot.
    hub()->saveItemImage(type, path);
}

// ---- Exports ------------------------------------------------------------------------------------

bool ItemLayer::getAllMeasureDataSLOT(QString path, QString image, QString shownAs)
{
    const int language = hub()->language();
    const DataRows rows = dataRows(nullptr);
    QString reason;
    // The workbook gets the current template and time; on failure the reason is logged and shown
    // with shownAs, or with the path when shownAs is empty.
    if (writeMeasureWorkbook(path, image, language, readWorkbookTemplate(language), rows.names, rows.values,
                             QDateTime::currentDateTime(), &reason))
        return true;
    qCDebug(lcZeltora) << "______________error___0002";
    qWarning() << "[Export] workbook not saved:" << path << reason;
    showSaveFailedBox(this, shownAs.isEmpty() ? path : shownAs, reason);
    return false;
}

void ItemLayer::getAllMeasureDataWordSLOT(QString& html, QString image)
{
    const int language = hub()->language();
    const DataRows rows = dataRows(nullptr);
    // The report is appended to what html already holds.
    html += measureReport(image, language, readReportTemplate(language), rows.names, rows.values);
}

// ---- Saved length lines ------------------------------------------------------------------------

bool ItemLayer::lineSavingOn() const
{
    const SettingsFile settings(measureSetFile());
    // Saving is on only when LineSave holds a value other than 1; a missing key reads as 1, so it
    // is off by default.
    return readInt(settings, QStringLiteral("MeasureSet/LineSave"), 1) != 1;
}

void ItemLayer::saveECLP2PData()
{
    if (!lineSavingOn())
        return;
    const QString path = eclp2pFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    SettingsFile settings(path);
    // The file is cleared first so lines deleted since the last save do not come back.
    settings.clear();
    int n = 0;
    for (const CCLBaseObject* shape : m_pMeasureSys->m_objContainer.AllObjects()) {
        // Only TypeP2P shapes are saved.
        if (!shape || shape->objectType != TypeP2P)
            continue;
        QStringList record;
        // Colours are saved as indices into m_listColors, -1 for a colour outside the six,
        // followed by the pen width.
        record << QString::number(m_listColors.indexOf(shape->m_colorItem))
               << QString::number(m_listColors.indexOf(shape->m_colorText)) << QString::number(shape->m_nPenWidth);
        // Coordinates keep six significant digits, so 1234.5678 is saved as 1234.57; with three
        // points a record has the twelve entries lineFromRecord reads back.
        for (const QPointF& p : shape->m_vecPoints)
            record << QString::number(p.x(), 'g', 6) << QString::number(p.y(), 'g', 6);
        record << QString::number(shape->subMode) << QString::number(shape->m_nLanguage)
               << QString::number(shape->sequenceNumber);
        settings.setValue(QStringLiteral("ECLP2P_%1").arg(n), record);
        ++n;
    }
    // The count tells the reader how many numbered entries to look for.
    settings.setValue(QStringLiteral("total"), n);
    // QSettings writes through a temporary file: a failed write leaves the old lines.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning() << "[Overlay] cannot write" << path << settings.writeError();
}

CCLBaseObject* ItemLayer::lineFromRecord(const QStringList& record) const
{
    // Colours, pen width, three points; then sub-mode, language and number.
    if (record.size() != 9 && record.size() != 12)
        return nullptr;
    int itemColor = 0;
    int textColor = 0;
    int penWidth = 0;
    if (!entryInt(record, 0, itemColor) || !entryInt(record, 1, textColor) || !entryInt(record, 2, penWidth))
        return nullptr;
    // -1 is written for a colour that is none of the six: the line keeps the current one.
    if (itemColor < -1 || itemColor >= m_listColors.size() || textColor < -1 || textColor >= m_listColors.size()
        || penWidth < 1 || penWidth > 20)
        return nullptr;
    QPointF points[3];
    for (int i = 0; i < 3; ++i) {
        double x = 0.0;
        double y = 0.0;
        if (!entryCoordinate(record, 3 + 2 * i, x) || !entryCoordinate(record, 4 + 2 * i, y))
            return nullptr;
        // Coordinates are rounded to float precision before use.
        points[i] = QPointF(double(float(x)), double(float(y)));
    }
    int sub = 0;
    int language = 0;
    int sequence = -1;
    if (record.size() == 12) {
        // Sub-mode and language must be 0 to 2 and the number at least -1; any bad value refuses
        // the whole record.
        if (!entryInt(record, 9, sub) || !entryInt(record, 10, language) || !entryInt(record, 11, sequence)
            || sub < 0 || sub > 2 || language < 0 || language > 2 || sequence < -1)
            return nullptr;
    }

    auto* line = new CLP2P;
    // Item colour -1 takes the system's current item colour, while text colour -1 keeps the new
    // line's own.
    line->m_colorItem = itemColor >= 0 ? m_listColors.at(itemColor) : m_pMeasureSys->m_colorItem;
    line->m_colorText = textColor >= 0 ? m_listColors.at(textColor) : line->m_colorText;
    line->m_nPenWidth = penWidth;
    for (const QPointF& p : points)
        line->AddPoint(p);
    if (record.size() == 12) {
        line->subMode = sub;
        line->SetLanguage(language);
        line->sequenceNumber = sequence;
    }
    return line;
}

void ItemLayer::readECLP2PData()
{
    if (!lineSavingOn())
        return;
    const SettingsFile settings(eclp2pFile());
    int total = readInt(settings, QStringLiteral("total"), 0);
    // A total outside 0 to 100000 is treated as 0, so a damaged count reads nothing.
    if (total < 0 || total > kMaxSavedLines)
        total = 0;
    int skipped = 0;
    for (int i = 0; i < total; ++i) {
        // Entries are read by index 0 to total - 1; a missing entry gives an empty list, which
        // lineFromRecord refuses and which is counted as skipped.
        const QStringList record = settings.value(QStringLiteral("ECLP2P_%1").arg(i)).toStringList();
        CCLBaseObject* line = lineFromRecord(record);
        if (!line) {
            ++skipped;
            continue;
        }
        m_pMeasureSys->m_objContainer.AddNewObj(line);
        // The line is deleted right after AddNewObj returns, so AddNewObj must not keep this
        // pointer.
        delete line;
    }
    if (skipped > 0)
        qWarning() << "[Overlay] skipped" << skipped << "unusable saved lines in" << eclp2pFile();
    // Loading ends with no tool and mode 1, and the table is resent with the loaded lines.
    m_pMeasureSys->m_objContainer.SetCurObjType(0);
    resetModes();
    RefreshDataRows();
}

// ---- Tool map ------------------------------------------------------------------------------------

bool ItemLayer::askDelete(bool all)
{
    const int language = hub()->language();
    QString title;
    QString text;
    QString first;
    QString second;
    // Only languages 0 to 2 have texts; any other leaves the box and both buttons without text.
    if (language == 0) {
        title = QStringLiteral("删除图元");
        text = all ? QStringLiteral("是否删除所有图元信息？") : QStringLiteral("是否删除当前图元信息？");
        first = QStringLiteral("删除");
        second = QStringLiteral("取消");
    } else if (language == 1) {
        title = QStringLiteral("Del Graphics");
        text = all ? QStringLiteral("Del All Graphics Info？") : QStringLiteral("Del Current Graphics Info？");
        first = QStringLiteral("Del");
        second = QStringLiteral("Cancel");
    } else if (language == 2) {
        title = QStringLiteral("刪除圖元");
        text = all ? QStringLiteral("是否刪除所有圖元資訊？") : QStringLiteral("是否刪除當前圖元資訊？");
        first = QStringLiteral("刪除");
        second = QStringLiteral("取消");
    }
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    QPushButton* confirm = box.addButton(first, QMessageBox::AcceptRole);
    box.addButton(second, QMessageBox::RejectRole);
    box.exec();
    // Only the confirm button counts; cancelling or closing the box returns false.
    return box.clickedButton() == confirm;
}

void ItemLayer::useMeasureToolSLOT(int index)
{
    qCDebug(lcZeltora) << "useMeasureToolSLOT___" << index;
    setFocus(Qt::OtherFocusReason);
    CCLObjectContainer& store = m_pMeasureSys->m_objContainer;
    // The delete-all button asks first; a refused question changes nothing.
    if (index == kDeleteAllTool) {
        if (askDelete(true)) {
            store.DelAllObj();
            // A right press may still hold one of them.
            m_hitPress = MeasureHit();
            update();
            saveECLP2PData();
            RefreshDataRows();
            dropTool(false);
        }
    } else {
        // Any other index switches to drawing mode 1 and shows the tool cursor; an index with no
        // type keeps the current type.
        if (m_pMeasureSys->m_nMode != 1)
            m_pMeasureSys->ChangeMode(1);
        SetToolCursor();
        const int type = toolType(index);
        if (type != 0)
            store.SetCurObjType(type);
    }
    // Shapes drawn from here on take the hub's current language.
    store.SetCurObjLanguage(hub()->language());
}

// ---- Mouse ------------------------------------------------------------------------------------------

QPoint ItemLayer::snapToEdge(QPoint p) const
{
    BaseCamera* camera = hub()->camera();
    // Without a camera the point is used as pressed.
    if (!camera)
        return p;
    int x = p.x();
    int y = p.y();
    // The camera moves x and y in place to the edge point it finds.
    camera->findEdgePoint(x, y);
    return QPoint(x, y);
}

void ItemLayer::mousePressEvent(QMouseEvent* event)
{
    m_bPressed = true;
    m_bPanning = false;
    m_bScaleBarDrag = false;
    const QPoint pos = event->localPos().toPoint();
    const int mode = m_pMeasureSys->m_nMode;
    const int type = m_pMeasureSys->m_objContainer.m_nCurType;

    if (event->button() == Qt::LeftButton && m_bAutoEdge && (mode == 1 || mode == 2)) {
        // A new shape's first click is snapped at the release; a calibration
        // takes its point from here, so its first click is snapped now too.
        if (m_pMeasureSys->IsDrawing() || mode == 2)
            m_ptPress = snapToEdge(pos);
    } else {
        // Without snapping the press point also starts the drag tracking in m_ptLast.
        m_ptPress = pos;
        m_ptLast = m_ptPress;
    }
    m_bLassoDrag = false;

    if (event->button() == Qt::LeftButton) {
        // The lasso takes its first point at the press and sets m_bLassoDrag so moves keep adding
        // points.
        if (mode == 1 && type == TypeLasso) {
            m_bLassoDrag = true;
            m_pMeasureSys->OnLeftClick(widgetToWorld(pos));
        } else if (type == 0 && mode != 2 && !m_bPanning) {
            m_ptPanCursor = event->globalPos();
            m_ptPanOrigin = this->pos();
            m_bPanning = true;
            setCursor(Qt::ClosedHandCursor);
        }
    } else if (event->button() == Qt::RightButton && type == 0) {
        // A right press over the scale bar starts moving it and takes precedence over any shape.
        if (m_pMeasureSys->Drawing()->HitTestBar(m_ptPress)) {
            setCursor(Qt::SizeAllCursor);
            m_bScaleBarDrag = true;
            m_pMeasureSys->Drawing()->BeginBarMove();
            return;
        }
        // The hit is kept in m_hitPress until release so moves and the release act on the same
        // shape, line or cross.
        m_hitPress = m_pMeasureSys->HitTest(m_ptPress);
        m_pMeasureSys->SelectHit(m_hitPress);
        if (m_hitPress.kind == 1)
            setCursor(Qt::PointingHandCursor);
        else if (m_hitPress.shape)
            setCursor(Qt::SizeAllCursor);
        // Only cross lines and the centre cross go on to the code below.
        if (!m_hitPress.line && !m_hitPress.cross)
            return;
        setCursor(Qt::SizeAllCursor);
    }

    if (m_hitPress.line) {
        float angle = 0.0f;
        QColor color;
        bool show = false;
        bool scale = false;
        // The line's position at the press is kept so later moves place it relative to where the
        // drag began.
        m_pMeasureSys->CrossLines()->LineFields(m_hitPress.line, m_fLineStartPos, angle, color, show, scale);
        reportCrossLine(m_hitPress.line);
    } else if (m_hitPress.cross) {
        // The cross centre at the press is kept the same way for DragTenCross.
        m_pMeasureSys->CrossLines()->TenCrossCentre(m_hitPress.cross, m_ptTenCrossStart);
    }
}

void ItemLayer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (m_bPanning) {
        QWidget* parent = parentWidget();
        if (!parent)
            return;
        // For example a layer 1200 wide in an 800-wide parent has spareX -400, so its x stays
        // between -400 and 0.
        QPoint target = m_ptPanOrigin + (event->globalPos() - m_ptPanCursor);
        const int spareX = parent->width() - width();
        const int spareY = parent->height() - height();
        // Only an axis on which the layer is larger than its parent pans, and
        // never so far that the parent's edge shows.
        target.setX(spareX < 0 ? qBound(spareX, target.x(), 0) : m_ptPanOrigin.x());
        target.setY(spareY < 0 ? qBound(spareY, target.y(), 0) : m_ptPanOrigin.y());
        if (target != this->pos()) {
            move(target);
            // The camera's picture widget moves with the layer so both stay aligned, and the hub
            // is told to update the scroll bars.
            if (BaseCamera* camera = hub()->camera()) {
                if (auto* picture = qobject_cast<QWidget*>(camera->parent()))
                    picture->move(target);
                hub()->emitRenewScrollBar();
            }
        }
        return;
    }

    const int mode = m_pMeasureSys->m_nMode;
    const int type = m_pMeasureSys->m_objContainer.m_nCurType;
    if (m_bPressed) {
        // These drags use the offset from the press point, not from the previous move.
        const QPoint delta = pos - m_ptPress;
        if (m_bScaleBarDrag) {
            m_pMeasureSys->Drawing()->MoveBarBy(delta);
            update();
            return;
        }
        if (m_hitPress.line) {
            m_pMeasureSys->DragLine(delta.x(), delta.y(), m_fLineStartPos, m_hitPress.line);
            reportCrossLine(m_hitPress.line);
            return;
        }
        // While the cross is held at the picture centre it cannot be dragged.
        if (m_hitPress.cross && !m_bTenCenter) {
            m_pMeasureSys->DragTenCross(delta.x(), delta.y(), float(m_ptTenCrossStart.x()),
                                        float(m_ptTenCrossStart.y()), m_hitPress.cross);
            return;
        }
        // Shape drags are incremental: each move passes the previous and current world points, and
        // m_ptLast is stored back through worldToWidget.
        if (m_hitPress.shape && m_bCanMoveItem) {
            const QPointF w = widgetToWorld(pos);
            // The shape is selected on the first move only.
            if (!m_bDragStarted) {
                m_pMeasureSys->SelectHit(m_hitPress);
                m_bDragStarted = true;
            }
            m_pMeasureSys->DragHit(m_hitPress.shape, m_hitPress, widgetToWorld(m_ptLast), w);
            m_ptLast = worldToWidget(w);
        }
    } else {
        // With a tool chosen, hover moves reach the system only while drawing or idle.
        if (!m_pMeasureSys->IsDrawing() && !m_pMeasureSys->IsIdle() && type != 0)
            return;
        m_pMeasureSys->OnMouseMove(widgetToWorld(pos));
    }
    // While a lasso is dragged each move adds a point.
    if (mode == 1 && type == TypeLasso && m_bLassoDrag)
        m_pMeasureSys->OnLeftClick(widgetToWorld(pos));
}

void ItemLayer::runCalibrationDialog()
{
    // The dialog reopens after an empty name or after AddScale refuses while the figure is still
    // usable, for example on a duplicate name; it stops on cancel, on success or on an unusable
    // figure.
    for (;;) {
        SetScaleInfoDialog dialog(nullptr);
        // Application-modal: no click may reach the overlay under it.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.move(760, 460);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString name = dialog.GetScaleName();
        if (name.isEmpty())
            continue;
        const QString unit = dialog.GetScaleUnit();
        const int bits = dialog.GetScaleBits();
        const double length = dialog.GetScaleLength();
        qCDebug(lcZeltora) << name << unit << bits << length;
        if (m_pMeasureSys->AddScale(name, unit, bits, float(length))) {
            // After success the panel gets the new list and the new scale becomes current.
            GetScaleInfo();
            SetCurScaleName(name);
            return;
        }
        // A figure that cannot calibrate would bring the dialog back for ever.
        if (!m_pMeasureSys->m_scaleContainer.HasUsableFigure()) {
            showErrorBox(nullptr, languageText(QStringLiteral("定标图形无效，请重新绘制。"),
                                               QStringLiteral("The calibration figure has no length; draw it again."),
                                               QStringLiteral("定標圖形無效，請重新繪製。")));
            return;
        }
    }
}

void ItemLayer::textInputCallback(QString* text)
{
    if (!text)
        return;
    // The dialog opens at the mouse; a cancelled dialog hands back an empty text.
    SetTextDialog dialog(nullptr);
    dialog.move(QCursor::pos());
    *text = dialog.exec() == QDialog::Accepted ? dialog.GetText() : QString();
}

void ItemLayer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    // A pan ends on any release, whether or not the layer moved.
    if (m_bPanning) {
        m_bPanning = false;
        m_bPressed = false;
        setCursor(Qt::ArrowCursor);
        // A click without a tool is a pan without movement: with the lens
        // model in custom-point mode it places the AF point.
        UVCCamera_Q71LZ* lens = currentAFCamera();
        const int viewWidth = m_szView.width();
        if (afFrameShown(lens) && viewWidth > 0 && m_szImage.width() > 0 && m_szImage.height() > 0) {
            const int imageWidth = m_szImage.width();
            // Both coordinates are scaled by picture width over view width, so view 960 and
            // picture 1920 turn (100, 50) into (200, 100), then clamped into the picture.
            int x = int(event->localPos().x()) * imageWidth / viewWidth;
            int y = int(event->localPos().y()) * imageWidth / viewWidth;
            x = qBound(0, x, imageWidth - 1);
            y = qBound(0, y, m_szImage.height() - 1);
            lens->setAFPointX(x);
            lens->setAFPointY(y);
            // The frame is repainted a moment later through paintAFSLOT, which reads the AF point
            // back from the lens.
            QTimer::singleShot(67, this, &ItemLayer::paintAFSLOT);
        }
        return;
    }
    if (m_bPressed && m_bScaleBarDrag) {
        DrawingLayerBase* drawing = m_pMeasureSys->Drawing();
        // The final offset is applied and the bar position saved once at release, not on every
        // move.
        drawing->MoveBarBy(pos - m_ptPress);
        drawing->SaveBarPos();
        m_bScaleBarDrag = false;
        m_bPressed = false;
        return;
    }

    CCLObjectContainer& store = m_pMeasureSys->m_objContainer;
    const int count = store.AllObjects().size();
    const int type = store.m_nCurType;
    if (event->button() == Qt::LeftButton && m_bPressed) {
        // In mode 1 with snapping, the release point is snapped while the shape still needs
        // points, and always for polygons and polylines.
        if (m_pMeasureSys->m_nMode == 1 && m_bAutoEdge
            && (!m_pMeasureSys->HasEnoughPoints() || type == TypePolygon || type == TypePolyLine))
            m_ptPress = snapToEdge(pos);

        if (type == TypeLasso && m_bLassoDrag) {
            // The lasso took its points at the press and while dragging; the
            // release closes it. A drag too short to enclose anything is
            // thrown away rather than kept as an invisible shape.
            auto* lasso = dynamic_cast<CLPolygon2*>(store.m_pCurObj);
            if (lasso && lasso->IsClosable()) {
                lasso->ClosePolygon();
                store.FinishCurObj();
            } else {
                store.EndCurObjDrawing();
            }
        } else if (type == TypeText) {
            // Text shapes use the release point unsnapped.
            m_pMeasureSys->OnLeftClick(widgetToWorld(pos));
        } else {
            // Other shapes use the snapped press point when snapping is on, otherwise the release
            // point.
            m_pMeasureSys->OnLeftClick(widgetToWorld(m_bAutoEdge ? m_ptPress : pos));
        }
        const int mode = m_pMeasureSys->m_nMode;
        if ((mode == 0 || mode == 1) && type == 0)
            setCursor(Qt::ArrowCursor);
        // A calibration figure completed by this click opens the dialog; mode, cursor and drawing
        // are reset whatever the dialog returns.
        if (m_pMeasureSys->IsJustCompleted() && mode == 2) {
            runCalibrationDialog();
            resetModes();
            setCursor(Qt::ArrowCursor);
            m_pMeasureSys->EndDrawing();
        }
    } else if (event->button() == Qt::RightButton && m_bPressed) {
        const bool drawing = m_pMeasureSys->IsDrawing();
        // A right click on a shape while not drawing sends that shape's rows to the table and then
        // clears the selection.
        if (m_hitPress.shape && !drawing) {
            m_pMeasureSys->SelectHit(m_hitPress);
            emitRowsOf(m_hitPress.shape);
            setCursor(Qt::ArrowCursor);
            m_pMeasureSys->ClearSelection();
        } else if (drawing) {
            const int mode = m_pMeasureSys->m_nMode;
            m_pMeasureSys->EndDrawing();
            if (mode == 2) {
                resetModes();
                setCursor(Qt::ArrowCursor);
            }
        } else if (m_bDeleteAsked) {
            m_bDeleteAsked = false;
            m_pMeasureSys->SelectHit(m_hitPress);
        } else if (m_hitPress.line) {
            m_pMeasureSys->ClearSelection();
            setCursor(Qt::ArrowCursor);
        } else if (m_hitPress.cross) {
            m_pMeasureSys->SaveTenCross();
            m_pMeasureSys->ClearSelection();
            setCursor(Qt::ArrowCursor);
        } else if (type != 0) {
            dropTool(true);
        } else {
            setCursor(Qt::ArrowCursor);
        }
    } else if (event->button() == Qt::RightButton) {
        setCursor(Qt::ArrowCursor);
    }

    m_bDragStarted = false;
    const Qt::CursorShape shape = cursor().shape();
    // A move or pointing cursor left over from a press is reset to the arrow.
    if (shape == Qt::SizeAllCursor || shape == Qt::PointingHandCursor) {
        setCursor(Qt::ArrowCursor);
        qCDebug(lcZeltora) << "判断鼠标类型，进行处理还原";
    }
    m_bPressed = false;
    // The press state is cleared so no later event acts on the released hit.
    m_hitPress = MeasureHit();
    m_fLineStartPos = 0.0f;
    m_ptTenCrossStart = QPointF();
    // Lines are saved after every release; the table is resent only when the number of shapes
    // changed.
    saveECLP2PData();
    if (store.AllObjects().size() != count)
        RefreshDataRows();
}

void ItemLayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_ptPress = event->localPos().toPoint();
    const MeasureHit hit = m_pMeasureSys->HitTest(m_ptPress);
    if (event->button() == Qt::RightButton) {
        if (hit.shape) {
            // The flag is set whatever the answer, so the following right release only reselects.
            m_bDeleteAsked = true;
            if (askDelete(false)) {
                // Nothing may use the deleted shape afterwards.
                if (m_hitPress.shape == hit.shape)
                    m_hitPress = MeasureHit();
                m_pMeasureSys->DeleteObject(hit.shape);
                RefreshDataRows();
            }
            // Lines are saved whether or not the shape was deleted.
            saveECLP2PData();
        } else {
            // A right double click off any shape selects a cross line under it and reports its
            // data.
            m_hitPress = m_pMeasureSys->HitTest(m_ptPress);
            if (m_hitPress.line) {
                m_pMeasureSys->SelectHit(m_hitPress);
                reportCrossLine(m_hitPress.line);
            }
        }
    } else if (event->button() == Qt::LeftButton) {
        // A left double click with no tool asks the hub to leave full screen.
        if (m_pMeasureSys->m_objContainer.m_nCurType == 0)
            hub()->emitQuitFullScreen();
    }
}

void ItemLayer::wheelEvent(QWheelEvent* event)
{
    // Accepting the wheel event keeps it from reaching the parent widget, so the picture does not
    // scroll under the overlay.
    event->accept();
}

#include "moc_ItemLayer.cpp"
