#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// One named calibration: a reference of known length in millimetres and its
// length in picture pixels.
class ScaleRecord
{
public:
    // The built-in "default" calibration: 100 pixels are 100 mm.
    ScaleRecord();
    // Takes the values when the name is not empty, the unit is one of the
    // seven, bits is 0..4 and value > 0 (finite); otherwise the record gets
    // exactly the values of ScaleRecord(), name included. A distance below
    // 0.001 is raised to 0.001.
    ScaleRecord(const QString& name, const QString& unit, int bits, float value, float distance);

    // False for a record the validating constructor fell back to defaults for.
    bool isValid() const { return m_bValid; }

    QString m_strName;
    QString m_strUnit;
    float m_fRatio;
    float m_fValue;
    float m_fDistance;
    int m_nBits;

private:
    bool m_bValid = true;
};

// The calibration tool (a line of two clicks or a circle of three, in overlay
// pixels) and the named calibrations of one overlay layer, kept in
// "SCALE_INFO.ini". Record 0 is always "default" and is never stored.
class CScaleContainer : public QObject
{
    Q_OBJECT

public:
    explicit CScaleContainer(QObject* parent = nullptr);
    ~CScaleContainer() override;

    bool IsBusy() const;
    void MousePress(const QPoint& widgetPoint);
    void MouseMove(const QPoint& widgetPoint);
    void ResetScaleTool();
    void DrawScaleTool(QPainter* painter);
    void GetUpdateRects(QList<QRect>& rects) const;
    // True when the finished figure has a usable pixel length: a line of
    // non-zero length, or a circle through three points not on one line.
    bool HasUsableFigure() const;
    bool AddScale(const QString& name, const QString& unit, int bits, float lengthMm);
    ScaleRecord* FindScale(const QString& name);
    bool SelectScale(int index);
    bool SelectScaleByName(const QString& name);
    bool DeleteScaleByName(const QString& name);
    // Returns false when the list could not be written; the file then keeps
    // its previous content.
    bool ReadOrSaveScales(bool read);
    QString ReadLastScaleName() const;
    int GetScaleNames(QStringList& names) const;

    const QList<ScaleRecord>& Scales() const { return m_listScale; }

signals:
    void setScalePara_signal(QString unit, float disrate, int numbits);

private:
    bool readScales();
    bool saveScales();
    bool pixelLength(float& length) const;
    void resetTool();
    QString groupPrefix() const;

public:
    QList<ScaleRecord> m_listScale;
    QPoint m_ptStart = QPoint(-1, -1);
    QPoint m_ptEnd = QPoint(-1, -1);
    QPoint m_ptMiddle = QPoint(-1, -1);
    QPoint m_ptCursor = QPoint(-1, -1);
    int m_nState = 0;
    QString m_strCurScaleName = QStringLiteral("default");
    int m_nScaleMode = 0;
    int m_nGroupIndex = 0;
};
