// The feedback steps driven against a linear panel model: they converge only
// when their arithmetic is right.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/AGainCalibration.h"
#include "calibration/AGamutCalibration.h"
#include "calibration/ALUTCalibration.h"
#include "calibration/tests/TestColours.h"

namespace {

using namespace calc_test;

// Panel output for drives (r, g, b) of its native primaries plus its black.
colour panel(double r, double g, double b, const colour& k = colour{})
{
    return xyz(k.X + r * red().X + g * green().X + b * blue().X, k.Y + r * red().Y + g * green().Y + b * blue().Y,
               k.Z + r * red().Z + g * green().Z + b * blue().Z);
}

TEST(CalibrationConvergence, WhiteGains)
{
    const colour target = panel(1.0, 0.85, 0.7);
    double g[3] = {1.0, 1.0, 1.0};
    signed char direction = 0;
    bool done = false;
    int rounds = 0;
    for (; rounds < 100 && !done; ++rounds)
        done = GainCalibration(target, panel(g[0], g[1], g[2]), red(), green(), blue(), white(), 0.2, &g[0], &g[1],
                               &g[2], &direction);
    EXPECT_TRUE(done) << rounds;
    EXPECT_NEAR(g[1], 0.85, 0.01);
    EXPECT_NEAR(g[2], 0.7, 0.01);
}

TEST(CalibrationConvergence, GamutColumnReachesTheTargetChromaticity)
{
    // Matrix from input RGB to native drive; the red input should show a red
    // slightly inside the native one (a little green and blue mixed in).
    const colour wanted = panel(0.9, 0.07, 0.03);
    const colour targetXy = RecalcTargetxy(wanted, red(), green(), blue());
    EXPECT_NEAR(targetXy.x, wanted.x, 1e-12); // inside the native triangle

    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    matrixtmp<double> m(id, 3, 3);
    bool done = false;
    for (int round = 0; round < 50 && !done; ++round) {
        double e[9];
        ASSERT_TRUE(m.copyToArray(e, 9));
        const colour measured = panel(e[0], e[3], e[6]); // column 0 drives the red input
        const colour target = xyY(targetXy.x, targetXy.y, measured.Y);
        done = GamutCalibration(target, measured, red(), green(), blue(), white(), 0.3, 0, &m);
        ASSERT_TRUE(m.copyToArray(e, 9));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(e[i * 3] + e[i * 3 + 1] + e[i * 3 + 2], 1.0, 1e-9);
    }
    EXPECT_TRUE(done);
}

TEST(CalibrationConvergence, BlackBalanceReachesTheTargetBlack)
{
    const colour nativeBlack = xyz(0.25, 0.2, 0.15); // reddish
    const colour target = RecalcTargetBlackXYZ(0.3127, 0.3290, 0.25, red(), green(), blue(), nativeBlack);
    EXPECT_GE(target.Y, 0.25);
    double o[3] = {0.0, 0.0, 0.0};
    bool done = false;
    for (int round = 0; round < 30 && !done; ++round)
        done = BlackBalanceCalibration(target, panel(o[0], o[1], o[2], nativeBlack), red(), green(), blue(), white(),
                                       0.1, false, 255, &o[0], &o[1], &o[2]);
    EXPECT_TRUE(done);
    const colour reached = panel(o[0], o[1], o[2], nativeBlack);
    EXPECT_NEAR(reached.x, 0.3127, 0.005);
    EXPECT_NEAR(reached.y, 0.3290, 0.005);
}

TEST(CalibrationConvergence, BlackLevelReachesTheTargetLuminance)
{
    // Offsets lift all three channels of a panel whose white is 100 cd/m2.
    const colour nativeBlack = xyz(0.19, 0.2, 0.22);
    double value = 0.0;
    bool done = false;
    for (int round = 0; round < 50 && !done; ++round)
        done = BlackLevelCalibration(0.8, panel(value, value, value, nativeBlack).Y, white().Y, 0.02,
                                     BlackLevelStepsForTableSize(256), &value);
    EXPECT_TRUE(done);
    EXPECT_NEAR(panel(value, value, value, nativeBlack).Y, 0.8, 0.2);
}

TEST(CalibrationConvergence, GrayBalanceSettlesOneTone)
{
    // Panel response: drive^2.2 per channel, blue a little weak.
    auto measure = [](const std::vector<double>& r, const std::vector<double>& g, const std::vector<double>& b,
                      unsigned i) {
        return panel(std::pow(r[i], 2.2), std::pow(g[i], 2.2), 0.9 * std::pow(b[i], 2.2));
    };
    std::vector<double> tone(256), r(256), g(256), b(256);
    for (int i = 0; i < 256; ++i) {
        tone[i] = std::pow(i / 255.0, 2.2);
        r[i] = g[i] = b[i] = i / 255.0;
    }
    const std::vector<unsigned> anchors{0, 128, 255};
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const colour black{};
    bool done = false;
    for (int round = 0; round < 30 && !done; ++round)
        done = GrayBalanceCalibration(128, measure(r, g, b, 128), anchors, red(), green(), blue(), white(), black, tone,
                                      0.3, 0.3, matrixtmp<double>(id, 3, 3), &r, &g, &b);
    EXPECT_TRUE(done);
    EXPECT_GT(b[128], r[128]); // blue driven harder to make up for the weak channel
    // The neighbours follow the settled anchor.
    EXPECT_GT(b[100], r[100]);
}

} // namespace
