#include "clock/SimClockBackend.h"

#include "sim/SimClock.h"
#include "sim/World.h"

namespace twqz::clock {

void SimClockBackend::wait(double ms) { sim::wait(ms); }

double SimClockBackend::nowMs() { return sim::World::current()->clock().nowMs(); }

void SimClockBackend::interrupt(bool stopping)
{
    if (stopping)
        sim::interruptWaits();
    else
        sim::resumeWaits();
}

} // namespace twqz::clock
