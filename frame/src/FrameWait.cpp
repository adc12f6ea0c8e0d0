#include "FrameWait.h"

#include "sim/SimClock.h"

namespace frame_wait {

void wait(double ms) { twqz::sim::wait(ms); }

} // namespace frame_wait
