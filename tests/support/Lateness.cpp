/*
 * Measures how late things run. LoopLateness sums how far each gap between ticks of a 5 ms precise
 * timer on the event loop exceeds 5 ms. WakeLateness sums how far its own thread oversleeps
 * repeated 2 ms naps. Both report totals in milliseconds.
 */
#include "Lateness.h"

#include <chrono>

namespace {
// Short enough that a stall shows at once, long enough to cost nothing.
constexpr int kTickMs = 5;
constexpr auto kNap = std::chrono::milliseconds(2);
} // namespace

LoopLateness::LoopLateness()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_clock.start();
    m_nLastNs = m_clock.nsecsElapsed();
    m_timer.start();
}

void LoopLateness::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // For example, a tick 12 ms after the previous one adds 7 ms; an early tick adds nothing.
    const qint64 late = now - m_nLastNs - qint64(kTickMs) * 1000000;
    if (late > 0)
        m_nLateNs += late;
    m_nLastNs = now;
}

double LoopLateness::ms() const
{
    // A stall still under way when asked counts too.
    const qint64 pending = m_clock.nsecsElapsed() - m_nLastNs - qint64(kTickMs) * 1000000;
    return double(m_nLateNs + (pending > 0 ? pending : 0)) / 1e6;
}

WakeLateness::WakeLateness()
    : m_thread([this] {
        using Clock = std::chrono::steady_clock;
        // The flag is checked once per nap, so the destructor's join waits about one nap plus its
        // lateness.
        while (!m_bStop.load()) {
            const Clock::time_point start = Clock::now();
            std::this_thread::sleep_for(kNap);
            const auto over = Clock::now() - start - kNap;
            if (over.count() > 0)
                m_nLateNs += std::chrono::duration_cast<std::chrono::nanoseconds>(over).count();
        }
    })
{
}

WakeLateness::~WakeLateness()
{
    m_bStop.store(true);
    m_thread.join();
}

double WakeLateness::ms() const { return double(m_nLateNs.load()) / 1e6; }
