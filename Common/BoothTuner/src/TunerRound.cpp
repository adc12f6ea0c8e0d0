#include "TunerRound.h"

#include <cmath>

#include "BoothDriver/LightBox.h"
#include "clock/Clock.h"

namespace boothtuner {

std::mutex& TunerRound::lastReadingLock()
{
    static std::mutex lock;
    return lock;
}

bool TunerRound::ended() { return g_terminated.load() == 1 || twqz::clock::stopping(); }

bool TunerRound::measure(BoothTunerMeasureCallback callback, colour* out)
{
    colour reading{};
    if (callback(&reading) != 1 || !std::isfinite(reading.Y))
        return false;
    {
        std::lock_guard<std::mutex> guard(lastReadingLock());
        g_XYZ = reading;
    }
    *out = reading;
    return true;
}

bool TunerRound::read(BoothTunerMeasureCallback callback, double* Y, double* fraction)
{
    colour reading{};
    if (!measure(callback, &reading))
        return false;
    *Y = reading.Y;
    return LightBoxGetBrightness(fraction) == 0;
}

// In slices, so that an end asked for during the wait is seen at once rather than after the whole of it.
void TunerRound::settle() { twqz::clock::waitUnless(g_waitingTime, ended); }

} // namespace boothtuner
