/*
 * Checks how HLG values 1 to 5 map to system gammas and how a table for such a value is appended
 * to an open profile. The fixture builds a gamma 2.2 profile from fixed primaries and keeps its
 * handle open. Tests append to that handle, then either query it directly or save it and reopen
 * the file with LittleCMS, so the result is also judged by an independent reader. Bad values and
 * unusable primaries must raise an IccProfError.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <string>

#include "applytarget/HLGProfileTable.h"
#include "profile/IccProfHelpers.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"

namespace {

colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X, c.Y = Y, c.Z = Z;
    return c;
}

// Owns the profile handle from constructor to destructor; tests may change p_ afterwards, which
// affects only the append and not the profile already built.
class HLGProfile : public ::testing::Test {
protected:
    HLGProfile()
    {
        // The three primaries add up to the white (Y: 21.26 + 71.52 + 7.22 = 100), and the black
        // is a thousandth of it.
        p_.red = xyz(41.24, 21.26, 1.93);
        p_.green = xyz(35.76, 71.52, 11.92);
        p_.blue = xyz(18.05, 7.22, 95.05);
        p_.white = xyz(95.05, 100.0, 108.9);
        p_.black = xyz(0.09505, 0.1, 0.1089);
        for (IccProfTRC& c : curves_)
            c.gamma = 2.2;
        handle_ = IccProf_CreateTWProfile(p_.red, p_.green, p_.blue, p_.white, p_.black, curves_[0], curves_[1],
                                          curves_[2], "HLG", IccProfCreateOptionType{});
        EXPECT_NE(handle_, 0);
    }
    ~HLGProfile() override { IccProfClose(handle_); }

    // The saved profile, opened by LittleCMS; the caller closes it.
    cmsHPROFILE saved()
    {
        const std::string path = dir_.file("p.icc");
        EXPECT_EQ(IccProfSave(handle_, path.c_str()), IccProfErrNone);
        return cmsOpenProfileFromFile(path.c_str(), "r");
    }

    PrimaryColours p_{};
    IccProfTRC curves_[3];
    int32_t handle_ = 0;
    twqz_test::TempDir dir_;
};

} // namespace

TEST(HLGSystemGamma, ValuesOneToFiveOnlyHaveAGamma)
{
    const double want[] = {1.1, 1.2, 1.3, 1.4, 1.5};
    for (uint32_t v = 1; v <= 5; ++v)
        EXPECT_EQ(HLGProfileTable::systemGamma(v), want[v - 1]) << v;
    // 0 and 6 are the neighbours of the valid range; 0 has no gamma either, so callers must not
    // ask for one when no table is wanted.
    for (uint32_t v : {0u, 6u, 7u, 255u, 0xFFFFFFFFu}) {
        try {
            HLGProfileTable::systemGamma(v);
            ADD_FAILURE() << v;
        } catch (IccProfError e) {
            EXPECT_EQ(e, IccProfErrBadArgument) << v;
        }
    }
}

TEST_F(HLGProfile, ValueThreeAddsATableAtGammaOnePointThree)
{
    HLGProfileTable::append(handle_, p_, 3, false, nullptr);
    cmsHPROFILE icc = saved();
    ASSERT_NE(icc, nullptr);
    EXPECT_TRUE(cmsIsTag(icc, cmsSigAToB0Tag));
    EXPECT_TRUE(cmsIsTag(icc, cmsSigBToA0Tag));
    cmsHPROFILE pcs = cmsCreateXYZProfile();
    // The perceptual intent reads the AToB0 table, and NOOPTIMIZE keeps LittleCMS from replacing
    // it with a resampled shortcut.
    cmsHTRANSFORM t = cmsCreateTransform(icc, TYPE_RGB_DBL, pcs, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);
    // Grid node 16 is signal 128/255, table step 514: scene light E, display light E^1.3 of the white.
    const double signal = 514 / 1023.0;
    // The signal, 0.5024, is just above 0.5, so the exponential branch applies and E is about
    // 0.0842.
    const double E = (std::exp((signal - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
    const double in[3] = {0.5, 0.5, 0.5};
    cmsCIEXYZ got;
    cmsDoTransform(t, in, &got, 1);
    // E^1.3 is about 0.0400 and E^1.2 about 0.0513, so the two gammas lie far enough apart for
    // these tolerances.
    EXPECT_NEAR(got.Y, std::pow(E, 1.3), 2e-3);
    EXPECT_GT(std::fabs(got.Y - std::pow(E, 1.2)), 4e-3); // not the default gamma
    cmsDeleteTransform(t);
    cmsCloseProfile(pcs);
    cmsCloseProfile(icc);
}

TEST_F(HLGProfile, ABadValueLeavesTheProfileWithoutATable)
{
    for (uint32_t v : {6u, 7u}) {
        try {
            HLGProfileTable::append(handle_, p_, v, false, curves_);
            ADD_FAILURE() << v;
        } catch (IccProfError e) {
            EXPECT_EQ(e, IccProfErrBadArgument);
        }
    }
    // Saving after the refusals shows that the handle is still usable and gained no table.
    cmsHPROFILE icc = saved();
    ASSERT_NE(icc, nullptr);
    EXPECT_FALSE(cmsIsTag(icc, cmsSigAToB0Tag));
    cmsCloseProfile(icc);
}

TEST_F(HLGProfile, ToneCurvesAreWrittenAgainOnlyWhenAsked)
{
    // Both rounds use the same handle, so the second one appends to a profile that already has a
    // table.
    for (bool rewrite : {false, true}) {
        HLGProfileTable::append(handle_, p_, 2, false, rewrite ? curves_ : nullptr);
        IccProfTRC red;
        ASSERT_EQ(IccProf_GetTRC(handle_, ColourNameRed, &red), 0);
        if (rewrite) {
            EXPECT_EQ(red.kind, IccProfTRCGamma);
            // An ICC curve with a single gamma entry holds it in steps of 1/256, so 2.2 may come
            // back as 2.1992.
            EXPECT_NEAR(red.gamma, 2.2, 1e-3);
        } else {
            // As the emulation library left it: the grid's own red ramp.
            EXPECT_EQ(red.kind, IccProfTRCTable);
        }
    }
}

TEST_F(HLGProfile, PrimariesWithoutAMatrixRaiseUnusableInput)
{
    // Two equal columns make the primaries' matrix singular, so it has no inverse.
    p_.green = p_.red;
    try {
        HLGProfileTable::append(handle_, p_, 2, false, nullptr);
        ADD_FAILURE();
    } catch (IccProfError e) {
        EXPECT_EQ(static_cast<int>(e), 5);
    }
}
