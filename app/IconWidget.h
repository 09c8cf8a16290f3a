#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class QTimer;

namespace Ui {
class IconWidget;
}

// Status strip in the top-right corner of the picture: shows the newest of a
// stack of status icons, a recording clock beside the video icon, and a
// progress bar. Driven only by the hub's four icon signals.
class IconWidget : public QWidget
{
    Q_OBJECT

public:
    explicit IconWidget(QWidget* parent = nullptr);
    ~IconWidget() override;

    // Resource paths of the stacked icons, bottom first.
    QStringList iconStack() const { return m_listIcon; }
    // Moves the strip there and hides it.
    void placeHidden(QPoint position);

public slots:
    void addIconSLOT(QString name);
    void addIconProgressBarSLOT(int value);
    void modifyIconSLOT(QString name);
    void removeIconSLOT();

private slots:
    void removeIconDelay();
    void oneSecUpdate();

private:
    void showTopIcon();
    static QString iconPath(const QString& name);

    Ui::IconWidget* ui = nullptr;
    QStringList m_listIcon;
    QTimer* m_pClockTimer = nullptr;
    int m_nSeconds = 0;
};
