/*
 * Forwards each settle wait, in milliseconds, to the shared clock.
 */
#include "FrameWait.h"

#include "clock/Clock.h"

namespace frame_wait {

void wait(double ms) { twqz::clock::wait(ms); }

} // namespace frame_wait
