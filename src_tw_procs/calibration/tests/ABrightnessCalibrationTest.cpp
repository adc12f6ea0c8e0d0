/*
 * Tests the brightness search, which compares a measured luminance with the target and either
 * reports that it is finished or records the measurement and proposes a new ratio from 0 to 1. The
 * history vector belongs to the caller and carries the earlier measurements from one round to the
 * next, so most tests check it along with the ratio.
 */
#include "calibration/ABrightnessCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// The search ends when the error is below the tolerance, or when the ratio is already at the end
// it would have to move towards. An error of 1 with tolerance 1 is not below it, so that case
// still takes a step.
TEST(BrightnessCalibration, FinishedCases)
{
    struct Case {
        const char* what;
        double target, measured, tolerance, ratio;
        bool done;
    } const cases[] = {
        {"within tolerance", 100, 99.5, 1.0, 0.5, true},
        {"exactly the tolerance takes a step", 100, 99, 1.0, 0.5, false},
        {"too bright at the lowest ratio", 100, 120, 1.0, 0.0, true},
        {"too dark at the highest ratio", 100, 80, 1.0, 1.0, true},
        {"too bright", 100, 120, 1.0, 0.5, false},
    };
    for (const Case& c : cases) {
        // A new history for each case, so a size of 1 means that just this measurement was added.
        std::vector<ABrightnessRecord> history;
        double ratio = c.ratio;
        EXPECT_EQ(BrightnessCalibration(c.target, c.measured, c.tolerance, history, &ratio), c.done) << c.what;
        if (c.done) {
            EXPECT_EQ(ratio, c.ratio) << c.what;
            EXPECT_TRUE(history.empty()) << c.what;
        } else {
            EXPECT_EQ(history.size(), 1u) << c.what;
            EXPECT_GE(ratio, 0.0);
            EXPECT_LE(ratio, 1.0);
        }
    }
}

// With no second record there is no slope to follow, so the ratio jumps to 1 for a brighter target
// and to 0 for a darker one. The history is cleared between calls because each call adds its
// record.
TEST(CalcNewBrightnessRatio, SingleRecordGoesToTheEnds)
{
    std::vector<ABrightnessRecord> history;
    EXPECT_EQ(CalcNewBrightnessRatio(150, {0.5, 100}, history), 1.0);
    history.clear();
    EXPECT_EQ(CalcNewBrightnessRatio(50, {0.5, 100}, history), 0.0);
    history.clear();
    // Target equal to the only luminance: no bracketing pair.
    EXPECT_EQ(CalcNewBrightnessRatio(100, {0.5, 100}, history), 0.0);
}

TEST(CalcNewBrightnessRatio, StepsInsideTheBracketingPair)
{
    std::vector<ABrightnessRecord> history{{1.0, 200}, {0.0, 40}};
    // Sorted: (0, 40), (0.5, 100), (1, 200). Target 150 lies in (100, 200):
    // slope 200, span 160; 0.5 + 0.7 * 50 / (0.5 * 360).
    const double r = CalcNewBrightnessRatio(150, {0.5, 100}, history);
    // About 0.694, short of the 0.75 that plain interpolation between 100 and 200 would give.
    EXPECT_DOUBLE_EQ(r, 0.5 + 0.7 * 50.0 / 180.0);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].luminance, 40);
    EXPECT_EQ(history[1].luminance, 100);
    EXPECT_EQ(history[2].luminance, 200);
}

// The bad measurement must be refused before anything is stored, since a NaN in the history would
// spoil the sorting and slopes of later rounds.
TEST(BrightnessCalibration, NonFiniteMeasurementThrowsAndKeepsHistory)
{
    std::vector<ABrightnessRecord> history{{0.2, 50}};
    double ratio = 0.5;
    try {
        BrightnessCalibration(100, NAN, 1.0, history, &ratio);
        ADD_FAILURE() << "no exception";
    } catch (const twerror_exception& e) {
        EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
    }
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(ratio, 0.5);
}

TEST(BrightnessCalibration, ConvergesOnAMonotonicPanel)
{
    // A panel whose luminance is 20 + 180 * ratio.
    std::vector<ABrightnessRecord> history;
    // Starts at the bright end, where the panel measures 200. The target 110 needs ratio 0.5, and
    // a tolerance of 1 allows about 0.0055 either way. The limit of 20 rounds stops a search that
    // does not settle.
    double ratio = 1.0;
    bool done = false;
    for (int round = 0; round < 20 && !done; ++round)
        done = BrightnessCalibration(110, 20 + 180 * ratio, 1.0, history, &ratio);
    EXPECT_TRUE(done);
    EXPECT_NEAR(20 + 180 * ratio, 110, 1.0);
}

} // namespace
