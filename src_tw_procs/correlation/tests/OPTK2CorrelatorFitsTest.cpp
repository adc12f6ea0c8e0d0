// The correlator's arithmetic on its own: patch places, gamma fit, grey-data floors, verification limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "correlation/OPTK2Correlator.h"

using vora::OPTK2Correlator;

namespace {

const std::vector<int32_t> kLevels = {255, 160, 128, 80, 64, 32, 24, 16, 8};

// Grey readings of a panel whose light above black follows v^gamma of its white.
std::vector<colour> ramp(double gamma, double whiteY, double blackY)
{
    std::vector<colour> greys;
    for (int32_t level : kLevels) {
        colour c{};
        c.Y = blackY + whiteY * std::pow(level / 255.0, gamma);
        greys.push_back(c);
    }
    return greys;
}

colour withY(double Y)
{
    colour c{};
    c.Y = Y;
    return c;
}

} // namespace

TEST(OPTK2CorrelatorFits, PatchRectanglesSitAroundTheSensorAndInTheCentre)
{
    struct Case {
        unsigned W, H;
        int sx, sy;
        OPTK2Correlator::Rect sensor, centre;
    };
    const Case cases[] = {
        // s = 864: the sensor's strip runs to the right edge; the centre square is s wide.
        {3840, 2160, 3780, 60, {2820, 0, 1020, 864}, {1488, 648, 864, 864}},
        // s = 480 exactly; a sensor low on the panel is cut off at the bottom.
        {1920, 1200, 960, 1150, {480, 910, 960, 290}, {720, 360, 480, 480}},
        // s = 409.6: rounded to 410 for the sensor, truncated to 409 in the centre; left edge clamps at 0.
        {2560, 1024, 100, 300, {0, 95, 1280, 410}, {1076, 308, 409, 409}},
        // Portrait: the smaller side is the width.
        {1080, 1920, 540, 960, {270, 744, 540, 432}, {324, 744, 432, 432}},
    };
    for (const Case& c : cases) {
        OPTK2Correlator::Rect sensor, centre;
        OPTK2Correlator::patchRects(c.W, c.H, c.sx, c.sy, &sensor, &centre);
        const OPTK2Correlator::Rect* got[2] = {&sensor, &centre};
        const OPTK2Correlator::Rect* want[2] = {&c.sensor, &c.centre};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i]->x, want[i]->x) << c.W << "x" << c.H << " rect " << i;
            EXPECT_EQ(got[i]->y, want[i]->y) << c.W << "x" << c.H << " rect " << i;
            EXPECT_EQ(got[i]->width, want[i]->width) << c.W << "x" << c.H << " rect " << i;
            EXPECT_EQ(got[i]->height, want[i]->height) << c.W << "x" << c.H << " rect " << i;
        }
    }
}

TEST(OPTK2CorrelatorFits, GammaFitFindsThePanelsGamma)
{
    for (double gamma : {2.2, 1.8, 2.4, 2.6}) {
        // n = (Y - black) / white, so the ramp's light above black is scaled by the white itself.
        const double g = OPTK2Correlator::calcGamma(withY(120.0), withY(0.2), ramp(gamma, 120.0, 0.2), kLevels);
        EXPECT_NEAR(g, gamma, 0.005 + 1e-9) << gamma;
    }
}

TEST(OPTK2CorrelatorFits, GammaFitFallsBackWhenItsSearchLeavesTheRange)
{
    struct Case {
        const char* name;
        std::vector<colour> greys;
    };
    const Case cases[] = {
        // Every grey as bright as white: the error falls without end towards gamma 0.
        {"greys at white", std::vector<colour>(9, withY(100.0))},
        // Every grey at black: it falls without end towards large gammas.
        {"greys at black", std::vector<colour>(9, withY(0.0))},
        {"a far too steep ramp", ramp(7.0, 100.0, 0.0)},
        {"a far too flat ramp", ramp(0.5, 100.0, 0.0)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(OPTK2Correlator::calcGamma(withY(100.0), withY(0.0), c.greys, kLevels), 2.2) << c.name;
}

TEST(OPTK2CorrelatorFits, GreyDataRaisesSteepFallsAndFloorsTheDarkest)
{
    struct Case {
        const char* name;
        std::vector<double> in, out; // one channel over the nine levels
    };
    const Case cases[] = {
        {"a fall to a hundredth is raised to a twentieth",
         {1.0, 0.01, 0.005, 0.004, 0.003, 0.002, 0.001, 0.0008, 0.0006},
         {1.0, 0.05, 0.005, 0.004, 0.003, 0.002, 0.001, 0.0008, 0.0006}},
        {"a gentle ramp is left alone",
         {1.0, 0.37, 0.22, 0.08, 0.05, 0.011, 0.0058, 0.0024, 0.00053},
         {1.0, 0.37, 0.22, 0.08, 0.05, 0.011, 0.0058, 0.0024, 0.00053}},
        {"every raise follows the one before, down to the floor",
         {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
         {1.0, 0.05, 0.0025, 0.0002, 0.00015, 0.00015, 0.00015, 0.00015, 0.00015}},
        {"values at the floor are raised to it",
         {1.0, 0.4, 0.2, 0.1, 0.05, 0.01, 0.002, 0.0001, 0.0001},
         {1.0, 0.4, 0.2, 0.1, 0.05, 0.01, 0.002, 0.00015, 0.00015}},
        {"a dark pair lifts the brighter one above the floor",
         {1.0, 0.4, 0.2, 0.1, 0.05, 0.01, 0.002, 0.00012, 0.00009},
         {1.0, 0.4, 0.2, 0.1, 0.05, 0.01, 0.002, 0.0002, 0.00015}},
    };
    for (const Case& c : cases)
        for (int channel = 0; channel < 3; ++channel) {
            KMTUNE_MEASDATA_CORRECT_GRAY g{};
            for (int i = 0; i < 9; ++i) {
                g.emission[i][channel] = c.in[i];
                g.grey[i][channel] = 7.0; // the reference greys are not touched
            }
            OPTK2Correlator::correctGrayData(g);
            for (int i = 0; i < 9; ++i) {
                EXPECT_NEAR(g.emission[i][channel], c.out[i], 1e-12) << c.name << " level " << i;
                EXPECT_EQ(g.grey[i][channel], 7.0);
            }
        }
}

TEST(OPTK2CorrelatorFits, VerificationLimits)
{
    struct Case {
        double Y, dx, dy;
        bool pass;
    };
    const Case cases[] = {
        {95.0, 0, 0, true},         {94.9, 0, 0, false},       {105.0, 0, 0, true},
        {105.1, 0, 0, false},       {100.0, 0.0049, 0, true},  {100.0, 0.0051, 0, false},
        {100.0, -0.0051, 0, false}, {100.0, 0, -0.0049, true}, {100.0, 0, -0.0051, false},
    };
    colour reference{};
    reference.Y = 100.0;
    reference.x = 0.3127;
    reference.y = 0.3290;
    for (const Case& c : cases) {
        colour builtin = reference;
        builtin.Y = c.Y;
        builtin.x += c.dx;
        builtin.y += c.dy;
        EXPECT_EQ(OPTK2Correlator::agrees(reference, builtin), c.pass) << c.Y << " " << c.dx << " " << c.dy;
    }
}
