/*
 * Reports the widget's offset within widget_root and its new size through posAndSizeChanged after
 * each resize.
 */
#include "MyWidget.h"

#include <QResizeEvent>

MyWidget::MyWidget(QWidget* parent)
    : QWidget(parent)
{
}

QPoint MyWidget::positionInRoot() const
{
    QPoint sum;
    // Walks up the parent chain, adding each offset: at (5,10) in a parent at (100,0) that sits in
    // the root, the result is (105,10).
    for (const QWidget* w = this; w && w->objectName() != QLatin1String("widget_root"); w = w->parentWidget())
        sum += w->pos();
    return sum;
}

void MyWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QPoint p = positionInRoot();
    emit posAndSizeChanged(p.x(), p.y(), event->size().width(), event->size().height());
}

#include "moc_MyWidget.cpp"
