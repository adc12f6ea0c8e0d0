// The frame's settle waits: through the simulated world's clock, so that virtual time covers them.
#pragma once

namespace frame_wait {

void wait(double ms);

} // namespace frame_wait
