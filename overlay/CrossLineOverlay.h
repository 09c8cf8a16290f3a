#pragma once

#include "CrossLine.h"
#include "OverlayLayers.h"
#include "RulerPaint.h"
#include "TenCross.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// The cross lines (at most 100 per family) and the centre cross over the
// picture, their tick step and their settings files. Owned by the
// measurement facade, driven by the overlay layer's slots and mouse handling,
// painted by the facade. Everything runs on the GUI thread.
//
// "SINGLE_CROSSINFO.ini" (working folder) holds the lines of camera slot
// m_nCameraIndex in group "Camera_<n>" and is rewritten after every change,
// every drag step included; the centre cross lives in
// "<data folder>/INI/SINGLE_TENCROSSINFO.ini".
class CrossLineOverlay : public CrossLineLayer
{
public:
    static constexpr int kMaxLines = 100;

    CrossLineOverlay();
    ~CrossLineOverlay() override;

    // Lines
    void SetScaleStep(int pixels, int value) override;
    void SetLineCount(int count, bool horizontal) override;
    void SetLineInfo(bool horizontal, int index, float pos, float angle, const QColor& color, bool show,
                     bool scale) override;
    bool SetDatumLine(int index, bool horizontal) override;
    bool SetDatumSpacing(int spacing, bool horizontal) override;
    bool DeleteLine(int index, bool horizontal) override;
    bool MoveLine(float delta, float startPos, CrossLine* line) override;
    bool HitTestLines(const QPointF& world) override;
    CrossLine* GetSelectedLine() override;
    void SelectLine(CrossLine* line, CrossLine* previous) override;
    void ClearSelection() override;
    CrossLine* GetLine(int index, bool horizontal) override;
    void GetLineRects(int index, bool horizontal, QList<QRect>& out) override;
    void UpdateLines() override;
    void DrawLines(QPainter* painter) override;
    void ReadOrSaveData(bool read) override;

    // Centre cross
    void ShowTenCross() override;
    void HideTenCross() override;
    void SetTenColorScale(const QColor& color, bool scale) override;
    void SetTenCrossPos(int x, int y, int angle) override;
    void SaveTenCrossPos() override;
    bool HitTestTenCross(const QPointF& world) override;
    TenCross* GetFirstTenCross() override;
    void SelectTenCross(TenCross* cross, TenCross* previous) override;
    bool MoveTenCross(float dx, float x0, float dy, float y0, TenCross* cross) override;
    void DrawTenCross(QPainter* painter) override;

    // What the facade reads and sets
    int LineCount(bool horizontal) const override;
    QColor NewLineColor() const override { return m_newLineColor; }
    void SetNewLineColor(const QColor& color) override { m_newLineColor = color; }
    void ClearSelectedLineIndex() override { m_nSelLine = -1; }
    void SetGroupIndex(int group) override { m_nCameraIndex = group; }
    float LineAngle(const CrossLine* line) const override;
    bool IsHorizontal(const CrossLine* line) const override;
    bool LineFields(const CrossLine* line, float& pos, float& angle, QColor& color, bool& show,
                    bool& scale) const override;
    bool TenCrossCentre(const TenCross* cross, QPointF& centre) const override;

    int TenCrossCount() const { return m_vecTenCross.size(); }
    int DatumIndex(bool horizontal) const { return horizontal ? m_nHorDatum : m_nVerDatum; }
    const RulerPaint::LabelMetrics& LabelMetrics() const { return m_labels; }
    // The centre cross's settings file.
    static QString TenCrossFile();

private:
    QVector<CrossLine>& family(bool horizontal) { return horizontal ? m_vecHorLines : m_vecVerLines; }
    const QVector<CrossLine>& family(bool horizontal) const { return horizontal ? m_vecHorLines : m_vecVerLines; }
    // Combined index (horizontal lines first) of a line of ours, -1 otherwise.
    int CombinedIndex(const CrossLine* line) const;
    CrossLine* LineAtCombined(int index);
    void RepaintLine(const CrossLine* line);
    void RepaintTenCross(const TenCross* cross);
    void MeasureTickLabel();
    // Labels count up to the picture's far end: a new picture width measures them again.
    void MeasureIfWidthChanged();
    float FreeLinePosition(bool horizontal) const;
    void AddLine(bool horizontal);
    void RemoveLine(bool horizontal);
    void CollectLineRects(QList<QRect>& out) const;
    void ReadTenCrosses();
    void SaveTenCrossStyle();

    QVector<CrossLine> m_vecHorLines;
    QVector<CrossLine> m_vecVerLines;
    QVector<TenCross> m_vecTenCross;
    int m_nScaleStep = 200;
    int m_nScaleValue = 200;
    int m_nLabelWidth = 0;
    int m_nLabelHeight = 0;
    int m_nSelLine = -1;
    int m_nSelTenCross = -1;
    int m_nHorDatum = -1;
    int m_nVerDatum = -1;
    int m_nFontSize = 11;
    QColor m_newLineColor = Qt::red;
    int m_nCameraIndex = 0;
    RulerPaint::LabelMetrics m_labels;
    float m_fMeasuredWidth = 0.0f;
};
