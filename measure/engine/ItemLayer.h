#pragma once

#include "MeasureModule.h"
#include "TQMeasureSys.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class BaseCamera;
class QCursor;
class UVCCamera_Q71LZ;

// The transparent layer that lies exactly over the picture and carries every
// measurement shape, the cross lines, the centre cross, the scale bar, the
// calibration tool and the AF frame. Owns the measurement facade and is the
// only way the rest of the program reaches it: panels talk to it through the
// hub's signals, the main widget places it and tells it the view and image
// sizes. Also the only receiver of mouse input over the picture.
class ItemLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ItemLayer(QWidget* parent = nullptr);
    ~ItemLayer() override;

    // Once, right after construction, with m_nLayerIndex set.
    void InitMeasureSys();
    // After every zoom, fit or full-screen change, with the layer's new size.
    void SetViewSize(QSize size);
    // The current camera's frame size.
    void SetImageSize(QSize size);

    QSize viewSize() const { return m_szView; }
    QSize imageSize() const { return m_szImage; }

public slots:
    void SetMeasurePenSize_slot(int penSize);
    void SetMeasureFontSize_slot(int fontSize);
    void setMeasureChiSizeSLOT(int penSize);
    void SetMeasureItemColor_slot(int color);
    void setMeasureChiColorSlot(int color);
    void setMeasureModeSLOT(int index);
    void SetMeasureFontColor_slot(int color);
    void useMeasureToolSLOT(int index);
    void changeResolutionSLOT();
    void setAutoEdgeStateSLOT(bool on);
    void GetScaleInfo();
    void SetCurScaleName(QString name);
    void SetScaleUnit(QString unit);
    void SetScaleBits(int bits);
    void DelScaleName(QString name);
    void StartAddScale();
    void StartAddCircleScale();
    void saveItemSLOT(QImage* image, int type, QString path);
    // The export panel's requests, answered before the emit returns. The
    // workbook of every measurement goes to path with the picture file image,
    // laid out by the current workbook template; a workbook that cannot be
    // written shows the "Error" box naming shownAs (path when empty), leaves
    // nothing at path and gives false.
    bool getAllMeasureDataSLOT(QString path, QString image, QString shownAs = QString());
    // Appends the HTML report of every measurement, with the picture file
    // image embedded, laid out by the current report template.
    void getAllMeasureDataWordSLOT(QString& html, QString image);
    void TQFreashWholeSysSLOT();
    void setIsCanMoveItemSLOT(bool on);
    void setPlottingScalVisibleSLOT(bool visible);
    void setLineNumSLOT(int count, bool horizontal);
    void removeAllLineSLOT();
    void setLineVisibleSLOT(bool visible);
    void setLineColorSLOT(int color);
    void setCrossLineInfoSLOT(int nIndex, bool bIsHer, float fPos, float fAngle, QColor col, bool bShow, bool bScale);
    void delCrossLineSLOT(int index, bool isHer);
    void setCrosslineDatumSLOT(int index, double distance, bool isHer);
    void getCrossLineNumSLOT();
    void setTenVisibleSLOT(bool visible);
    void setTenColorScaleSLOT(QColor color, bool scale);
    void setTenCenterSLOT(bool center);
    void selectItemFromIndexSlot(int row);
    void setMeasureItemDataSlot(int row, int column, double value, bool set);
    void setMeasureMouseSizeSLOT(int size);
    void paintAFSLOT();
    void saveECLP2PData();
    void readECLP2PData();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Swallowed, so the wheel never reaches the picture below.
    void wheelEvent(QWheelEvent* event) override;

private:
    struct DataRows
    {
        int first = -1;
        int last = -1;
        QStringList names;
        QStringList values;
    };
    // The data rows of one shape, or of every shape for null.
    DataRows dataRows(CCLBaseObject* shape) const;
    void RefreshDataRows();
    void emitRowsOf(CCLBaseObject* shape);
    void SetToolCursor();
    void PaintForImage(QPainter* painter, QSize imageSize);
    // The colour of a panel's colour index; Qt::color0 outside the six.
    QColor colorOfIndex(int index) const;
    // No tool any more, measure mode afresh, arrow cursor.
    void dropTool(bool mainWidgetToo);
    void resetModes();
    void reportCrossLine(CrossLine* line);
    // The current camera's edge finder; the point stays without a camera.
    QPoint snapToEdge(QPoint p) const;
    // The lens-model camera seen by the last AF refresh, while it is still current.
    UVCCamera_Q71LZ* currentAFCamera() const;
    bool afFrameShown(const UVCCamera_Q71LZ* camera) const;
    // Asks the calibration figures until one is stored or the operator cancels.
    void runCalibrationDialog();
    // The confirmation of the delete questions; true for the first button.
    static bool askDelete(bool all);
    static void textInputCallback(QString* text);
    static QString measureSetFile();
    static QString eclp2pFile();
    bool lineSavingOn() const;
    // One saved line turned back into a length, or null for a record that
    // cannot be trusted.
    CCLBaseObject* lineFromRecord(const QStringList& record) const;

public:
    TQMeasureSys* m_pMeasureSys = nullptr;
    int m_nLayerIndex = 0;
    QWidget* m_pMainWidget = nullptr;
    QList<QColor> m_listColors;
    QColor m_colBackground = QColor(200, 200, 200, 1);
    QCursor* m_pCursor = nullptr;
    QSize m_szView = QSize(-1, -1);
    QSize m_szImage = QSize(-1, -1);
    bool m_bAutoEdge = false;
    bool m_bCanMoveItem = true;
    bool m_bTenCenter = false;

private:
    // Compared with the hub's current camera before every use: a camera that
    // was closed or replaced is never touched again.
    BaseCamera* m_pAFCamera = nullptr;

    // Mouse state
    QPoint m_ptPress;
    QPoint m_ptLast;
    MeasureHit m_hitPress;
    float m_fLineStartPos = 0.0f;
    QPointF m_ptTenCrossStart;
    bool m_bPressed = false;
    bool m_bDragStarted = false;
    bool m_bDeleteAsked = false;
    bool m_bScaleBarDrag = false;
    bool m_bPanning = false;
    QPoint m_ptPanCursor;
    QPoint m_ptPanOrigin;
    bool m_bLassoDrag = false;
};
