// The clock of the simulated world (the world of $TWQZ_SIM_DIR at each call).
#pragma once

#include "clock/ClockBackend.h"

namespace twqz::clock {

class SimClockBackend : public ClockBackend {
public:
    void wait(double ms) override;
    double nowMs() override;
    // The steady clock plus the time the world's virtual waits skipped.
    double monotonicMs() override;
    void interrupt(bool stopping) override;
};

} // namespace twqz::clock
