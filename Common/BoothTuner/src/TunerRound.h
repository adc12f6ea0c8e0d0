// What both adjustment methods do each round: end checks, readings, the tolerance test and the settle wait.
#pragma once

#include <mutex>

#include "BoothTuner/BoothTuner.h"

namespace boothtuner {

class TunerRound {
public:
    // An end was asked for (BoothTunerEnd, or the process is stopping).
    static bool ended();
    // One reading into *out; false when the callback failed or gave no usable luminance. A good one is kept
    // as the last reading.
    static bool measure(BoothTunerMeasureCallback callback, colour* out);
    // A reading's luminance and the box's brightness fraction right after it; false when either failed.
    static bool read(BoothTunerMeasureCallback callback, double* Y, double* fraction);
    static bool within(double Y, double target, double tolerance)
    {
        return target - tolerance <= Y && Y <= target + tolerance;
    }
    // The wait after a brightness change; an end asked for meanwhile cuts it short.
    static void settle();
    // Guards g_XYZ: a run writes it while another thread may ask for it.
    static std::mutex& lastReadingLock();
};

} // namespace boothtuner
