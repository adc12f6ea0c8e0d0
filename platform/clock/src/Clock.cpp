#include "clock/Clock.h"

#include "clock/ClockBackend.h"

namespace twqz::clock {

void wait(double ms) { ClockBackend::current()->wait(ms); }

double nowMs() { return ClockBackend::current()->nowMs(); }

} // namespace twqz::clock
