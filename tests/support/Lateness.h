#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <thread>

// How far a busy machine has held things up: a check of when something timed
// happened adds this to its upper bound, so that a machine running late does
// not fail it while a wrong interval on a quiet machine still does. Both add
// up, from construction on, how late their own short waits came back.

// A fine timer on the calling thread's event loop: a timer of the code under
// test on the same loop comes at most about this much later than it was due.
class LoopLateness
{
public:
    LoopLateness();
    // Milliseconds the ticks came late in total so far.
    double ms() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLastNs = 0;
    qint64 m_nLateNs = 0;
};

// Short naps on a thread of its own: a thread the code under test wakes (a read
// that returns on release, a worker handed a job) runs at most about this much
// later than a quiet machine would run it.
class WakeLateness
{
public:
    WakeLateness();
    ~WakeLateness();
    WakeLateness(const WakeLateness&) = delete;
    WakeLateness& operator=(const WakeLateness&) = delete;
    // Milliseconds the naps overslept in total so far.
    double ms() const;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<qint64> m_nLateNs{0};
    std::thread m_thread;
};
