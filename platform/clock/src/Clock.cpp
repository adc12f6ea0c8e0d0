/*
 * Passes waits and time reads to the current back end, and keeps a process-wide count of nested
 * stops; while it is above zero, waits return without reaching the back end.
 */
#include "clock/Clock.h"

#include <atomic>

#include "clock/ClockBackend.h"

namespace twqz::clock {

namespace {

std::atomic<int> g_stops{0};

} // namespace

void wait(double ms)
{
    if (stopping())
        return;
    ClockBackend::current()->wait(ms);
}

bool waitUnless(double ms, const std::function<bool()>& ended, double sliceMs)
{
    // A zero, negative or NaN slice turns the whole wait into one slice.
    if (!(sliceMs > 0))
        sliceMs = ms;
    for (double left = ms > 0 ? ms : 0; left > 0; left -= sliceMs) {
        if (ended() || stopping())
            return false;
        wait(left < sliceMs ? left : sliceMs);
    }
    return !ended();
}

double nowMs() { return ClockBackend::current()->nowMs(); }

double monotonicMs() { return ClockBackend::current()->monotonicMs(); }

void beginStop()
{
    ++g_stops;
    ClockBackend::current()->interrupt(true);
}

void endStop()
{
    int stops = g_stops.load();
    // Lowers the count only while it is above zero, so an unmatched endStop() changes nothing and
    // sends no resume.
    while (stops > 0 && !g_stops.compare_exchange_weak(stops, stops - 1)) {
    }
    if (stops > 0)
        ClockBackend::current()->interrupt(false);
}

bool stopping() { return g_stops.load() > 0; }

} // namespace twqz::clock
