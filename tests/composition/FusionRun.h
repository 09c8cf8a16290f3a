#pragma once

#include "ThreadJingShen.h"

#include <QImage>
#include <QSignalSpy>

// One run of the focus-sweep worker on a frame: the picture startAutoFinish
// carried, null when the worker took no frame or none came within a minute.
inline QImage runFusionFrame(ThreadJingShen& worker, const QImage& frame)
{
    QSignalSpy finished(&worker, &ThreadJingShen::startAutoFinish);
    if (!worker.startFrame(frame) || !finished.wait(60000))
        return QImage();
    return finished.first().first().value<QImage>();
}
