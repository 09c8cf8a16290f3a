/*
 * CustomSplitter gives every splitter a CustomSplitterHandle through createHandle, and each handle
 * emits its splitter's saveDataSIGNAL when the mouse is released on it; mouse moves go to the base
 * handle unchanged.
 */
#include "CustomSplitter.h"

CustomSplitter::CustomSplitter(QWidget* parent)
    : QSplitter(parent)
{
}

CustomSplitter::CustomSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

QSplitterHandle* CustomSplitter::createHandle()
{
    return new CustomSplitterHandle(orientation(), this);
}

CustomSplitterHandle::CustomSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

void CustomSplitterHandle::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    // The cast gives null when the handle belongs to a plain QSplitter, and then nothing is
    // emitted.
    if (auto* custom = qobject_cast<CustomSplitter*>(splitter()))
        emit custom->saveDataSIGNAL();
}

void CustomSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseMoveEvent(event);
}

#include "moc_CustomSplitter.cpp"
