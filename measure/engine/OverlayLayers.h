#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class CrossLine;
class TenCross;

// What the measurement facade needs of the cross lines and the centre cross.
// The cross-line overlay implements it beside the cross lines; the facade owns
// one (a "no lines" layer until the real one is installed), so the engine
// builds and works without that subsystem.
class CrossLineLayer
{
public:
    virtual ~CrossLineLayer() = default;

    virtual CrossLine* GetSelectedLine() = 0;
    virtual TenCross* GetFirstTenCross() = 0;
    // Hit tests at a world point; a hit becomes the selected line or cross.
    virtual bool HitTestLines(const QPointF& world) = 0;
    virtual bool HitTestTenCross(const QPointF& world) = 0;
    virtual void SelectLine(CrossLine* line, CrossLine* previous) = 0;
    virtual void SelectTenCross(TenCross* cross, TenCross* previous) = 0;
    virtual void ClearSelection() = 0;
    virtual void SetLineCount(int count, bool horizontal) = 0;
    virtual void ShowTenCross() = 0;
    virtual void HideTenCross() = 0;
    virtual bool DeleteLine(int index, bool horizontal) = 0;
    virtual bool SetDatumSpacing(int spacing, bool horizontal) = 0;
    virtual bool SetDatumLine(int index, bool horizontal) = 0;
    virtual CrossLine* GetLine(int index, bool horizontal) = 0;
    virtual void GetLineRects(int index, bool horizontal, QList<QRect>& out) = 0;
    virtual void SetLineInfo(bool horizontal, int index, float pos, float angle, const QColor& color, bool show,
                             bool scale) = 0;
    virtual void SetTenCrossPos(int x, int y, int angle) = 0;
    virtual void SaveTenCrossPos() = 0;
    virtual void SetTenColorScale(const QColor& color, bool scale) = 0;
    virtual bool MoveLine(float delta, float startPos, CrossLine* line) = 0;
    virtual bool MoveTenCross(float dx, float x0, float dy, float y0, TenCross* cross) = 0;
    virtual void ReadOrSaveData(bool read) = 0;
    virtual void UpdateLines() = 0;
    virtual void DrawLines(QPainter* painter) = 0;
    virtual void DrawTenCross(QPainter* painter) = 0;
    virtual void SetScaleStep(int pixels, int value) = 0;

    // Fields the facade reads or writes.
    virtual int LineCount(bool horizontal) const = 0;
    virtual QColor NewLineColor() const = 0;
    virtual void SetNewLineColor(const QColor& color) = 0;
    virtual void ClearSelectedLineIndex() = 0;
    virtual void SetGroupIndex(int group) = 0;
    virtual float LineAngle(const CrossLine* line) const = 0;
    virtual bool IsHorizontal(const CrossLine* line) const = 0;

    // What the overlay reports of a grabbed line and reads of a grabbed centre
    // cross. False (nothing filled in) for a line or cross not in this layer.
    virtual bool LineFields(const CrossLine* /*line*/, float& /*pos*/, float& /*angle*/, QColor& /*color*/,
                            bool& /*show*/, bool& /*scale*/) const
    {
        return false;
    }
    virtual bool TenCrossCentre(const TenCross* /*cross*/, QPointF& /*centre*/) const { return false; }
};

// What the facade needs of the drawing layer (axis marker and scale bar).
class DrawingLayerBase
{
public:
    virtual ~DrawingLayerBase() = default;

    virtual void DrawLayer(QPainter* painter) = 0;
    virtual void SetAxisVisible(bool visible) = 0;
    virtual void SetColors(const QColor& axis, const QColor& bar) = 0;
    virtual void SetGroupIndex(int group) = 0;
    // Scale bar
    virtual void SetBarVisible(bool visible) = 0;
    virtual void SetBarCurScale(const QString& name, const QString& unit, double unitPerPixel) = 0;
    virtual void SetBarUnit(const QString& unit, double unitPerPixel) = 0;
    virtual int GetBarLength() const = 0;
    virtual int GetBarValue() const = 0;

    // Used by the overlay directly; nothing to do while no scale bar exists.
    virtual void SetFontSize(int /*pixels*/) {}
    virtual void SetBarLineWidth(int /*width*/) {}
    // View width / image width: the bar's texts follow the picture's zoom.
    virtual void SetBarTextScale(float /*factor*/) {}
    // Measures the bar's texts against the view width again.
    virtual void UpdateBarTextSize() {}
    // Measures them against the image width while a snapshot is painted.
    virtual void UpdateBarTextSizeForImage(const QSize& /*imageSize*/) {}
    virtual void ReadBarPos() {}
    virtual void SaveBarPos() {}
    // Overlay pixels.
    virtual bool HitTestBar(const QPoint& /*widget*/) { return false; }
    virtual void BeginBarMove() {}
    virtual void MoveBarBy(const QPoint& /*delta*/) {}
};

// The layers the facade holds until the real ones are installed: no lines,
// no crosses, nothing painted.
class NoCrossLines : public CrossLineLayer
{
public:
    CrossLine* GetSelectedLine() override { return nullptr; }
    TenCross* GetFirstTenCross() override { return nullptr; }
    bool HitTestLines(const QPointF&) override { return false; }
    bool HitTestTenCross(const QPointF&) override { return false; }
    void SelectLine(CrossLine*, CrossLine*) override {}
    void SelectTenCross(TenCross*, TenCross*) override {}
    void ClearSelection() override {}
    void SetLineCount(int, bool) override {}
    void ShowTenCross() override {}
    void HideTenCross() override {}
    bool DeleteLine(int, bool) override { return false; }
    bool SetDatumSpacing(int, bool) override { return false; }
    bool SetDatumLine(int, bool) override { return false; }
    CrossLine* GetLine(int, bool) override { return nullptr; }
    void GetLineRects(int, bool, QList<QRect>&) override {}
    void SetLineInfo(bool, int, float, float, const QColor&, bool, bool) override {}
    void SetTenCrossPos(int, int, int) override {}
    void SaveTenCrossPos() override {}
    void SetTenColorScale(const QColor&, bool) override {}
    bool MoveLine(float, float, CrossLine*) override { return false; }
    bool MoveTenCross(float, float, float, float, TenCross*) override { return false; }
    void ReadOrSaveData(bool) override {}
    void UpdateLines() override {}
    void DrawLines(QPainter*) override {}
    void DrawTenCross(QPainter*) override {}
    void SetScaleStep(int, int) override {}
    int LineCount(bool) const override { return 0; }
    QColor NewLineColor() const override { return m_newLineColor; }
    void SetNewLineColor(const QColor& color) override { m_newLineColor = color; }
    void ClearSelectedLineIndex() override {}
    void SetGroupIndex(int) override {}
    float LineAngle(const CrossLine*) const override { return 0.0f; }
    bool IsHorizontal(const CrossLine*) const override { return false; }

private:
    QColor m_newLineColor = Qt::red;
};

class NoDrawingLayer : public DrawingLayerBase
{
public:
    void DrawLayer(QPainter*) override {}
    void SetAxisVisible(bool) override {}
    void SetColors(const QColor&, const QColor&) override {}
    void SetGroupIndex(int) override {}
    void SetBarVisible(bool) override {}
    void SetBarCurScale(const QString&, const QString&, double) override {}
    void SetBarUnit(const QString&, double) override {}
    int GetBarLength() const override { return 0; }
    int GetBarValue() const override { return 0; }
};
