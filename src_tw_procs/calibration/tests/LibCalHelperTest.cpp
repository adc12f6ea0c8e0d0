/*
 * Tests the C interface that finds the lowest calibration tone whose luminance reaches a threshold
 * set by a gray parameter. That parameter is state shared by the whole library, so the fixture
 * saves it before a test and puts it back afterwards. The tests feed synthetic tone curves and
 * check the tone, the fallback and the refusal of bad arguments.
 */
#include "libCalHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "calibration/tests/TestColours.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using calc_test::xyz;

class LibCalHelper : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LIBCALHELPER_GetSubdueGrayColorParam(&saved_), 0); }
    void TearDown() override { LIBCALHELPER_SetSubdueGrayColorParam(saved_); }

    // Sets the parameter before the call, since the search depends on it, and expects success even
    // when no tone qualifies.
    static int tone(double param, int lutKind, const std::vector<double>& trc)
    {
        LIBCALHELPER_SetSubdueGrayColorParam(param);
        int t = -1;
        EXPECT_EQ(LIBCALHELPER_GetSubdueGrayColorLowestCalTone(xyz(96.42, 100, 82.49), xyz(0.1928, 0.2, 0.165), lutKind,
                                                               trc.data(), &t),
                  0);
        return t;
    }

    // Needs n of at least 2, because the last index is the divisor.
    static std::vector<double> linear(int n)
    {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = i / double(n - 1);
        return v;
    }

    double saved_ = 0;
};

TEST_F(LibCalHelper, VersionAndParameter)
{
    EXPECT_EQ(LIBCALHELPER_LibCalHelperVersion(), 0x1000000);
    // Read in SetUp, so this is the library's default as long as earlier tests restored it.
    EXPECT_DOUBLE_EQ(saved_, 0.03);
    EXPECT_EQ(LIBCALHELPER_SetSubdueGrayColorParam(0.25), 0);
    double p = 0;
    EXPECT_EQ(LIBCALHELPER_GetSubdueGrayColorParam(&p), 0);
    EXPECT_EQ(p, 0.25);
    EXPECT_CODE(vora::kErrorInvalidArgument, LIBCALHELPER_GetSubdueGrayColorParam(nullptr));
}

// With 1024 entries the threshold lies at (1.144 - 0.2) / 99.8 * 1023 = 9.68, hence tone 10.
TEST_F(LibCalHelper, LowestToneReachesTheThreshold)
{
    // White 100, black 0.2 (L* 1.81). p = 0.03: f = 0.2253, threshold Y 1.144,
    // reached at 2.41 / 255 of a linear curve, so tone 3.
    EXPECT_EQ(tone(0.03, 0, linear(256)), 3);
    // p = 0.5: f = 0.158 is below 6/29, threshold Y 0.2554, tone 1.
    EXPECT_EQ(tone(0.5, 0, linear(256)), 1);
    // lutKind 1 reads 1024 entries.
    EXPECT_EQ(tone(0.03, 1, linear(1024)), 10);
}

TEST_F(LibCalHelper, NoToneReachesTheThresholdGives12)
{
    // A curve that stays black ends in the fallback tone, not in an error code.
    EXPECT_EQ(tone(0.03, 0, std::vector<double>(256, 0.0)), 12);
    // Only the 1024th entry is bright; 256 entries never see it.
    std::vector<double> late(1024, 0.0);
    late[1023] = 1.0;
    EXPECT_EQ(tone(0.03, 0, late), 12);
    // The last entry is part of the search.
    EXPECT_EQ(tone(0.03, 1, late), 1023);
}

TEST_F(LibCalHelper, BadArgumentsAreRefused)
{
    const std::vector<double> trc = linear(256);
    int t = -1;
    EXPECT_CODE(vora::kErrorInvalidArgument,
                LIBCALHELPER_GetSubdueGrayColorLowestCalTone(xyz(96, 100, 82), xyz(0, 0.2, 0), 0, nullptr, &t));
    // A refused call leaves the output untouched.
    EXPECT_EQ(t, -1);
    EXPECT_CODE(vora::kErrorInvalidArgument,
                LIBCALHELPER_GetSubdueGrayColorLowestCalTone(xyz(96, 100, 82), xyz(0, 0.2, 0), 0, trc.data(), nullptr));
    // A white without luminance is a bad argument, not an exception across the C boundary.
    EXPECT_CODE(vora::kErrorInvalidArgument,
                LIBCALHELPER_GetSubdueGrayColorLowestCalTone(colour{}, xyz(0, 0.2, 0), 0, trc.data(), &t));
    EXPECT_EQ(t, -1);
}

} // namespace
