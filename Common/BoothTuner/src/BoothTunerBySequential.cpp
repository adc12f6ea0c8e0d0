#include "BoothDriver/LightBox.h"
#include "BoothTuner/BoothTuner.h"
#include "TunerRound.h"

using boothtuner::TunerRound;

namespace {

// Moves before the run gives up; the box is measured after the last one.
constexpr int kMaxMoves = 20;

enum class Direction { Up, Down, None };

// The step after a reversal: 10 percent points, then 3, then 1.
int smaller(int step) { return step == 10 ? 3 : 1; }

} // namespace

extern "C" int32_t BoothTunerBySequential(double target, double tolerance, BoothTunerMeasureCallback measure,
                                          BoothTunerDoneCallback)
{
    const auto failed = static_cast<int32_t>(kBoothTunerFailed);
    if (!measure)
        return failed;
    Direction last = Direction::None;
    double lastFraction = 0.0;
    int step = 10;
    int moves = 0;
    for (;;) {
        if (TunerRound::ended())
            return static_cast<int32_t>(kBoothTunerEnded);
        double Y = 0.0, b = 0.0;
        if (!TunerRound::read(measure, &Y, &b))
            return failed;
        if (moves > 0 && b == lastFraction)
            return static_cast<int32_t>(kBoothTunerNotFollowing);
        lastFraction = b;
        if (TunerRound::within(Y, target, tolerance)) {
            if (moves == 0)
                return 0;
            break;
        }
        if (moves == kMaxMoves)
            return static_cast<int32_t>(kBoothTunerNotFollowing);
        const Direction want = Y < target ? Direction::Up : Y > target ? Direction::Down : Direction::None;
        if (want == Direction::None)
            break;
        if (last != Direction::None && last != want) {
            // A reversal at the smallest step is as close as the box gets.
            if (step == 1)
                break;
            step = smaller(step);
        }
        const int32_t moved = want == Direction::Up ? LightBoxUpBrightness(step) : LightBoxDownBrightness(step);
        if (moved != 0)
            return failed;
        last = want;
        TunerRound::settle();
        ++moves;
    }
    return LightBoxUpBrightness(g_fineValue) == 0 ? 0 : failed;
}
