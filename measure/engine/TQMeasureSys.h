#pragma once

#include "CCLObjectContainer.h"
#include "CScaleContainer.h"
#include "MeasureSysServices.h"
#include "OverlayLayers.h"

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

// The result of TQMeasureSys::HitTest at an overlay point.
struct MeasureHit
{
    int kind = 0; // 0 none, 1 handle, 2 label, 3 body
    int index = -1;
    CCLBaseObject* shape = nullptr;
    CrossLine* line = nullptr;
    CrossLine* prevLine = nullptr;
    TenCross* cross = nullptr;
    TenCross* prevCross = nullptr;
};

// The one object through which the overlay drives the measurement module: it
// owns the shape store, the calibration store, the cross lines and the drawing
// layer, keeps the mode (0 none, 1 measure, 2 calibrate), the display unit,
// calibration ratio and decimals, and the style of new shapes.
class TQMeasureSys : public QObject, public MeasureSysServices
{
    Q_OBJECT

public:
    explicit TQMeasureSys(QObject* parent = nullptr);
    ~TQMeasureSys() override;

    // The real cross-line and drawing layers replace the empty ones here.
    void SetCrossLineLayer(std::unique_ptr<CrossLineLayer> layer);
    void SetDrawingLayer(std::unique_ptr<DrawingLayerBase> layer);
    CrossLineLayer* CrossLines() const { return m_crossLines.get(); }
    DrawingLayerBase* Drawing() const { return m_drawingLayer.get(); }

    // MeasureSysServices
    bool IsMappingActive() const override { return m_bActive; }
    QSize LabelTextSize(const QString& text) const override;
    int LabelFontSize() const override { return m_nFontSize; }
    QSize TextMarkSize(const QString& text) const override;
    int TextFontSize() const override { return m_nTextFontSize; }
    int CurrentSequence(int type) const override;

    void SetGroupIndex(int group);
    void LoadSettings();
    void Update();
    QSize MeasureTextSize(const QString& text, int pixelSize) const;

    // Modes and mouse
    void SetMode(int mode);
    void ChangeMode(int mode);
    void BeginCalibration();
    void SetCalibrationShape(int shape);
    int OnLeftClick(const QPointF& world);
    void OnMouseMove(const QPointF& world);
    bool IsDrawing() const;
    bool IsJustCompleted() const;
    void EndDrawing();
    bool IsIdle() const;
    bool HasEnoughPoints() const;

    // Hit test, selection and dragging
    MeasureHit HitTest(const QPoint& widget);
    void SelectHit(const MeasureHit& hit);
    void ClearSelection();
    void DragHit(CCLBaseObject* shape, const MeasureHit& hit, const QPointF& from, const QPointF& to);
    void DeleteObject(CCLBaseObject* shape);

    // Style of new shapes
    void SetItemColor(const QColor& color);
    void SetPenSize(int width);
    void SetTextMarkColor(const QColor& color);
    void SetLabelColor(const QColor& color);
    void SetLabelFontSize(int size);
    void SetTextFontSize(int size);
    void SetNumBits(int bits);

    // Units and calibration
    void SetUnit(const QString& unit);
    float GetScaleRate() const;
    void SetSysUnit(const QString& unit);
    void SelectScale(const QString& name);
    // The typed length in its unit becomes a calibration of the finished
    // figure. False when the name, unit, decimals or length are refused, or
    // when the figure itself cannot calibrate (m_scaleContainer.HasUsableFigure()
    // false): then nothing is stored and the caller shows the Error box.
    bool AddScale(const QString& name, const QString& unit, int bits, float value);
    bool DeleteScale(const QString& name);
    int GetScaleNames(QStringList& names) const;
    QString GetLastScaleName() const;
    bool GetScaleRecord(const QString& name, int& bits, QString& unit, float& value, float& distance, float& ratio);
    // A value typed in display units as picture pixels; false (nothing to
    // apply) when the current rate is zero or the result is not a finite number.
    bool DisplayToPixels(double display, float& pixels) const;

    // Data rows and typed values
    void GetDataRows(int list, CCLBaseObject* shape, int& first, int& last, QStringList& names,
                     QStringList& values) const;
    CCLBaseObject* GetObjectByRow(int list, int row) const;
    void SetObjectValue(int list, int row, int kind, float pixels);

    // Cross lines and centre cross
    void SetLinesVisible(bool visible);
    void SetLineNum(int count, bool horizontal);
    void RemoveAllLines();
    bool DeleteLine(int index, bool horizontal);
    int GetLineCount(bool horizontal) const;
    bool SetLineColor(const QColor& color);
    QColor GetLineColor() const;
    void SetLineInfo(int index, bool horizontal, float pos, float angle, const QColor& color, bool show, bool scale);
    bool SetDatumLine(int index, bool horizontal);
    bool SetDatumSpacing(int pixels, bool horizontal);
    bool SetDatumDistance(float distance, bool horizontal);
    bool DragLine(int dx, int dy, float startPos, CrossLine* line);
    bool DragTenCross(int dx, int dy, float x0, float y0, TenCross* cross);
    void ShowTenCross();
    void HideTenCross();
    void SetTenColorScale(const QColor& color, bool scale);
    void SetTenCrossPos(int x, int y, int angle);
    void SaveTenCross();

    // Drawing layer
    void SetPlottingScaleVisible(int axisVisible, bool barVisible);
    void SetPlottingScaleColor(const QColor& axis, const QColor& bar);

    void Paint(QPainter* painter);

public slots:
    void ContainerAddObj(const CCLBaseObject* pCurObj);
    void setScalePara_slot(QString unit, float disrate, int numbits);

signals:
    void SingalObjAddedOver(const CCLBaseObject* pCurObj);

private:
    void applyScaleStep();
    // Repaints every label's old and new area around a font size change.
    void resizeLabels(int& fontSize, int size);

public:
    QColor m_colorItem = Qt::red;
    int m_nPenWidth = 1;
    int m_nFontSize = 22;
    int m_nTextFontSize = 22;
    QColor m_colorTextMark;
    QColor m_colorLabel;
    std::unique_ptr<DrawingLayerBase> m_drawingLayer;
    std::unique_ptr<CrossLineLayer> m_crossLines;
    CScaleContainer m_scaleContainer;
    CCLObjectContainer m_objContainer;
    int m_nMode = 0;
    bool m_bShowCrossLines = true;
    float m_fDisRate = 1.0f;
    float m_fUnitRate = 1.0f;
    QString m_strSysUnit = QStringLiteral("mm");
    int m_nNumBits = 2;
    bool m_bActive = false;

private:
    // Labels are measured at every paint; keep the metrics of the last size.
    mutable int m_nMetricsSize = -1;
    mutable std::unique_ptr<QFontMetrics> m_pMetrics;
    mutable QHash<QString, QSize> m_hashTextSizes;
};
