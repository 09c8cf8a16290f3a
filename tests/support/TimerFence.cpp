#include "TimerFence.h"

#include <QTimer>
#include <QtTest>

bool waitPastTimers(int intervalMs)
{
    QTimer fence;
    fence.setSingleShot(true);
    fence.setTimerType(Qt::PreciseTimer);
    bool passed = false;
    QObject::connect(&fence, &QTimer::timeout, [&passed] { passed = true; });
    // A coarse timer may fall due up to a twentieth of its interval late.
    fence.start(intervalMs + intervalMs / 20 + 2);
    // Only a guard against a loop that never runs again.
    return QTest::qWaitFor([&passed] { return passed; }, intervalMs + 120000);
}
