/*
 * Holds the tuner's settings and runs one adjustment at a time on the caller's thread.
 * BoothTunerStart checks the target, clears the end flag, hands the work to bisection for a JUST
 * box or to stepping for any other, raises the flag again and reports the code. The settings, the
 * flag and the last reading are process-wide globals that both methods read as they go.
 */
#include "BoothTuner/BoothTuner.h"

#include <cmath>
#include <mutex>

#include "BoothDriver/LightBox.h"
#include "TunerRound.h"

double g_tolerance = 10.0;
int32_t g_waitingTime = 5000;
int32_t g_fineValue = 0;
std::atomic<unsigned char> g_terminated{1};
colour g_XYZ = {};

namespace {

constexpr double kLowestTarget = -0.0001;
constexpr double kHighestTarget = 2500.0;

} // namespace

extern "C" {

int32_t BoothTunerVersion(void) { return 0x01000203; }

void BoothTunerSetTolerance(double tolerance)
{
    // NaN would make each tolerance comparison false, so the stored value stays; a negative
    // tolerance loses its sign.
    if (!std::isnan(tolerance))
        g_tolerance = std::fabs(tolerance);
}

double BoothTunerGetTolerance(void) { return g_tolerance; }

int32_t BoothTunerSetWaitingTime(int32_t ms)
{
    if (ms >= 0)
        g_waitingTime = ms;
    return g_waitingTime;
}

int32_t BoothTunerGetWaitingTime(void) { return g_waitingTime; }

int32_t BoothTunerSetGTIFineAdjustment(int32_t points)
{
    g_fineValue = points;
    return g_fineValue;
}

int32_t BoothTunerGetGTIFineAdjustment(void) { return g_fineValue; }

int32_t BoothTunerEnd(void)
{
    g_terminated = 1;
    return 0;
}

int32_t BoothTunerGetLastXYZ(colour* out)
{
    if (!out)
        return 1;
    out->X = out->Y = out->Z = 0.0;
    {
        // The same lock is held where a run stores a reading, so the copy cannot mix two readings.
        std::lock_guard<std::mutex> guard(boothtuner::TunerRound::lastReadingLock());
        *out = g_XYZ;
    }
    return g_terminated.load() == 0 ? 2 : 0;
}

int32_t BoothTunerStart(double target, BoothTunerMeasureCallback measure, BoothTunerDoneCallback done)
{
    // Written so that a target that is no number is refused too.
    if (!(target >= kLowestTarget && target <= kHighestTarget)) {
        if (done)
            done(static_cast<int32_t>(kBoothTunerFailed));
        return -2;
    }
    // Must come before the method is called: both check the flag first and would end without
    // measuring.
    g_terminated = 0;
    const int32_t result = LightBoxGetProductName() == kLightBoxProductJUST
                               ? BoothTunerByBisection(target, g_tolerance, measure, done)
                               : BoothTunerBySequential(target, g_tolerance, measure, done);
    g_terminated = 1;
    if (done)
        done(result);
    return result == static_cast<int32_t>(kBoothTunerFailed) ? -1 : 0;
}

} // extern "C"
