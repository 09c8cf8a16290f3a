#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// Stand-in for the measurement overlay until the overlay subsystem provides
// it: a transparent widget with the calls the main widget makes, doing nothing.
class ItemLayer : public QWidget
{
    Q_OBJECT

public:
    // What the main widget asks of the overlay's measurement system.
    struct MeasureSys
    {
        QString GetLastScaleName() const { return QString(); }
    };

    explicit ItemLayer(QWidget* parent = nullptr);
    ~ItemLayer() override;

    void InitMeasureSys() {}
    void SetCurScaleName(const QString& /*name*/) {}
    void GetScaleInfo() {}
    void SetViewSize(QSize size) { m_sizeView = size; }
    void SetImageSize(QSize size) { m_sizeImage = size; }

    int m_nLayerIndex = 0;
    MeasureSys* m_pMeasureSys = nullptr;
    QWidget* m_pMainWidget = nullptr;
    QSize m_sizeView;
    QSize m_sizeImage;
};

// Registers the widget the measurement module repaints.
inline void setOverlayWidget(ItemLayer* /*layer*/) {}
