// A clock whose waits pass at once; while nothing is on its way from the device beneath, each wait oversleeps.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>

#include "clock/ClockBackend.h"

namespace twqz_fuzz {

class VirtualClock : public twqz::clock::ClockBackend {
public:
    // A time-out loop that waits on a device with nothing more to say ends in a few rounds instead of
    // thousands; a sleep may always take longer than asked.
    static constexpr double kIdleWaitMs = 500;

    explicit VirtualClock(std::function<bool()> idle) : idle_(std::move(idle)) {}

    void wait(double ms) override
    {
        if (ms > 0)
            steady_ += idle_() ? std::max(ms, kIdleWaitMs) : ms;
    }
    double nowMs() override { return 1.7e12 + steady_; }
    double monotonicMs() override { return steady_; }

private:
    std::function<bool()> idle_;
    double steady_ = 0;
};

} // namespace twqz_fuzz
