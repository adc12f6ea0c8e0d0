/*
 * Checks the value types that describe a calibration target: their defaults, how curves and gamuts
 * are compared, and what constructors and setters keep of their input. It also covers the default
 * brightness per product and the colour constructors. Most comparisons are tables of cases run
 * through one loop, with two small helpers building the curves. The tests share no state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MCColour.h"
#include "MCStandardModeCalibrator.h"
#include "MCTarget.h"

namespace {

TEST(Target, DefaultsOfANewTarget)
{
    const MCTarget t;
    EXPECT_TRUE(t.isPolicy(1));
    EXPECT_TRUE(t.brightness.is(2));
    EXPECT_EQ(t.brightness.value, 100.0);
    EXPECT_TRUE(t.blackLevel.is(0));
    EXPECT_EQ(t.blackLevel.level, 0.0);
    EXPECT_EQ(t.blackLevel.black.Y, 0.0);
    EXPECT_EQ(t.blackLevel.black.x, 0.0);
    EXPECT_EQ(t.whitePoint.white.Y, 0.0);
    // The D65 chromaticity, while Y stays at 0, so the default fixes the colour of white but no
    // luminance.
    EXPECT_EQ(t.whitePoint.white.x, 0.3127);
    EXPECT_EQ(t.whitePoint.white.y, 0.329);
    for (const MCTarget::Gamma* g : {&t.gamma.red, &t.gamma.green, &t.gamma.blue}) {
        EXPECT_TRUE(g->is(0));
        EXPECT_EQ(g->gamma, 2.2);
        EXPECT_TRUE(g->table.empty());
    }
    EXPECT_TRUE(t.gamut.isNative());
    EXPECT_FALSE(t.gamut.clipping);
    // These are optional, so a value that was not set can be told from a set zero.
    EXPECT_FALSE(t.hlgSystemGamma.value.has_value());
    EXPECT_FALSE(t.hlgSystemGamma.clipping.has_value());
    EXPECT_FALSE(t.hlgSystemGamma.applied);
    const MCTarget::AdvancedSettings& a = t.advancedSettings;
    EXPECT_FALSE(a.hue || a.saturation || a.blackLevel || a.sixColorHue || a.sixColorSaturation || a.sixColorLightness);
}

TEST(Target, ModelDefaultBrightnessOfAStandardModeCalibrator)
{
    // Product names match by exact case: RK119 gives 900, while rk119 falls to the same 127.5 as a
    // null name. The calibrator's own target must start with what the static function returns.
    const struct {
        const char* product;
        MCBrightnessType type;
        double value;
    } cases[] = {{"RK109", 0, 0.0},   {"RK107", 2, 106.25}, {"RK119", 2, 900.0},
                 {"RK120", 2, 127.5}, {"rk119", 2, 127.5},  {nullptr, 2, 127.5}};
    for (const auto& c : cases) {
        const MCBrightness b = MCStandardModeCalibrator::DefaultBrightness("S1", c.product);
        EXPECT_EQ(b.type, c.type) << (c.product ? c.product : "null");
        EXPECT_EQ(b.value, c.value) << (c.product ? c.product : "null");
        MCStandardModeCalibrator calibrator("S1", c.product, nullptr, 0);
        EXPECT_TRUE(calibrator.target().brightness.is(c.type));
        EXPECT_EQ(calibrator.target().brightness.value, c.value);
    }
}

// v is destroyed on return, so this works only because Gamma copies the values.
MCTarget::Gamma table(std::vector<double> v) { return MCTarget::Gamma(1, 2.2, v.data(), v.size()); }

MCTarget::Gamma value(double g) { return MCTarget::Gamma(0, g, nullptr, 0); }

TEST(Target, IsSameAllComparesTheThreeCurves)
{
    const std::vector<double> t = {0.0, 0.25, 0.5, 1.0};
    std::vector<double> bumped = t;
    // On the 16-bit scale 0.5 is 32767.5, and one step more is 32768.5, which lands on another
    // integer.
    bumped[2] += 1.0 / 65535.0;
    std::vector<double> tiny = t;
    // This gives 32767.7, which lands on the same integer as 32767.5.
    tiny[2] += 0.2 / 65535.0; // the same 16-bit value
    // Gammas of 2.2 and 2.209 count as the same, 2.2 and 2.21 do not. Empty tables are not the
    // same even when all three are empty, and L* curves are the same whatever gamma value they
    // carry.
    const struct {
        const char* name;
        MCTarget::Gamma r, g, b;
        bool same;
    } cases[] = {
        {"gammas within 0.01", value(2.2), value(2.205), value(2.195), true},
        {"green off by 0.01", value(2.2), value(2.21), value(2.2), false},
        {"green off by 0.009", value(2.2), value(2.209), value(2.2), true},
        {"blue off by 0.01", value(2.2), value(2.2), value(2.19), false},
        {"identical tables", table(t), table(t), table(t), true},
        {"blue larger by one 16-bit step", table(t), table(t), table(bumped), false},
        {"below one 16-bit step", table(t), table(tiny), table(t), true},
        {"empty red table", table({}), table({}), table({}), false},
        {"green of another length", table(t), table({0.0, 1.0}), table(t), false},
        {"one gamma value, two tables", value(2.2), table(t), table(t), false},
        {"three L* curves", MCTarget::Gamma(2, 1.0, nullptr, 0), MCTarget::Gamma(2, 3.0, nullptr, 0),
         MCTarget::Gamma(2, 2.2, nullptr, 0), true},
    };
    for (const auto& c : cases) {
        MCTarget::RGBGamma rgb;
        rgb.red = c.r;
        rgb.green = c.g;
        rgb.blue = c.b;
        EXPECT_EQ(rgb.isSameAll("S", "P"), c.same) << c.name;
    }
}

TEST(Target, IsNativeWhenAPrimaryIsLeftAtZero)
{
    MCGamut g{};
    g.red = colour_with_Yxy(0, 0.64, 0.33);
    g.green = colour_with_Yxy(0, 0.30, 0.60);
    g.blue = colour_with_Yxy(0, 0.15, 0.10);
    EXPECT_FALSE(MCTarget::Gamut(g, 0).isNative());

    // One coordinate at zero is enough to make the gamut native. Zero is judged with a tolerance:
    // -1e-16 counts as zero and 2.3e-16 does not, with the double epsilon of about 2.22e-16 lying
    // between them.
    const struct {
        double* field;
        double v;
        bool native;
    } cases[] = {{&g.red.x, 1e-17, true},
                 {&g.green.y, 0.0, true},
                 {&g.blue.x, -1e-16, true},
                 {&g.blue.y, 2.3e-16, false},
                 {&g.red.x, 0.1, false}};
    for (const auto& c : cases) {
        // The field points into the shared g, so it is put back after the check; a zero left
        // behind would make the later cases native too.
        const double saved = *c.field;
        *c.field = c.v;
        EXPECT_EQ(MCTarget::Gamut(g, 0).isNative(), c.native) << c.v;
        *c.field = saved;
    }
}

TEST(Target, SettersCopyAndKeepTheirRules)
{
    // A null pointer gives an empty table even with a count of 10, so the count alone causes no
    // read.
    EXPECT_TRUE(MCTarget::Gamma(1, 2.2, nullptr, 10).table.empty());
    const double values[3] = {0.0, 0.5, 1.0};
    EXPECT_TRUE(MCTarget::Gamma(1, 2.2, values, 0).table.empty());
    EXPECT_EQ(MCTarget::Gamma(1, 2.2, values, 3).table, (std::vector<double>{0.0, 0.5, 1.0}));

    // Any nonzero flag, a negative one included, switches clipping on.
    EXPECT_TRUE(MCTarget::Gamut(MCGamut{}, 5).clipping);
    EXPECT_TRUE(MCTarget::Gamut(MCGamut{}, -1).clipping);
    EXPECT_FALSE(MCTarget::Gamut(MCGamut{}, 0).clipping);

    MCTarget::HLGSystemGamma hlg;
    const MCHLGSystemGamma v{3};
    const MCHLGSystemGammaClipping c{1};
    hlg.setValue(&v);
    hlg.setClipping(&c);
    EXPECT_EQ(hlg.value, 3);
    EXPECT_EQ(hlg.clipping, 1);
    // A null pointer clears a value set before instead of leaving it.
    hlg.setValue(nullptr);
    hlg.setClipping(nullptr);
    EXPECT_FALSE(hlg.value || hlg.clipping);

    MCTarget::AdvancedSettings a;
    a.setHue(-4);
    a.set6ColorLightness(MC6ColorValue{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(a.hue, -4);
    // Yellow is the last of the six values in the initializer.
    EXPECT_EQ(a.sixColorLightness->yellow, 6);
    EXPECT_FALSE(a.saturation.has_value());

    MCBlackLevel black{2, 0.3, colour_with_Yxy(0.3, 0.31, 0.33)};
    const MCTarget::BlackLevel bl(black);
    EXPECT_TRUE(bl.is(2));
    EXPECT_EQ(bl.level, 0.3);
    EXPECT_EQ(bl.black.x, 0.31);
}

TEST(ColourConstructors, WriteThreeFieldsAndKeepTheRest)
{
    colour c{};
    c.L = 7.0;
    c = colour_with_XYZ(1, 2, 3, c);
    // Y is one field shared by XYZ and Yxy, so this replaces the 2 by 5 while X and Z stay at 1
    // and 3; nothing is converted between the forms.
    c = colour_with_Yxy(5, 0.3, 0.4, c);
    c = colour_with_RGB(0.1, 0.2, 0.3, c);
    EXPECT_EQ(c.X, 1.0);
    EXPECT_EQ(c.Y, 5.0); // the Y of XYZ
    EXPECT_EQ(c.Z, 3.0);
    EXPECT_EQ(c.x, 0.3);
    EXPECT_EQ(c.red, 0.1);
    EXPECT_EQ(c.L, 7.0);
    // Writes L, a and b; the b of Lab is separate from blue, which keeps its 0.3.
    c = colour_with_Lab(50, -1, 2, c);
    EXPECT_EQ(c.a, -1.0);
    EXPECT_EQ(c.blue, 0.3);
}

} // namespace
