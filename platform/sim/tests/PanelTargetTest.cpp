// The mode's white point and gamut move the light the panel shows.
#include "SimFixture.h"

#include "sim/MonitorState.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace twqz::sim;

namespace {

// White-point and gamut values as the monitor-control library lists them.
constexpr int32_t kWhiteNative = 0x10000000;
constexpr int32_t kWhiteDci = 0x1000FFD6;
constexpr int32_t kWhiteD50 = 0x1000FFD8;
constexpr int32_t kGamutNative = 1;
constexpr int32_t kGamutAdobeRgb = 2;
constexpr int32_t kGamutSrgb = 3;
constexpr int32_t kGamutRec2020 = 9;

struct Xy {
    double x, y;
};

// RK122 of the default world.
constexpr Xy kNative[4] = {{0.68, 0.315}, {0.265, 0.69}, {0.15, 0.055}, {0.313, 0.329}};
constexpr Xy kD50{0.3457, 0.3585};
constexpr Xy kSrgb[3] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

class PanelTargetTest : public SimFixture {
protected:
    // Chromaticity of what the built-in monitor's screen shows for a signal, its black taken away.
    Xy shown(const Vec3& signal)
    {
        world_->display(2)->setBackground({0, 0, 0});
        const Vec3 black = world_->displayXYZ(2, 10, 10);
        world_->display(2)->setBackground(signal);
        const Vec3 v = world_->displayXYZ(2, 10, 10);
        const double X = v[0] - black[0], Y = v[1] - black[1], Z = v[2] - black[2];
        return {X / (X + Y + Z), Y / (X + Y + Z)};
    }
    double whiteY()
    {
        world_->display(2)->setBackground({1, 1, 1});
        return world_->displayXYZ(2, 10, 10)[1];
    }
    void setTarget(int32_t white, int32_t gamut)
    {
        auto m = world_->monitor(kBuiltin);
        m->edit([&] {
            m->setNumber("ColorTemperatureIndex", white);
            m->setNumber("GamutIndex", gamut);
        });
    }
};

const Vec3 kSignals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
const char* const kNames[4] = {"red", "green", "blue", "white"};

} // namespace

TEST_F(PanelTargetTest, WhitePointAndGamutMoveTheShownPrimariesAndWhite)
{
    const double nativeY = whiteY();
    struct Case {
        const char* what;
        int32_t white, gamut;
        Xy want[4]; // red, green, blue, white
        double tolerance;
    };
    const Case cases[] = {
        {"values stored by default", 6500, kGamutNative, {kNative[0], kNative[1], kNative[2], kNative[3]}, 1e-9},
        {"native named", kWhiteNative, kGamutNative, {kNative[0], kNative[1], kNative[2], kNative[3]}, 1e-9},
        {"D50 keeps the native primaries", kWhiteD50, kGamutNative, {kNative[0], kNative[1], kNative[2], kD50}, 1e-6},
        {"5000 K on the daylight locus", 5000, kGamutNative, {kNative[0], kNative[1], kNative[2], kD50}, 1e-3},
        {"3000 K on the Planckian locus",
         3000,
         kGamutNative,
         {kNative[0], kNative[1], kNative[2], {0.4369, 0.4041}},
         1e-3},
        {"DCI white", kWhiteDci, kGamutNative, {kNative[0], kNative[1], kNative[2], {0.314, 0.351}}, 1e-6},
        // sRGB blue lies a hair outside this panel's blue: clipped, it stays within 0.002.
        {"sRGB at the native white", 6500, kGamutSrgb, {kSrgb[0], kSrgb[1], kSrgb[2], kNative[3]}, 2e-3},
        {"sRGB at D50", kWhiteD50, kGamutSrgb, {kSrgb[0], kSrgb[1], kSrgb[2], kD50}, 2e-3},
        // Beyond the native gamut the panel shows its own red and green.
        {"Rec. 2020 clipped", 6500, kGamutRec2020, {kNative[0], kNative[1], kNative[2], kNative[3]}, 2e-3},
    };
    for (const Case& c : cases) {
        setTarget(c.white, c.gamut);
        for (int i = 0; i < 4; ++i) {
            const Xy got = shown(kSignals[i]);
            EXPECT_NEAR(got.x, c.want[i].x, c.tolerance) << c.what << ", " << kNames[i] << " x";
            EXPECT_NEAR(got.y, c.want[i].y, c.tolerance) << c.what << ", " << kNames[i] << " y";
        }
        // Adapting costs light, never adds it; full white keeps one channel at full.
        EXPECT_LE(whiteY(), nativeY * (1 + 1e-9)) << c.what;
        EXPECT_GT(whiteY(), nativeY * 0.5) << c.what;
    }
    setTarget(6500, kGamutNative);
    EXPECT_DOUBLE_EQ(whiteY(), nativeY) << "back to the stored defaults";
}

TEST_F(PanelTargetTest, AdobeGreenIsClippedOntoTheNativeEdgeAndColourProcessingOffIgnoresTheTarget)
{
    setTarget(kWhiteD50, kGamutAdobeRgb);
    const Xy green = shown({0, 1, 0});
    // Adobe RGB green (0.21, 0.71) is outside: it lands on the edge from native green to blue.
    const double side = (kNative[2].x - kNative[1].x) * (green.y - kNative[1].y) -
                        (kNative[2].y - kNative[1].y) * (green.x - kNative[1].x);
    EXPECT_NEAR(side, 0, 1e-3) << "on the green-blue edge";
    EXPECT_LT(green.x, kNative[1].x);

    auto m = world_->monitor(kBuiltin);
    m->setNumber("ColorDisable", 1);
    for (int i = 0; i < 4; ++i) {
        const Xy got = shown(kSignals[i]);
        EXPECT_NEAR(got.x, kNative[i].x, 1e-9) << kNames[i];
        EXPECT_NEAR(got.y, kNative[i].y, 1e-9) << kNames[i];
    }
}
