/*
 * Loads gamma curves of 256 points into simulated displays and compares the display's table, and
 * the curves read back, with what was sent. Display 1 has as many entries as the curves have
 * points, while display 2 has 1024 and needs values in between. SetUp installs these displays
 * before it fills the curves that the tests share.
 */
#include <cmath>

#include "CMMFixture.h"
#include "displays/DisplayService.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"

namespace {

class CMMVideoCardGamma : public CMMFixture {
protected:
    void SetUp() override
    {
        installWorld(256, 1024);
        for (int j = 0; j < 256; ++j) {
            // The three shapes differ, so swapped channels would show: a power curve, a line that
            // ends at 0.8 and a falling line.
            red_[j] = std::pow(j / 255.0, 2.2);
            green_[j] = j / 255.0 * 0.8;
            blue_[j] = 1.0 - j / 255.0;
        }
    }

    double red_[256], green_[256], blue_[256];
};

} // namespace

TEST_F(CMMVideoCardGamma, Capacity1024TakesEachPointAtItsPositionWithStraightLinesBetween)
{
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMSetVideoCardGamma("2", red_, green_, blue_));
    auto table = twqz::displays::DisplayService::current()->gammaTable(2);
    ASSERT_EQ(table[0].size(), 1024u);
    const double* curves[3] = {red_, green_, blue_};
    for (int c = 0; c < 3; ++c) {
        std::size_t p = 0;
        for (int j = 0; j < 256; ++j) {
            // Point j belongs at entry j * 1023 / 255, rounded: j = 1 gives 4.01 and entry 4, j =
            // 128 gives 513.51 and entry 514, j = 255 gives the last entry, 1023.
            std::size_t n = static_cast<std::size_t>(j * 1023.0 / 255 + 0.5);
            EXPECT_FLOAT_EQ(table[c][n], static_cast<float>(curves[c][j])) << c << " " << j;
            // For j = 0 both p and n are 0, so the loop does not run and j - 1 is not used as an
            // index. For j = 1 it checks entries 1 to 3, at a quarter, a half and three quarters
            // of the way.
            for (std::size_t q = p + 1; q < n; ++q) {
                double want = curves[c][j - 1] + (curves[c][j] - curves[c][j - 1]) * double(q - p) / double(n - p);
                EXPECT_NEAR(table[c][q], want, 1e-6) << c << " " << q;
            }
            p = n;
        }
    }
    // What the display shows goes through the loaded table.
    auto shown = twqz::sim::World::current()->display(2)->applyGamma({1.0, 1.0, 0.0});
    // Full red and green give the ends of their curves, 1.0 and 0.8; zero blue gives the start of
    // the falling curve, 1.0.
    EXPECT_NEAR(shown[0], 1.0, 1e-6);
    EXPECT_NEAR(shown[1], 0.8, 1e-6);
    EXPECT_NEAR(shown[2], 1.0, 1e-6);

    double r[256], g[256], b[256];
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetVideoCardGamma("2", r, g, b));
    for (int i = 0; i < 256; ++i) {
        // Points sit at rounded positions, so the round trip is off by at most half an entry's step.
        EXPECT_NEAR(g[i], green_[i], 0.8 * 0.5 / 1023 + 1e-6) << i;
        // The red slope reaches 2.2 at the top, so half an entry is about 2.2 * 0.5 / 1023 =
        // 0.0011, within the 0.002 allowed.
        EXPECT_NEAR(r[i], red_[i], 2e-3) << i;
    }
}

TEST_F(CMMVideoCardGamma, Capacity256LoadsAndReadsOneToOne)
{
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMSetVideoCardGamma("1", red_, green_, blue_));
    auto table = twqz::displays::DisplayService::current()->gammaTable(1);
    ASSERT_EQ(table[0].size(), 256u);
    double r[256], g[256], b[256];
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetVideoCardGamma("1", r, g, b));
    for (int i = 0; i < 256; ++i) {
        EXPECT_FLOAT_EQ(table[0][i], static_cast<float>(red_[i]));
        EXPECT_FLOAT_EQ(static_cast<float>(r[i]), static_cast<float>(red_[i]));
        EXPECT_FLOAT_EQ(static_cast<float>(g[i]), static_cast<float>(green_[i]));
        EXPECT_FLOAT_EQ(static_cast<float>(b[i]), static_cast<float>(blue_[i]));
    }
}

TEST_F(CMMVideoCardGamma, UnknownDisplaysAndMissingCurvesFail)
{
    double r[256], g[256], b[256];
    // "9" is a number without a display and the other two are not numbers; all must give an error
    // code, not an exception.
    for (const char* id : {"9", "", "abc"}) {
        EXPECT_CODE(vora::kErrorGeneral, vora::CMMSetVideoCardGamma(id, red_, green_, blue_)) << id;
        EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetVideoCardGamma(id, r, g, b)) << id;
    }
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMSetVideoCardGamma("1", red_, nullptr, blue_));
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetVideoCardGamma("1", r, g, nullptr));
}
