// A clock for the benches that counts the waits and their milliseconds; time stands still.
#pragma once

#include "clock/ClockBackend.h"

class CountingClock : public twqz::clock::ClockBackend {
public:
    void wait(double ms) override
    {
        ++waits;
        waitedMs += ms;
    }
    double nowMs() override { return 1.8e12; }

    long waits = 0;
    double waitedMs = 0;
};
