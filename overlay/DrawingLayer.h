#pragma once

#include "AxisItem.h"
#include "CPlottingScale.h"
#include "OverlayLayers.h"

#include <QColor>

class QPainter;

// The annotation layer of the measurement facade: the axis marker (until the
// scale bar's visibility first changes) and the scale bar, each in its own
// colour. No freehand strokes exist, so nothing of it is ever hit by a brush test.
class DrawingLayer : public DrawingLayerBase
{
public:
    DrawingLayer();
    ~DrawingLayer() override;

    void DrawLayer(QPainter* painter) override;
    void SetFontSize(int pixels) override;
    // Always -1: there is no freehand stroke to find.
    int HitTestBrush(const QPoint& view) const;

    void SetAxisVisible(bool visible) override { m_axis.SetVisible(visible); }
    void SetColors(const QColor& axis, const QColor& bar) override;
    void SetGroupIndex(int /*group*/) override {}
    void SetBarVisible(bool visible) override { m_scale.SetVisible(visible); }
    void SetBarCurScale(const QString& name, const QString& unit, double unitPerPixel) override;
    void SetBarUnit(const QString& unit, double unitPerPixel) override;
    int GetBarLength() const override { return m_scale.GetBarLength(); }
    int GetBarValue() const override { return m_scale.GetBarValue(); }
    void SetBarLineWidth(int width) override { m_scale.SetLineWidth(width); }
    void SetBarTextScale(float factor) override { m_scale.SetTextScale(factor); }
    void UpdateBarTextSize() override { m_scale.UpdateTextSize(); }
    void UpdateBarTextSizeForImage(const QSize& imageSize) override { m_scale.UpdateTextSizeForImage(imageSize); }
    void ReadBarPos() override { m_scale.ReadPos(); }
    void SaveBarPos() override { m_scale.SavePos(); }
    bool HitTestBar(const QPoint& widget) override { return m_scale.HitTest(widget); }
    void BeginBarMove() override { m_scale.BeginMove(); }
    void MoveBarBy(const QPoint& delta) override { m_scale.MoveBy(delta); }

    const AxisItem& Axis() const { return m_axis; }
    const CPlottingScale& Scale() const { return m_scale; }
    QColor AxisColor() const { return m_axisColor; }
    QColor ScaleColor() const { return m_scaleColor; }
    int FontSize() const { return m_nFontSize; }

private:
    AxisItem m_axis;
    CPlottingScale m_scale;
    int m_nFontSize = 11;
    int m_nAxisPenWidth = 2;
    QColor m_axisColor = Qt::yellow;
    QColor m_scaleColor = Qt::red;
};
