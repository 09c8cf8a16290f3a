#include "GlobalApplication.h"

#include "BaseCamera.h"
#include "MessagePassing.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>

GlobalApplication::GlobalApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GlobalApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && routeKeyPress(event))
        return true;
    if (event->type() == QEvent::Wheel && routeWheel(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}

bool GlobalApplication::routeKeyPress(QEvent* event)
{
    MessagePassing* hub = MessagePassing::instance();
    const auto* key = static_cast<QKeyEvent*>(event);
    if (hub->isGunMode()) {
        // The scanner types like a keyboard: no key press reaches a widget.
        if (key->key() == Qt::Key_Return)
            hub->closeGunInput();
        else if (key->key() == Qt::Key_Escape)
            hub->emitQuitFullScreen();
        else
            hub->appendGunKey(key->key() & 0xFF);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        hub->emitQuitFullScreen();
        return true;
    }
    if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
        hub->emitSnapCtrlQ();
        return true;
    }
    return false;
}

bool GlobalApplication::routeWheel(QObject* receiver, QEvent* event)
{
    if (!receiver || receiver->objectName() != QLatin1String("MianWidgetWindow"))
        return false;
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera)
        return false;
    auto* picture = qobject_cast<QWidget*>(camera->parent());
    if (!picture)
        return false;

    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF pos = wheel->position();
    // From the window's client area down to the picture area: three offsets.
    QPoint point(int(std::lround(pos.x())), int(std::lround(pos.y())));
    point -= picture->pos();
    if (QWidget* parent = picture->parentWidget()) {
        point -= parent->pos();
        if (QWidget* grand = parent->parentWidget())
            point -= grand->pos();
    }
    if (!QRect(0, 0, picture->width(), picture->height()).contains(point))
        return false;

    const QPoint angle = wheel->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    if (delta > 0)
        hub->emitWheelEventAdd(point);
    else
        hub->emitWheelEventSub(point);
    return true;
}

#include "moc_GlobalApplication.cpp"
