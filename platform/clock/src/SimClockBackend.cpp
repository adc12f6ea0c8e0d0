#include "clock/SimClockBackend.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "sim/SimClock.h"
#include "sim/World.h"

namespace twqz::clock {

namespace {

// What the process's waits skipped of the time they stood for (all of it in virtual time), in microseconds, and the
// last reading handed out, which the next never undercuts.
std::atomic<long long> g_skippedUs{0};
std::mutex g_lastLock;
double g_last = 0;

} // namespace

void SimClockBackend::wait(double ms)
{
    const double scale = sim::World::current()->config()->timeScale;
    sim::wait(ms);
    if (ms > 0 && scale < 1)
        g_skippedUs += static_cast<long long>(ms * (1 - std::max(0.0, scale)) * 1000);
}

double SimClockBackend::monotonicMs()
{
    // In virtual time only the waits move it, so the time a wait takes to record does not count; in real time it is
    // the steady clock.
    const double scale = sim::World::current()->config()->timeScale;
    const double skipped = double(g_skippedUs.load()) / 1000;
    static const double origin = ClockBackend::monotonicMs();
    const double now = scale == 0 ? origin + skipped : ClockBackend::monotonicMs() + skipped;
    std::lock_guard<std::mutex> g(g_lastLock);
    g_last = std::max(g_last, now);
    return g_last;
}

double SimClockBackend::nowMs() { return sim::World::current()->clock().nowMs(); }

void SimClockBackend::interrupt(bool stopping)
{
    if (stopping)
        sim::interruptWaits();
    else
        sim::resumeWaits();
}

} // namespace twqz::clock
