#pragma once

#include <QWidget>

// The main widget's see-through centre. Reports its place within "widget_root"
// after every resize, so the picture widget of the window below can follow.
class MyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MyWidget(QWidget* parent = nullptr);

    // Position relative to the first ancestor named "widget_root" (not counted).
    QPoint positionInRoot() const;

signals:
    void posAndSizeChanged(int x, int y, int w, int h);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
