/*
 * Converts RGB colours to XYZ and xy through a profile read from disk, and checks which colour
 * management module is chosen as modules are offered one by one. The fixture writes lcms2's own
 * sRGB profile to a temporary file for each test and keeps its media white, against which the
 * converted white is measured. Output records are filled beforehand, so that untouched fields and
 * refused conversions show.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <fstream>

#include "twqz_test/TempDir.h"
#include "utility/TWTransformRGB2XYZ.h"

namespace {

colour rgb(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

class TransformRGB2XYZTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile_ = dir_.file("sRGB.icc");
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        ASSERT_TRUE(cmsSaveProfileToFile(p, profile_.c_str()));
        // The media white as the profile itself states it.
        const cmsCIEXYZ* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigMediaWhitePointTag));
        ASSERT_NE(wtpt, nullptr);
        white_ = *wtpt;
        cmsCloseProfile(p);
    }

    twqz_test::TempDir dir_;
    std::string profile_;
    cmsCIEXYZ white_{};
};

TEST_F(TransformRGB2XYZTest, WhiteGivesTheMediaWhiteAndBlackGivesZero)
{
    const colour in[3] = {rgb(1, 1, 1), rgb(0, 0, 0), rgb(1, 0, 0)};
    colour out[3] = {};
    for (colour& c : out) {
        c.cyan = 7; // fields the conversion must leave alone
        c.red = 0.5;
        c.L = 9;
    }
    ASSERT_TRUE(TW_TransformConvertRGB2XYZ(profile_.c_str(), in, out, 3));

    // x and y are shares of this sum: a white of 0.9642, 1 and 0.8249 adds up to 2.7891, so its x
    // is about 0.3457.
    const double sum = white_.X + white_.Y + white_.Z;
    EXPECT_NEAR(out[0].x, white_.X / sum, 1e-3);
    EXPECT_NEAR(out[0].y, white_.Y / sum, 1e-3);
    EXPECT_NEAR(out[0].Y, white_.Y, 2e-3);

    EXPECT_NEAR(out[1].X, 0.0, 1e-6);
    EXPECT_NEAR(out[1].Y, 0.0, 1e-6);
    EXPECT_NEAR(out[1].Z, 0.0, 1e-6);
    // Black that is exactly zero makes x and y 0/0, which is NaN; a tiny rounding remainder would
    // give ordinary numbers, so the check is left to the exact case.
    if (out[1].X + out[1].Y + out[1].Z == 0) {
        EXPECT_TRUE(std::isnan(out[1].x));
        EXPECT_TRUE(std::isnan(out[1].y));
    }

    // sRGB red is far from white, with a small share of the luminance.
    EXPECT_GT(out[2].x, 0.6);
    EXPECT_LT(out[2].Y, out[0].Y * 0.3);

    for (const colour& c : out) {
        EXPECT_EQ(c.cyan, 7);
        EXPECT_EQ(c.red, 0.5);
        EXPECT_EQ(c.L, 9);
    }
}

TEST_F(TransformRGB2XYZTest, NotAProfileFailsWithItsMessage)
{
    const std::string text = dir_.file("notes.txt");
    std::ofstream(text) << "not a profile";
    const colour in[1] = {rgb(1, 1, 1)};
    colour out[1] = {};
    out[0].X = 42;
    for (const std::string& path : {text, dir_.file("missing.icc")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(TW_TransformConvertRGB2XYZ(path.c_str(), in, out, 1));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create profile with path.\n");
    }
    EXPECT_EQ(out[0].X, 42);
}

TEST_F(TransformRGB2XYZTest, CountZeroChangesNothing)
{
    colour out[1] = {};
    out[0].X = 42;
    // The same array serves as input and output; with a count of 0 the call succeeds and writes
    // nothing.
    EXPECT_TRUE(TW_TransformConvertRGB2XYZ(profile_.c_str(), out, out, 0));
    EXPECT_EQ(out[0].X, 42);
}

TEST(IterateCMMsTest, FirstModuleUnlessThePreferredOneComes)
{
    const std::uint32_t lcms = 0x6C636D73u, appl = 0x6170706Cu, other = 0x31323334u;
    struct Case {
        std::vector<std::uint32_t> modules;
        std::uint32_t chosen;
    } cases[] = {
        {{lcms}, lcms},
        {{other, lcms}, other},
        {{lcms, appl, other}, appl},
    };
    for (const Case& c : cases) {
        std::uint32_t chosen = 0;
        bool any = false;
        // Both variables carry over from call to call. The first module is taken and in these rows
        // only appl replaces it: lcms, appl, other ends on appl, while other, lcms stays on other.
        for (std::uint32_t m : c.modules)
            EXPECT_TRUE(IterateCMMs(m, &chosen, &any));
        EXPECT_TRUE(any);
        EXPECT_EQ(chosen, c.chosen);
    }
}

} // namespace
