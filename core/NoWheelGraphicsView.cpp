#include "NoWheelGraphicsView.h"

#include <QMouseEvent>
#include <QWheelEvent>

NoWheelGraphicsView::NoWheelGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
}

void NoWheelGraphicsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit addSIGN(event->localPos().toPoint());
}

void NoWheelGraphicsView::wheelEvent(QWheelEvent* event)
{
    // A zero delta zooms out, as a step towards the user does.
    const qreal factor = event->angleDelta().y() > 0 ? 1.1 : 0.9;
    scale(factor, factor);
    event->accept();
}

#include "moc_NoWheelGraphicsView.cpp"
