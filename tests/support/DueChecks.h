#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Whether the timed steps of the code under test come when they are due,
// without reading a clock, so that a busy machine cannot fail the check.
//
// Qt runs the due timers of a thread in the order they fall due, however late
// its event loop runs. A precise timer armed here right after the code armed
// its own, with the same interval, therefore fires after the code's, never
// before: when it fires, the step must have been taken. A step too late (a
// longer interval, a timer restarted by mistake) has not been.
//
// A chain whose step arms the next one before it returns is followed by
// arming each check when the one before it fires: by then the code has armed
// its next step.
class DueChecks
{
public:
    DueChecks() = default;
    DueChecks(const DueChecks&) = delete;
    DueChecks& operator=(const DueChecks&) = delete;

    // Due ms from now: done() must hold when this fires.
    void at(const QString& what, int ms, std::function<bool()> done)
    {
        arm(add(what, ms, std::move(done), QString()));
    }

    // Due ms after the check named previous has fired.
    void after(const QString& previous, const QString& what, int ms, std::function<bool()> done)
    {
        add(what, ms, std::move(done), previous);
    }

    // Runs action right after the check named what, before the ones after it
    // are armed: what the test does between two steps of the code.
    void then(const QString& what, std::function<void()> action)
    {
        for (const std::unique_ptr<Check>& c : m_listChecks)
            if (c->what == what)
                c->then = std::move(action);
    }

    // Every check has fired.
    bool allFired() const
    {
        for (const std::unique_ptr<Check>& c : m_listChecks)
            if (!c->fired)
                return false;
        return true;
    }

    // The checks that found their step not yet taken, in the order they fired.
    QStringList missed() const { return m_listMissed; }

private:
    struct Check
    {
        QString what;
        int ms = 0;
        std::function<bool()> done;
        QString previous;
        std::function<void()> then;
        bool fired = false;
    };

    Check* add(const QString& what, int ms, std::function<bool()> done, const QString& previous)
    {
        m_listChecks.push_back(std::make_unique<Check>());
        Check* c = m_listChecks.back().get();
        c->what = what;
        c->ms = ms;
        c->done = std::move(done);
        c->previous = previous;
        return c;
    }

    void arm(Check* c)
    {
        QTimer::singleShot(c->ms, Qt::PreciseTimer, &m_context, [this, c] {
            c->fired = true;
            if (!c->done())
                m_listMissed << c->what + QStringLiteral(": did not hold when due");
            if (c->then)
                c->then();
            for (const std::unique_ptr<Check>& next : m_listChecks)
                if (next->previous == c->what)
                    arm(next.get());
        });
    }

    std::vector<std::unique_ptr<Check>> m_listChecks;
    QStringList m_listMissed;
    // Ends the pending timers with the checks.
    QObject m_context;
};
