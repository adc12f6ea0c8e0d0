// Display profiles from profile records, read back with LittleCMS.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "IccCheck.h"
#include "ProfileFiles.h"
#include "huecalc/huecalc.h"
#include "profilekit/ProfileKit.h"
#include "twcommon/IccProfHLG3DLUT.h"
#include "twcommon/ProfileCreation.h"
#include "twcommon/ProfileTags.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

using twcommon_test::completeData;
using twcommon_test::mlucLanguages;
using twcommon_test::OpenedProfile;
using twcommon_test::policy;

// The value is the four ASCII bytes of the signature, first letter highest: 0x64 0x73 0x63 0x6D
// spell "dscm". The tests read this tag only through mlucLanguages, which works on raw bytes.
const cmsTagSignature kDscm = static_cast<cmsTagSignature>(0x6473636D);
const cmsTagSignature kVcgt = static_cast<cmsTagSignature>(0x76636774);

// Goes by content, so an empty file counts as absent too.
bool exists(const std::string& path) { return !icctest::fileBytes(path).empty(); }

std::vector<uint8_t> rawTag(cmsHPROFILE h, cmsTagSignature tag)
{
    // With a null buffer LittleCMS returns the stored size and copies nothing. A tag the profile
    // lacks has size 0 and comes back as an empty vector, so callers check the size before they
    // index.
    const cmsUInt32Number size = cmsReadRawTag(h, tag, nullptr, 0);
    std::vector<uint8_t> b(size);
    if (size)
        cmsReadRawTag(h, tag, b.data(), size);
    return b;
}

// The entry count of a stored 'curv', -1 for another type.
long curvCount(cmsHPROFILE h, cmsTagSignature tag)
{
    const std::vector<uint8_t> b = rawTag(h, tag);
    // The count sits in bytes 8 to 11, after the type signature and four reserved bytes, so
    // anything shorter than 12 bytes has no count to read.
    if (b.size() < 12 || icctest::be32(b, 0) != icctest::sig("curv"))
        return -1;
    return static_cast<long>(icctest::be32(b, 8));
}

// Decodes an s15Fixed16 number. The cast to a signed type has to come before the division:
// 0xFFFF8000 is -32768 and gives -0.5, while unsigned it would give almost 65536.
double s15(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(icctest::be32(b, at)) / 65536.0; }

int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, and the year is that of the local time zone, not of UTC.
    return local.tm_year + 1900;
}

// Each test gets its own fixture object, and with it its own folder and output path, so a file
// written by one test can't satisfy another.
class ProfileCreation : public ::testing::Test {
protected:
    // Sends both records through their XML form, as CreateICCProfile takes text and not objects.
    // The tests expect 0 for a written profile and 5 for unusable input; an hlg of 0 or below asks
    // for no grid tags.
    int create(const tw::ProfileData& data, const tw::ProfilePolicy& p, double hlg = 0.0, bool tenBit = false)
    {
        // The XML strings are temporaries that live until the end of this full expression, so the
        // pointers from c_str() hold for the call but must not be kept in variables of their own.
        return tw::profile::CreateICCProfile(data.toXMLString(true, true).c_str(), p.toXMLString(true, true).c_str(),
                                             path.c_str(), hlg, tenBit);
    }

    // Must stay declared before path: members are initialised in declaration order, and path's
    // initialiser calls dir.file().
    twqz_test::TempDir dir;
    std::string path = dir.file("out.icc");
};

TEST_F(ProfileCreation, Version42WritesTheHeaderAndEveryTag)
{
    ASSERT_EQ(create(completeData(), policy("4.2")), 0);
    const std::vector<uint8_t> b = icctest::fileBytes(path);
    // The ICC header takes 128 bytes. The fixed offsets below are read without further checks, so
    // a shorter file has to stop the test here.
    ASSERT_GE(b.size(), 128u);
    EXPECT_EQ(icctest::be32(b, 4), icctest::sig("appl"));
    // The major version is the first byte and the minor version the upper half of the second, so
    // 4.2 is stored as 04 20 00 00.
    EXPECT_EQ(icctest::be32(b, 8), 0x04200000u);
    EXPECT_EQ(icctest::be32(b, 12), icctest::sig("mntr"));
    EXPECT_EQ(icctest::be32(b, 16), icctest::sig("RGB "));
    EXPECT_EQ(icctest::be32(b, 20), icctest::sig("XYZ "));
    EXPECT_EQ(icctest::be32(b, 36), icctest::sig("acsp"));
    EXPECT_EQ(icctest::be32(b, 40), icctest::sig("APPL"));
    EXPECT_EQ(icctest::be32(b, 44), 0u); // flags
    EXPECT_EQ(icctest::be32(b, 48), icctest::sig("Vora"));
    EXPECT_EQ(icctest::be32(b, 52), 0u); // model
    EXPECT_EQ(icctest::be32(b, 56), 0u); // attributes
    EXPECT_EQ(icctest::be32(b, 60), 0u);
    EXPECT_EQ(icctest::be32(b, 64), 0u); // perceptual
    EXPECT_EQ(icctest::be32(b, 80), icctest::sig("Vora"));

    OpenedProfile p(path);
    ASSERT_NE(p.h, nullptr);
    EXPECT_EQ(mlucLanguages(p.h, cmsSigProfileDescriptionTag), "enUS jaJP");
    EXPECT_EQ(icctest::mluText(p.h, cmsSigProfileDescriptionTag, "ja", "JP"), "RK122(10000001)_TW_Mode");
    EXPECT_EQ(mlucLanguages(p.h, cmsSigCopyrightTag), "enUS");
    // Only the year is looked for, because the rest of the notice can be set through the
    // environment.
    EXPECT_NE(icctest::mluText(p.h, cmsSigCopyrightTag, "en", "US").find(std::to_string(currentYear())),
              std::string::npos);
    EXPECT_EQ(mlucLanguages(p.h, kDscm), "enUS jaJP");
    EXPECT_TRUE(cmsIsTag(p.h, cmsSigChromaticAdaptationTag));

    // The stored white is the D50 of the connection space and not the measured 95.05, 100, 108.9.
    // The adaptation between the two is what the chromatic adaptation tag checked above records.
    const cmsCIEXYZ* wtpt = p.xyz(cmsSigMediaWhitePointTag);
    ASSERT_NE(wtpt, nullptr);
    EXPECT_NEAR(wtpt->X, 0.9642, 1e-4);
    EXPECT_NEAR(wtpt->Y, 1.0, 1e-4);
    EXPECT_NEAR(wtpt->Z, 0.8249, 1e-4);
    // Unlike the other colours this one is absolute: Y is the measured white in cd/m2, and X and Z
    // are 0.
    const cmsCIEXYZ* lumi = p.xyz(cmsSigLuminanceTag);
    ASSERT_NE(lumi, nullptr);
    EXPECT_EQ(lumi->X, 0.0);
    EXPECT_NEAR(lumi->Y, 100.0, 1e-3);
    EXPECT_EQ(lumi->Z, 0.0);

    // With all three signals at full, the matrix yields the sum of its columns, so the adapted
    // colorants have to add up to the same D50 white.
    double sum[3] = {0, 0, 0};
    for (cmsTagSignature t : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const cmsCIEXYZ* c = p.xyz(t);
        ASSERT_NE(c, nullptr);
        sum[0] += c->X, sum[1] += c->Y, sum[2] += c->Z;
    }
    EXPECT_NEAR(sum[0], 0.9642, 2e-4);
    EXPECT_NEAR(sum[1], 1.0, 2e-4);
    EXPECT_NEAR(sum[2], 0.8249, 2e-4);

    for (cmsTagSignature t : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const std::vector<uint8_t> trc = rawTag(p.h, t);
        // Eight bytes of type and reserve, four of count and two for a single value make 14. A
        // count of 1 means the value is a gamma in u8Fixed8: 2.2 * 256 = 563.2, stored as 563 =
        // 0x0233, which reads back as about 2.199.
        ASSERT_EQ(trc.size(), 14u);
        EXPECT_EQ(icctest::be32(trc, 0), icctest::sig("curv"));
        EXPECT_EQ(icctest::be32(trc, 8), 1u);
        EXPECT_EQ((trc[12] << 8) | trc[13], 0x0233);
    }
    // LittleCMS returns this tag as an array of three curve pointers, one per channel. They belong
    // to the open profile and must not be freed here.
    const auto* vcgt = static_cast<cmsToneCurve* const*>(cmsReadTag(p.h, kVcgt));
    ASSERT_NE(vcgt, nullptr);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(cmsIsToneCurveLinear(vcgt[c]));
}

TEST_F(ProfileCreation, Version22WritesSingleLanguageTexts)
{
    ASSERT_EQ(create(completeData(), policy("2.2")), 0);
    EXPECT_EQ(icctest::be32(icctest::fileBytes(path), 8), 0x02200000u);
    OpenedProfile p(path);
    ASSERT_NE(p.h, nullptr);
    // Version 2 stores these two texts in types that differ from the 'mluc' of version 4, so
    // mlucLanguages would answer "(not mluc)" for them. The translations are still found in the
    // separate tag checked last.
    EXPECT_EQ(icctest::storedTagType(p.h, cmsSigProfileDescriptionTag), icctest::sig("desc"));
    EXPECT_EQ(icctest::storedTagType(p.h, cmsSigCopyrightTag), icctest::sig("text"));
    EXPECT_EQ(mlucLanguages(p.h, kDscm), "enUS jaJP");
}

TEST_F(ProfileCreation, ParametricCurvesCarryTheBlackLift)
{
    tw::ProfilePolicy p = policy("4.2", "Parametric");
    // completeData has a black of 0.5 and a white of 100 cd/m2, so the black is 0.5 / 100 = 0.005
    // of the white. That is the offset expected at byte 24, and 1 - 0.005 = 0.995 is the factor
    // expected at byte 16.
    p.ReflectBlackLevels.value = true;
    ASSERT_EQ(create(completeData(), p), 0);
    OpenedProfile opened(path);
    ASSERT_NE(opened.h, nullptr);
    const std::vector<uint8_t> trc = rawTag(opened.h, cmsSigGreenTRCTag);
    // Function type 2 has four parameters of four bytes after a 12-byte head, 28 bytes in all.
    // They are stored in the order g, a, b, c.
    ASSERT_GE(trc.size(), 28u);
    EXPECT_EQ(icctest::be32(trc, 0), icctest::sig("para"));
    EXPECT_EQ((trc[8] << 8) | trc[9], 2);
    EXPECT_NEAR(s15(trc, 12), 2.2, 2e-5);
    EXPECT_NEAR(s15(trc, 16), 0.995, 2e-5);
    EXPECT_NEAR(s15(trc, 20), 0.0, 2e-5);
    EXPECT_NEAR(s15(trc, 24), 0.005, 2e-5);
}

TEST_F(ProfileCreation, UnusableInputReturns5AndWritesNoFile)
{
    using Change = std::function<void(tw::ProfileData&, tw::ProfilePolicy&)>;
    // Each entry spoils a record that is otherwise good. Two of them fail by arithmetic: a white
    // equal to the black leaves a range of zero, and a green equal to the red gives the colour
    // matrix two equal columns, so it has no inverse.
    const std::vector<std::pair<std::string, Change>> cases = {
        {"version 3.0", [](tw::ProfileData&, tw::ProfilePolicy& p) { p.ProfileVersion.value = "3.0"; }},
        {"empty policy", [](tw::ProfileData&, tw::ProfilePolicy& p) { p = tw::ProfilePolicy(); }},
        {"unknown tone curve", [](tw::ProfileData&, tw::ProfilePolicy& p) { p.ToneCurve.value = "Spline"; }},
        {"gamma value of a Lut",
         [](tw::ProfileData& d, tw::ProfilePolicy&) {
             // The default policy asks for a single gamma value, which a table of 256 entries
             // can't supply. Changing one channel is enough to have the whole profile refused.
             d.RedTargetCurve.value.Type = "Lut";
             d.RedTargetCurve.value.lut_x(std::vector<double>(256, 0.5));
         }},
        {"no measured colours", [](tw::ProfileData& d, tw::ProfilePolicy&) { d.MeasuredXYZ = {}; }},
        {"a short colour", [](tw::ProfileData& d, tw::ProfilePolicy&) { d.MeasuredXYZ.value.Blue.pop_back(); }},
        {"no black", [](tw::ProfileData& d, tw::ProfilePolicy&) { d.MeasuredXYZ.value.Black.clear(); }},
        {"white as dark as the black",
         [](tw::ProfileData& d, tw::ProfilePolicy&) { d.MeasuredXYZ.value.White = d.MeasuredXYZ.value.Black; }},
        {"colorants in one plane",
         [](tw::ProfileData& d, tw::ProfilePolicy&) { d.MeasuredXYZ.value.Green = d.MeasuredXYZ.value.Red; }},
    };
    for (const auto& c : cases) {
        // Fresh records for each case, so that a change made by one doesn't reach the next.
        tw::ProfileData d = completeData();
        tw::ProfilePolicy p = policy();
        c.second(d, p);
        // An HLG gamma is passed, so the refusals are checked with the grid asked for as well. All
        // cases share one path, which works only as long as none of them writes a file.
        EXPECT_EQ(create(d, p, 1.2), 5) << c.first;
        EXPECT_FALSE(exists(path)) << c.first;
    }
}

TEST_F(ProfileCreation, TheNoticeReplacesOneYearTokenAndIsNoFormat)
{
    // As a printf format, %s and %n would read arguments that aren't there; here they have to come
    // through as plain text. Only the first {year} is replaced. The variable stays set until the
    // end of the test, which covers both the direct call and the written profile.
    twqz_test::ScopedEnv notice("TWQZ_PROFILE_NOTICE", "100%s %n {year} {year}");
    const std::string year = std::to_string(currentYear());
    EXPECT_EQ(tw::ProfileNoticeText(currentYear()), "100%s %n " + year + " {year}");
    ASSERT_EQ(create(completeData(), policy("4.2")), 0);
    OpenedProfile p(path);
    EXPECT_EQ(icctest::mluText(p.h, cmsSigCopyrightTag, "en", "US"), "100%s %n " + year + " {year}");
}

TEST_F(ProfileCreation, ANegativeAdaptedColorantIsWrittenAs0)
{
    colour red{}, green{}, blue{}, white{}, black{};
    auto set = [](colour& k, double X, double Y, double Z) { k.X = X, k.Y = Y, k.Z = Z; };
    set(red, 45.0, 21.26, -6.0); // beyond the spectral locus: no real light has it
    set(green, 35.76, 71.52, 11.92);
    set(blue, 18.05, 7.22, 95.05);
    set(white, 95.05, 100.0, 108.9);
    double colorants[9];
    // The nine values are stored row by row, X, Y and Z, with one column per primary. Red is
    // therefore at 0, 3 and 6.
    tw::IccProf_CalcColorants(red, green, blue, white, 0.0, colorants);
    double X = 0, Y = 0, Z = 0;
    ASSERT_EQ(IccProfMeasuredXYZToAdaptedXYZByBradford(colorants[0], colorants[3], colorants[6], 0, 0, 0, white.X,
                                                       white.Y, white.Z, &X, &Y, &Z),
              IccProfErrNone);
    // Guards the test itself: if the adapted Z came out positive, the check for 0 below would say
    // nothing about negative values.
    ASSERT_LT(Z, 0.0) << "the case needs a negative adapted component";

    tw::IccProfTRC curve;
    curve.gamma = 2.2;
    const int handle = tw::IccProf_CreateTWProfile(red, green, blue, white, black, curve, curve, curve, "negative",
                                                   tw::IccProfCreateOptionType());
    ASSERT_NE(handle, 0);
    ASSERT_EQ(IccProfSave(handle, path.c_str()), IccProfErrNone);
    // The handle belongs to this test and isn't needed once the file is saved; what follows reads
    // the file alone.
    IccProfClose(handle);
    OpenedProfile p(path);
    const cmsCIEXYZ* r = p.xyz(cmsSigRedColorantTag);
    ASSERT_NE(r, nullptr);
    // Only the negative component becomes 0. X and Y must keep their adapted values, so the colour
    // is not rescaled as a whole.
    EXPECT_EQ(r->Z, 0.0);
    EXPECT_NEAR(r->X, X, 1e-4);
    EXPECT_NEAR(r->Y, Y, 1e-4);
}

TEST_F(ProfileCreation, HLGAddsGridTagsLittleCMSCanEvaluate)
{
    // Both rounds write the same path. The profile opened in the first is closed at the end of its
    // loop body, before the second one overwrites the file.
    for (bool tenBit : {false, true}) {
        tw::ProfilePolicy p = policy("4.2", "LUT");
        ASSERT_EQ(create(completeData(), p, 1.2, tenBit), 0) << tenBit;
        OpenedProfile opened(path);
        ASSERT_NE(opened.h, nullptr);
        EXPECT_TRUE(cmsIsTag(opened.h, cmsSigAToB0Tag));
        EXPECT_TRUE(cmsIsTag(opened.h, cmsSigBToA0Tag));
        if (tenBit) {
            // One entry for each code of a ten-bit signal: 2 to the power of 10 is 1024.
            for (cmsTagSignature t : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
                EXPECT_EQ(curvCount(opened.h, t), 1024) << "rewritten after the grid's own curves";
        }

        cmsHPROFILE xyz = cmsCreateXYZProfile();
        // With the perceptual intent LittleCMS takes AToB0 in preference to the matrix and curves,
        // so it is the grid that gets evaluated here.
        cmsHTRANSFORM t =
            cmsCreateTransform(opened.h, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        ASSERT_NE(t, nullptr);
        const double rgb[3][3] = {{1, 1, 1}, {0.5, 0.5, 0.5}, {0, 0, 0}};
        cmsCIEXYZ out[3];
        cmsDoTransform(t, rgb, out, 3);
        cmsDeleteTransform(t);
        cmsCloseProfile(xyz);
        // Full signal has to land on the D50 white, and the greys have to darken in order. The
        // tolerance is wide because the values come out of a grid.
        EXPECT_NEAR(out[0].Y, 1.0, 0.02);
        EXPECT_NEAR(out[0].X, 0.9642, 0.02);
        EXPECT_GT(out[0].Y, out[1].Y);
        EXPECT_GT(out[1].Y, out[2].Y);
        for (const cmsCIEXYZ& o : out)
            EXPECT_TRUE(std::isfinite(o.X) && std::isfinite(o.Y) && std::isfinite(o.Z));
    }
}

TEST(HLGGrid, EachPatchIsTheOneSignalConversionBitForBit)
{
    PrimaryColours p{};
    const double xyz[4][3] = {{41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {18.05, 7.22, 95.05}, {95.05, 100, 108.9}};
    colour* c[4] = {&p.red, &p.green, &p.blue, &p.white};
    for (int i = 0; i < 4; ++i)
        c[i]->X = xyz[i][0], c[i]->Y = xyz[i][1], c[i]->Z = xyz[i][2];
    p.black.Y = 0.1;
    // The conversion works in place, so it gets a copy; p must keep its XYZ values for the library
    // call and for the scaling below.
    PrimaryColours yxy = p;
    for (colour* v : {&yxy.red, &yxy.green, &yxy.blue, &yxy.white})
        ASSERT_GE(Colour_XYZ2Yxy_UsingOneStruct(v), 0);
    void* matrix = nullptr;
    ASSERT_GE(COLOUR_Get_hMatrix(&matrix, 0, yxy.red.x, yxy.red.y, yxy.green.x, yxy.green.y, yxy.blue.x, yxy.blue.y,
                                 yxy.white.x, yxy.white.y),
              0);
    std::vector<RGBColour> patches;
    // The steps 15, 17 and 51 all divide 255, so each channel includes both 0 and 255. That makes
    // 18 * 16 * 6 = 1728 patches.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 51)
                patches.push_back({double(r), double(g), double(b)});
    for (double gamma : {1.2, 0.0, 1.0, 1.5})
        for (signed char reflect : {0, 1}) {
            SCOPED_TRACE(std::to_string(gamma) + " " + std::to_string(reflect));
            std::vector<XYZColour> out(patches.size());
            tw::profile::GetIccProf3DLUTFromHLGSystemGamma(p, gamma, patches.data(), int(patches.size()), reflect,
                                                           out.data());
            // With reflection on, k is 0.1 / 100 = 0.001. The table then maps 0 to 0.001 and
            // leaves 1 at 1, which lifts the dark end without moving the white.
            const double k = reflect == 1 ? p.black.Y / p.white.Y : 0.0;
            std::vector<double> table(1024);
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = tw::profile::LutHLG[i] * (1.0 - k) + k;
            // Differences are counted, so a mismatch gives one failure per setting and not one for
            // each patch.
            size_t differing = 0;
            for (size_t i = 0; i < patches.size(); ++i) {
                double X = 0, Y = 0, Z = 0;
                tw::profile::RGBtoXYZForHLG(matrix, gamma, table.data(), patches[i].R / 255.0, patches[i].G / 255.0,
                                            patches[i].B / 255.0, &X, &Y, &Z);
                // The conversion gives values relative to the white, while the grid call returns
                // them on the scale of the measured white.
                const double want[3] = {X * p.white.Y, Y * p.white.Y, Z * p.white.Y};
                const double got[3] = {out[i].X, out[i].Y, out[i].Z};
                // Compares the bits, so even 0.0 and -0.0 differ. An algebraically equal rewrite
                // of the arithmetic, here or in the library, can change the last bit and fail
                // this.
                differing += std::memcmp(want, got, sizeof want) == 0 ? 0 : 1;
            }
            EXPECT_EQ(differing, 0u);
        }
    Colour_ReleaseMatrix(matrix);
}

TEST_F(ProfileCreation, NoHLGWritesNoGridTags)
{
    // Zero and negative values both mean no HLG. The call still has to succeed and write an
    // ordinary profile.
    for (double hlg : {0.0, -1.0}) {
        ASSERT_EQ(create(completeData(), policy(), hlg), 0);
        OpenedProfile opened(path);
        EXPECT_FALSE(cmsIsTag(opened.h, cmsSigAToB0Tag)) << hlg;
    }
}

} // namespace
