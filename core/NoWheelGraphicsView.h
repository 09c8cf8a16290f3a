#pragma once

#include <QGraphicsView>
#include <QPoint>

// The composition forms' view: the wheel zooms instead of scrolling, and a
// double click reports the clicked point (the stitching marker).
class NoWheelGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit NoWheelGraphicsView(QWidget* parent = nullptr);

signals:
    // Viewport coordinates of a double click, rounded to whole pixels.
    void addSIGN(QPoint point);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
