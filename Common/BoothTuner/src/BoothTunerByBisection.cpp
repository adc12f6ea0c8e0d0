#include "BoothDriver/LightBox.h"
#include "BoothTuner/BoothTuner.h"
#include "TunerRound.h"

using boothtuner::TunerRound;

namespace {

// Settings made before the run gives up; the last one is measured too.
constexpr int kMaxSettings = 10;

} // namespace

extern "C" int32_t BoothTunerByBisection(double target, double tolerance, BoothTunerMeasureCallback measure,
                                         BoothTunerDoneCallback done)
{
    const auto failed = static_cast<int32_t>(kBoothTunerFailed);
    const auto notFollowing = static_cast<int32_t>(kBoothTunerNotFollowing);
    if (!measure || !done)
        return failed;
    // The luminance bracket found so far, and the brightness fractions at its ends.
    double upper = 2500.0, lower = -0.0001;
    double low = 0.0, high = 1.0;
    double previous = -1.0;
    int settings = 0;
    while (!TunerRound::ended()) {
        double Y = 0.0, b = 0.0;
        if (!TunerRound::read(measure, &Y, &b))
            return failed;
        const bool within = TunerRound::within(Y, target, tolerance);
        // Out of settings: only a box that reached the target counts as adjusted.
        if (settings == kMaxSettings)
            return within ? 0 : notFollowing;
        if (b == previous || (previous >= 0.0 && (b == 0.0 || b == 1.0)) || Y <= lower || Y >= upper)
            return notFollowing;
        if (within)
            return 0;
        if (Y > target) {
            upper = Y;
            high = b;
        } else {
            lower = Y;
            low = b;
        }
        if (LightBoxSetBrightness((low + high) * 0.5) != 0)
            return failed;
        TunerRound::settle();
        ++settings;
        previous = b;
    }
    return static_cast<int32_t>(kBoothTunerEnded);
}
