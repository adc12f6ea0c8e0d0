// Numeric predicates and the model rules.
#include <gtest/gtest.h>

#include <vector>

#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"

namespace {

// Entry i is slope * i / 255, so entry 0 is 0 and entry 255 is the slope itself.
std::vector<double> ramp(double slope)
{
    std::vector<double> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = slope * i / 255.0;
    return t;
}

} // namespace

TEST(MonitorPredicates, DoublesEqualWithinEpsilon)
{
    EXPECT_TRUE(doubles_equal(1.0, 1.0 + 1e-10, 1e-9));
    // The bound is inclusive: 2.5 - 2.0 is exactly 0.5 in binary and still passes.
    EXPECT_TRUE(doubles_equal(2.0, 2.5, 0.5));
    EXPECT_FALSE(doubles_equal(1.0, 1.1, 0.01));
}

TEST(MonitorPredicates, LinearityIsSampledAtEightPointsAndNeverAtTheLastEntry)
{
    std::vector<double> t = ramp(1.0);
    EXPECT_TRUE(IsLiner1(t, 1.0, 1e-9));
    EXPECT_FALSE(IsLiner1(t, 0.5, 0.1));
    EXPECT_TRUE(IsLiner2(t));

    // The last entry is never sampled, nor entries between the samples.
    t[255] = 0.0;
    // Entry 40 lies between samples 32 and 64, so even 0.9 where the ramp has about 0.157 goes
    // unnoticed.
    t[40] = 0.9;
    EXPECT_TRUE(IsLiner1(t, 1.0, 1e-9));
    EXPECT_TRUE(IsLiner2(t));

    // A bend at sample 128 shows in both.
    std::vector<double> bent = ramp(1.0);
    // From entry 129 on the rise is halved: the slope is 1 up to sample 128 and 0.5 after it.
    for (int i = 129; i < 256; ++i)
        bent[i] = bent[128] + (bent[i] - bent[128]) * 0.5;
    EXPECT_FALSE(IsLiner1(bent, 1.0, 0.1));
    EXPECT_FALSE(IsLiner2(bent));

    // Each segment is compared with the one before it: a gently drifting slope passes.
    std::vector<double> drift(256);
    // These are 255 * k / 8 rounded to the nearest entry: 159.375 gives 159, so the step from 128
    // is 31 entries where the others are 32. They must match the entries the predicates sample.
    const int samples[] = {0, 32, 64, 96, 128, 159, 191, 223};
    double value = 0, slope = 1.0;
    for (int k = 1; k < 8; ++k) {
        for (int i = samples[k - 1] + 1; i <= samples[k]; ++i) {
            value += slope / 255.0;
            drift[i] = value;
        }
        // The seven segments run from 1.0 to 1.00054. Neighbours differ by 0.00009, which IsLiner2
        // accepts, while the fifth segment, 1.00036, is already more than 0.0003 from the slope
        // given to IsLiner1.
        slope += 0.00009;
    }
    for (int i = 224; i < 256; ++i)
        drift[i] = drift[223];
    EXPECT_TRUE(IsLiner2(drift));
    EXPECT_FALSE(IsLiner1(drift, 1.0, 0.0003));

    // A table of 100 entries is refused for its size: its zeros would otherwise fit slope 0 with a
    // tolerance of 1.
    EXPECT_FALSE(IsLiner1(std::vector<double>(100, 0.0), 0.0, 1.0));
    EXPECT_FALSE(IsLiner2(std::vector<double>(100, 0.0)));
}

TEST(MonitorPredicates, IdentityWithinOneNanoth)
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(IsIdentity(m));
    // Errors of 5e-10 pass on and off the diagonal; 2e-9 on the diagonal and 1e-8 off it do not.
    m[4] = 1 + 5e-10;
    m[1] = -5e-10;
    EXPECT_TRUE(IsIdentity(m));
    m[8] = 1 + 2e-9;
    EXPECT_FALSE(IsIdentity(m));
    double off[9] = {1, 0, 0, 0, 1, 1e-8, 0, 0, 1};
    EXPECT_FALSE(IsIdentity(off));
}

TEST(MonitorModelRules, ProductsDecideAndTheSerialDoesNot)
{
    for (const char* stable :
         {"RK101", "RK103", "RK104", "RK102", "RK108", "RK117", "RK105", "RK109", "RK107", "RK110", "RK106", "RK118"}) {
        EXPECT_FALSE(TWMonitorIsUnstablePanel("x", stable)) << stable;
        EXPECT_FALSE(TWMonitorIsUnstablePanel("", stable)) << stable;
    }
    // A product outside the stable list counts as unstable, and so does an empty one. The match is
    // case-sensitive, so "rk101" is unstable too.
    EXPECT_TRUE(TWMonitorIsUnstablePanel("12345678", "RK112"));
    EXPECT_TRUE(TWMonitorIsUnstablePanel("12345678", ""));
    EXPECT_TRUE(TWMonitorIsUnstablePanel("", "rk101"));

    for (const char* p : {"RK112", "RK115", "RK121", "RK123"})
        EXPECT_TRUE(TWMonitorNeedsFlatfieldTCOffAtLaunch("any", p)) << p;
    EXPECT_FALSE(TWMonitorNeedsFlatfieldTCOffAtLaunch("any", "RK122"));

    EXPECT_TRUE(TWMonitorSupportedStandardModeCalibrationWithSelfCorrection("", "RK124"));
    EXPECT_TRUE(TWMonitorSupportedStandardModeCalibrationWithSelfCorrection("", "RK122"));
    EXPECT_FALSE(TWMonitorSupportedStandardModeCalibrationWithSelfCorrection("", "RK119"));
}

class MonitorModelRulesOnMonitors : public MonitorWorld {};

TEST_F(MonitorModelRulesOnMonitors, FlatfieldUpdateNeedsTheStatusAndNoOffAtLaunch)
{
    EXPECT_TRUE(TWMonitorNeedsFlatfieldTCUpdate(kFullS, kFullP));
    // RK112 supports the status but switches it off at launch instead.
    EXPECT_FALSE(TWMonitorNeedsFlatfieldTCUpdate(kFlatS, kFlatP));
    // This model has no FlatfieldTCStatus feature in the test world.
    EXPECT_FALSE(TWMonitorNeedsFlatfieldTCUpdate(kColourS, kColourP));
}
