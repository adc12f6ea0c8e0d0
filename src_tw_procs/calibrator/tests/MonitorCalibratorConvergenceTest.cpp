/*
 * Calibrates a simulated monitor for each entry of kCases, then measures the outcome again through
 * the same delegate and holds those fresh readings against the target. Recording starts right
 * before the run, so the journal can show what led up to a failure. The verdict depends on the
 * engine's native gamut and on the gray tones the run adjusted, so both are fetched after the run
 * has succeeded.
 */
#include "calibrator/tests/CalibratorCases.h"

#include <gtest/gtest.h>

using namespace calibrator_test;

namespace {

class Convergence : public ::testing::TestWithParam<Case> {};

TEST_P(Convergence, FreshMeasurementMeetsTheTarget)
{
    const Case& c = GetParam();
    CalibratorWorld world(c.serial);
    TestDelegate delegate(world.sensor(), "1");
    vora::CPCalibrationTarget target = makeTarget(c.spec);
    target.blackType = c.blackType;
    target.blackLevel = c.blackLevel;
    const vora::CPCalibrationThreshold threshold = defaultThreshold();
    vora::MonitorCalibrator engine;
    world.journal().start();
    const int32_t code = engine.calibrate(c.serial, c.product, target, threshold, &delegate);
    if (code != 0) {
        const auto calls = world.journal().withArgs();
        // With 12 entries or fewer the loop starts at 0; the unsigned subtraction would wrap to a
        // huge index.
        for (size_t i = calls.size() > 12 ? calls.size() - 12 : 0; i < calls.size(); ++i)
            std::printf("  %s\n", calls[i].c_str());
    }
    ASSERT_EQ(code, 0);

    colour native[4];
    engine.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
    const std::vector<unsigned> tones = adjustedGrayTones(delegate);
    EXPECT_FALSE(tones.empty()) << "the gray balance ran";
    const Verdict v = verify(delegate, target, native, tones);
    EXPECT_LT(v.whiteDE2000, 0.5);
    // Up to 300 cd/m2 the limit is a fixed 1 cd/m2, above that 1 %: a 400 cd/m2 target may be off
    // by just under 4.
    EXPECT_LT(std::fabs(v.luminanceError), target.brightness > 300 ? 0.01 * target.brightness : 1.0)
        << "white " << v.whiteLuminance;
    if (c.blackType != 0) {
        EXPECT_LT(std::fabs(v.blackY - c.blackLevel), threshold.blackLevelTolerance) << "black " << v.blackY;
    } else {
        // The lowest black: nothing lifted it above the native black.
        EXPECT_LT(v.blackY, native[3].Y + threshold.blackLevelTolerance) << "black " << v.blackY;
    }
    if (c.spec.primaries) {
        for (int p = 0; p < 3; ++p)
            EXPECT_LT(v.primaryDE2000[p], 1.0) << "primary " << p;
    }
    // Each tone's loop stops on the first reading below its tolerance, so a fresh reading lands
    // around the tolerance, give or take the sensor's repeatability (about 0.05 at this noise).
    const double repeatability = 0.05;
    for (const auto& g : v.grays) {
        EXPECT_LT(g.second, (g.first <= 64 ? threshold.grayDeltaELow : threshold.grayDeltaEHigh) + repeatability)
            << "tone " << g.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Convergence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
