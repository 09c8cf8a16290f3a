#pragma once

#include "MessagePassing.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The pictures the image history is told of (addImageHistorySIGNAL), in
// order. Writer threads raise that signal: it is collected on the thread that
// makes this, where it arrives queued, so reading it never races the writer
// (a QSignalSpy appends on the emitting thread).
class HistoryPaths
{
public:
    explicit HistoryPaths(MessagePassing* hub)
    {
        QObject::connect(hub, &MessagePassing::addImageHistorySIGNAL, &m_receiver,
                         [this](int, const QString& path) { m_paths << path; });
    }

    int count() const { return m_paths.size(); }
    QString first() const { return m_paths.value(0); }
    QString last() const { return m_paths.value(m_paths.size() - 1); }

private:
    QStringList m_paths;
    // Declared last, so it goes first: a call still queued goes with it.
    QObject m_receiver;
};
