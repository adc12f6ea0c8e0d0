/*
 * Builds ICC display profiles and checks what was stored by reading it back. Some tests pack a
 * request into a byte array and hand it to the profile writer, some call the creation function
 * with colours and curves, and some fill in tags by hand to test the reading side alone. Results
 * are read through the project's own functions and, for written files, also through LittleCMS as a
 * second opinion. Expected adaptation matrices come from the small 3x3 helpers here, so they don't
 * depend on the code under test. The fixture supplies the folders and the simulated displays.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "profile/IccProfHelpers.h"
#include "profile/tests/ProfileFixture.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace fs = std::filesystem;

namespace {

using ProfileCreation = ProfileFixture;

// D50 is the white of the ICC connection space, so both the white point tag and the sum of the
// colorants are compared with it.
const double kD50[3] = {0.9642, 1.0, 0.8249};
// One step of the format is 1/65536, so the tolerance is about 0.00003.
constexpr double kS15 = 2.0 / 65536; // s15Fixed16 rounding, twice

// Closes the profile on scope exit, so a failed ASSERT that leaves the test early still releases
// it. Pointers from cmsReadTag belong to the profile and must not be used after this object is
// gone.
struct LcmsProfile {
    explicit LcmsProfile(const std::string& path) : h(cmsOpenProfileFromFile(path.c_str(), "r")) {}
    ~LcmsProfile()
    {
        if (h)
            cmsCloseProfile(h);
    }
    cmsHPROFILE h;
};

// Returns "(none)" for a tag that can't be read, which lets callers test for absence with a plain
// string comparison. Text beyond 255 characters is cut off.
std::string mlu(cmsHPROFILE h, cmsTagSignature tag, const char* language, const char* country)
{
    auto* m = static_cast<cmsMLU*>(cmsReadTag(h, tag));
    if (!m)
        return "(none)";
    char text[256] = {0};
    cmsMLUgetASCII(m, language, country, text, sizeof text);
    return text;
}

// Row-major product a times b, with element (i, j) at index i * 3 + j. The output must be a
// different array from both inputs, because they are still being read while it is filled.
void multiply(const double a[9], const double b[9], double out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
}

// Divides the transposed cofactors by the determinant. The matrix must not be singular, and out
// must not be m, since later elements still need the original values.
void invert(const double m[9], double out[9])
{
    const double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

// The Bradford matrix from a white to D50, by the textbook formula.
void bradford(const double w[3], double out[9])
{
    const double b[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    double bi[9], d[9] = {0}, t[9];
    invert(b, bi);
    for (int i = 0; i < 3; ++i) {
        // Cone responses of the source white and of D50. Their ratio is the gain for this cone,
        // and index i * 4 puts it on the diagonal (0, 4, 8).
        const double cw = b[i * 3] * w[0] + b[i * 3 + 1] * w[1] + b[i * 3 + 2] * w[2];
        const double cd = b[i * 3] * kD50[0] + b[i * 3 + 1] * kD50[1] + b[i * 3 + 2] * kD50[2];
        d[i * 4] = cd / cw;
    }
    // Read from right to left: into cone space, scale, and back to XYZ. The product therefore
    // takes w exactly to D50.
    multiply(d, b, t);
    multiply(bi, t, out);
}

} // namespace

// Both versions: header, texts, chad, wtpt, lumi, colorants summing to the adapted white, vcgt.
TEST_F(ProfileCreation, ParameterRequestsGiveTheDisplayProfileInBothVersions)
{
    for (int version : {0x02200000, 0x04200000, 0x04300000}) {
        SCOPED_TRACE(version);
        ProfileRequest request;
        request.version = version;
        request.name = "v" + std::to_string(version) + ".icc";
        request.apply = 0;
        vora::FlexByteArray bytes = request.bytes();
        // Both outputs start with values the call must replace, so the checks below prove that it
        // sets them.
        std::string path = "untouched";
        bool existed = true;
        ASSERT_EQ(IccProf_WriteTWProfileFromFlexByteArray(bytes, path, existed), 0);
        EXPECT_EQ(path, userFolder() + "/" + request.name);
        EXPECT_FALSE(existed);

        LcmsProfile p(path);
        ASSERT_NE(p.h, nullptr);
        const bool v2 = version == 0x02200000;
        // A request for 4.3 is expected to give a 4.2 header as well; only the version 2 request
        // differs.
        EXPECT_NEAR(cmsGetProfileVersion(p.h), v2 ? 2.2 : 4.2, 1e-9);
        EXPECT_EQ(cmsGetDeviceClass(p.h), cmsSigDisplayClass);
        EXPECT_EQ(cmsGetColorSpace(p.h), cmsSigRgbData);
        EXPECT_EQ(cmsGetPCS(p.h), cmsSigXYZData);
        EXPECT_EQ(cmsGetHeaderManufacturer(p.h), IccProfStrToSig("Vora"));
        EXPECT_EQ(cmsGetHeaderCreator(p.h), IccProfStrToSig("Vora"));
        EXPECT_EQ(cmsGetHeaderRenderingIntent(p.h), 0u);
        EXPECT_EQ(cmsGetHeaderFlags(p.h), 0u);
        EXPECT_EQ(mlu(p.h, cmsSigProfileDescriptionTag, "en", "US"), "Display Calibrated");
        if (!v2) {
            EXPECT_EQ(mlu(p.h, cmsSigProfileDescriptionTag, "ja", "JP"), "Display Calibrated");
        }
        // Version 2 keeps one plain text description, version 4 a localised one.
        char type[4] = {0};
        // The raw data of a tag begins with its four-character type signature, so reading four
        // bytes is enough. They carry no terminating zero, hence the explicit length in the next
        // check.
        ASSERT_GE(cmsReadRawTag(p.h, cmsSigProfileDescriptionTag, type, sizeof type), 4u);
        EXPECT_EQ(std::string(type, 4), v2 ? "desc" : "mluc");
        EXPECT_NE(mlu(p.h, cmsSigCopyrightTag, "en", "US"), "(none)");
        EXPECT_TRUE(cmsIsTag(p.h, static_cast<cmsTagSignature>(IccProfStrToSig("dscm"))));
        EXPECT_TRUE(cmsIsTag(p.h, cmsSigVcgtTag));

        // The tag holds D50 in both versions, not the white of the display. The display's white is
        // kept through the adaptation matrix checked below.
        auto* wtpt = static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, cmsSigMediaWhitePointTag));
        ASSERT_NE(wtpt, nullptr);
        EXPECT_NEAR(wtpt->X, kD50[0], kS15);
        EXPECT_NEAR(wtpt->Y, kD50[1], kS15);
        EXPECT_NEAR(wtpt->Z, kD50[2], kS15);
        auto* lumi = static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, cmsSigLuminanceTag));
        ASSERT_NE(lumi, nullptr);
        EXPECT_NEAR(lumi->Y, 100.0, 1e-3);

        auto* chad = static_cast<double*>(cmsReadTag(p.h, cmsSigChromaticAdaptationTag));
        ASSERT_NE(chad, nullptr);
        double expected[9];
        const double white[3] = {0.9505, 1.0, 1.089}; // only the chromaticity counts
        bradford(white, expected);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(chad[i], expected[i], 1e-4) << i;

        // Full red, green and blue together make white, so the three colorants must add up to D50
        // in X, Y and Z.
        double sum[3] = {0, 0, 0};
        for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
            auto* c = static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, tag));
            ASSERT_NE(c, nullptr);
            sum[0] += c->X, sum[1] += c->Y, sum[2] += c->Z;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sum[i], kD50[i], 1e-3) << i;

        // The linear 'vcgt' maps every input onto itself.
        auto* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(p.h, cmsSigVcgtTag));
        // LittleCMS returns this tag as an array of three tone curves, one for each channel.
        ASSERT_NE(vcgt, nullptr);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cmsEvalToneCurveFloat(vcgt[c], 0.3f), 0.3f, 1e-3);
    }
}

// The three curve forms are stored as gamma, table and parametric curves and read back unchanged.
TEST_F(ProfileCreation, CurvesOfEachTypeReadBackAsWritten)
{
    struct Case {
        ProfileTRCType type;
        CurveBlock block;
    };
    // Samples of a 2.4 gamma at i / 255, so the first entry is exactly 0 and the last exactly 1.
    std::vector<double> measured(256);
    for (int i = 0; i < 256; ++i)
        measured[i] = std::pow(i / 255.0, 2.4);
    const std::vector<Case> cases = {
        {0, {0, 0, {2.2}}},
        {1, {0, 1024, {2.2}}},
        {1, {1, 256, measured}},
        {2, {0, 0, {2.4}}},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 0, 10, 11 and 20.
        SCOPED_TRACE(c.type * 10 + c.block.form);
        ProfileRequest request;
        request.trcType = c.type;
        request.curves[0] = request.curves[1] = request.curves[2] = c.block;
        request.apply = 0;
        vora::FlexByteArray bytes = request.bytes();
        std::string path;
        bool existed = false;
        ASSERT_EQ(IccProf_WriteTWProfileFromFlexByteArray(bytes, path, existed), 0);

        // Packs the same request again and walks to its curves, so the expected curve comes from
        // the bytes the writer was given. The reads must follow the packing order: leading number,
        // options, curve type, then five colours of three values. One curve is enough because all
        // three channels share the same block.
        vora::FlexByteArray again = request.bytes();
        again.readInt();
        const IccProfCreateOptionType option = IccProf_ParseProfCreateOption(again);
        again.readInt();
        for (int i = 0; i < 15; ++i)
            again.readDouble();
        const IccProfTRC wanted = getIccProfTRC(again, 100.0, 0.5, option.reflectBlackLevels, c.type);

        int32_t h = 0;
        ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
        for (ColourName channel : {ColourNameRed, ColourNameGreen, ColourNameBlue}) {
            IccProfTRC read;
            ASSERT_EQ(IccProf_GetTRC(h, channel, &read), 0);
            EXPECT_EQ(read.kind, wanted.kind);
            // Compares output tones rather than stored numbers, including both ends of the range.
            // The tolerance is about one 8-bit step (1/255 = 0.0039).
            for (double x : {0.0, 0.1, 0.5, 0.9, 1.0})
                EXPECT_NEAR(GetIccProfTRCOutputTone(read, x), GetIccProfTRCOutputTone(wanted, x), 4e-3) << x;
        }
        IccProfClose(h);

        // LittleCMS sees the same curve.
        LcmsProfile p(path);
        auto* red = static_cast<cmsToneCurve*>(cmsReadTag(p.h, cmsSigRedTRCTag));
        ASSERT_NE(red, nullptr);
        EXPECT_NEAR(cmsEvalToneCurveFloat(red, 0.5f), GetIccProfTRCOutputTone(wanted, 0.5), 4e-3);
    }
}

// Reading the profile back gives the primaries and white it was built from.
TEST_F(ProfileCreation, TargetsReadBackThePrimariesWhiteAndLuminance)
{
    ProfileRequest request;
    request.apply = 0;
    vora::FlexByteArray bytes = request.bytes();
    std::string path;
    bool existed = false;
    ASSERT_EQ(IccProf_WriteTWProfileFromFlexByteArray(bytes, path, existed), 0);
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
    double luminance = 0;
    PrimaryColours colours;
    std::memset(&colours, 0, sizeof colours);
    IccProfTRC r, g, b;
    ASSERT_EQ(IccProf_GetValidationTarget(h, &luminance, &colours, &r, &g, &b), 0);
    IccProfClose(h);
    EXPECT_NEAR(luminance, 100.0, 1e-3);
    // Same order as the first four rows of request.xyz, so one index serves both.
    const colour* got[4] = {&colours.red, &colours.green, &colours.blue, &colours.white};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(got[c]->X, request.xyz[c][0], 0.05);
        EXPECT_NEAR(got[c]->Y, request.xyz[c][1], 0.05);
        EXPECT_NEAR(got[c]->Z, request.xyz[c][2], 0.05);
        // Chromaticity is X / (X + Y + Z). For 95.05, 100 and 108.9 that is 95.05 / 303.95 =
        // 0.3127.
        EXPECT_NEAR(got[c]->x, request.xyz[c][0] / (request.xyz[c][0] + request.xyz[c][1] + request.xyz[c][2]), 1e-4);
    }
}

// Folding the black in: k = black Y / white Y, the colorants still add up to the white.
TEST_F(ProfileCreation, BlackLevelsAreFoldedInOnlyWhenAsked)
{
    // The primaries add up exactly to the white: 41.24 + 35.76 + 18.05 = 95.05 in X, and likewise
    // 100 in Y and 108.9 in Z. Without black, they need no rescaling to reach it.
    colour red{}, green{}, blue{}, white{}, black{};
    red.X = 41.24, red.Y = 21.26, red.Z = 1.93;
    green.X = 35.76, green.Y = 71.52, green.Z = 11.92;
    blue.X = 18.05, blue.Y = 7.22, blue.Z = 95.05;
    white.X = 95.05, white.Y = 100.0, white.Z = 108.9;
    black.Y = 0.5;
    IccProfTRC curve;
    curve.gamma = 2.2;
    // Indexed by the reflect flag: 0 without black, 1 with it.
    double redY[2];
    for (bool reflect : {false, true}) {
        IccProfCreateOptionType option;
        option.reflectBlackLevels = reflect;
        const int32_t h = IccProf_CreateTWProfile(red, green, blue, white, black, curve, curve, curve, "d", option);
        ASSERT_NE(h, 0);
        double X, Y, Z, sumY = 0;
        ASSERT_EQ(IccProfGetRedXYZtag(h, &X, &redY[reflect], &Z), IccProfErrNone);
        for (auto get : {IccProfGetRedXYZtag, IccProfGetGreenXYZtag, IccProfGetBlueXYZtag}) {
            get(h, &X, &Y, &Z);
            sumY += Y;
        }
        // The inputs are on a scale of 100, but the tags are relative to a white of Y = 1, with or
        // without the black.
        EXPECT_NEAR(sumY, 1.0, 1e-3);
        IccProfClose(h);
    }
    // With k = 0.005: D = P diag(s) with s for (1 + 2k) W, C = D K^-1; the red colorant shrinks.
    EXPECT_LT(redY[1], redY[0]);

    // A negative black counts as none.
    black.Y = -1.0;
    // Reflection stays on here, so matching redY[0] shows that the negative value itself is
    // ignored.
    IccProfCreateOptionType option;
    option.reflectBlackLevels = true;
    const int32_t h = IccProf_CreateTWProfile(red, green, blue, white, black, curve, curve, curve, "d", option);
    double X, Y, Z;
    IccProfGetRedXYZtag(h, &X, &Y, &Z);
    EXPECT_NEAR(Y, redY[0], 1e-6);
    IccProfClose(h);
}

// Creation reports failure through a zero handle, so callers must test for 0 before using the
// result.
TEST_F(ProfileCreation, AProfileKitRefusalGivesNoHandle)
{
    colour c{};
    IccProfTRC bad;
    bad.kind = IccProfTRCTable; // an empty table cannot be stored
    IccProfCreateOptionType option;
    c.X = c.Y = c.Z = 1.0;
    // The primaries become (2, 1, 1), (1, 2, 1) and (1, 1, 2), whose determinant is 4. The matrix
    // can be inverted, which leaves the empty table as the reason for the refusal.
    colour red = c, green = c, blue = c;
    red.X = 2, green.Y = 2, blue.Z = 2;
    EXPECT_EQ(IccProf_CreateTWProfile(red, green, blue, c, colour{}, bad, bad, bad, "d", option), 0);
}

// A version 2 profile with only a white point: colorants taken back through Bradford, no luminance scaling.
TEST_F(ProfileCreation, WhitePointWithoutAdaptationTagAndWithoutLuminance)
{
    int32_t h = 0;
    ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
    const double w[3] = {0.9505, 1.0, 1.089};
    IccProfSetWTPTtag(h, w[0], w[1], w[2]);
    // These colorants are already adapted to D50; their Y values add up to 1.
    IccProfSetRedXYZtag(h, 0.4361, 0.2225, 0.0139);
    IccProfSetGreenXYZtag(h, 0.3851, 0.7169, 0.0971);
    IccProfSetBlueXYZtag(h, 0.1431, 0.0606, 0.7141);
    colour red, white;
    // The -1 shows that the call really writes 0 when the profile has no luminance tag. Null is
    // passed for the colours this test doesn't need.
    double luminance = -1;
    ASSERT_EQ(IccProf_GetRGBWXYZ(h, &red, nullptr, nullptr, &white, &luminance, 0, 0, 0), 0);
    EXPECT_EQ(luminance, 0.0);
    EXPECT_NEAR(white.X, w[0], 1e-4);
    EXPECT_NEAR(white.Y, w[1], 1e-4);
    EXPECT_NEAR(white.Z, w[2], 1e-4);

    double m[9], inv[9];
    // The matrix takes the display white to D50, so its inverse takes the stored red colorant back
    // to the display's own white.
    bradford(w, m);
    invert(m, inv);
    const double c[3] = {0.4361, 0.2225, 0.0139};
    for (int i = 0; i < 3; ++i) {
        const double e = inv[i * 3] * c[0] + inv[i * 3 + 1] * c[1] + inv[i * 3 + 2] * c[2];
        // Indexing from red.X relies on X, Y and Z being adjacent and in that order in the colour
        // type.
        EXPECT_NEAR((&red.X)[i], e, 2e-4) << i;
    }
    // A missing colorant is reported before any colour is written.
    IccProfClose(h);
    ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
    IccProfSetRedXYZtag(h, 0.4, 0.2, 0.01);
    red.X = 123;
    EXPECT_NE(IccProf_GetRGBWXYZ(h, &red, nullptr, nullptr, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(red.X, 123);
    IccProfClose(h);
}

// Curves that start above 0: the calibration target adds the other channels' black, the validation target not.
TEST_F(ProfileCreation, CalibrationTargetIncludesTheBlackOfTheOtherChannels)
{
    int32_t h = 0;
    ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
    // With D50 as the white, the Bradford step changes nothing, so the colorants come back as set
    // here, multiplied by the luminance: 0.2225 * 100 = 22.25 for red Y.
    IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249);
    IccProfSetLUMItag(h, 0, 100.0, 0);
    IccProfSetRedXYZtag(h, 0.4361, 0.2225, 0.0139);
    IccProfSetGreenXYZtag(h, 0.3851, 0.7169, 0.0971);
    IccProfSetBlueXYZtag(h, 0.1431, 0.0606, 0.7141);
    // Runs from 0.01 at input 0 to 1 at input 1, so each channel still gives 1% of its light when
    // it should be off.
    std::vector<double> lifted(256);
    for (int i = 0; i < 256; ++i)
        lifted[i] = 0.01 + 0.99 * std::pow(i / 255.0, 2.2);
    IccProfSetRedTRCtagEntries(h, 256, lifted.data());
    IccProfSetGreenTRCtagEntries(h, 256, lifted.data());
    IccProfSetBlueTRCtagEntries(h, 256, lifted.data());
    const std::string path = dir_.file("lifted.icc");
    ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
    IccProfClose(h);
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);

    PrimaryColours calibration{}, validation{};
    double luminance = 0;
    IccProfTRC r, g, b;
    ASSERT_EQ(IccProf_GetCalibrationTarget(h, &luminance, &calibration, &r, &g, &b), 0);
    // Fills the same r, g, b and luminance variables again, so the curve used for k below is the
    // one from this call.
    ASSERT_EQ(IccProf_GetValidationTarget(h, &luminance, &validation, &r, &g, &b), 0);
    IccProfClose(h);
    const double k = GetIccProfTRCOutputTone(r, 0.0);
    // The table is stored in 16 bits, so 0.01 comes back as 655 / 65535, or about 0.009995.
    EXPECT_NEAR(k, 0.01, 1e-4);
    EXPECT_NEAR(validation.red.Y, 22.25, 0.01);
    // While red is at full, green and blue still give their lowest level. With k = 0.01 that is
    // 22.25 + 0.01 * (71.69 + 6.06) = 23.03.
    EXPECT_NEAR(calibration.red.Y, validation.red.Y + k * (validation.green.Y + validation.blue.Y), 1e-6);
    EXPECT_NEAR(calibration.blue.X, validation.blue.X + k * (validation.red.X + validation.green.X), 1e-6);
}

// Two equal primaries, or three zero ones, give a matrix with determinant 0, which has no inverse.
// Both ways of creating a profile must answer with a failure and not an exception.
TEST_F(ProfileCreation, PrimariesWithoutAColorantMatrixGiveNoProfile)
{
    struct Case {
        const char* what;
        int same; // which primary repeats red (-1: every primary zero, as a request that ended early)
    } cases[] = {{"green as red", 1}, {"blue as red", 2}, {"no primaries", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileRequest request;
        request.name = "Singular.icc";
        if (c.same > 0) {
            // Row 0 is red, so index 1 overwrites green and index 2 overwrites blue.
            std::copy(request.xyz[0], request.xyz[0] + 3, request.xyz[c.same]);
        } else {
            // Only the three primaries are cleared; white and black keep their values.
            for (int i = 0; i < 3; ++i)
                std::fill(request.xyz[i], request.xyz[i] + 3, 0.0);
        }
        colour p[5];
        for (int i = 0; i < 5; ++i) {
            p[i] = colour{};
            p[i].X = request.xyz[i][0];
            p[i].Y = request.xyz[i][1];
            p[i].Z = request.xyz[i][2];
        }
        IccProfTRC gamma;
        gamma.gamma = 2.2;
        IccProfCreateOptionType option;
        // Starts at -1 so that the 0 checked below must have come from the call.
        int32_t handle = -1;
        EXPECT_NO_THROW(handle =
                            IccProf_CreateTWProfile(p[0], p[1], p[2], p[3], p[4], gamma, gamma, gamma, "d", option));
        EXPECT_EQ(handle, 0);

        // Through the request writer: a failure code, nothing written or applied.
        vora::FlexByteArray bytes = request.bytes();
        std::string path = "unchanged";
        bool existed = true;
        int32_t result = 0;
        EXPECT_NO_THROW(result = IccProf_WriteTWProfileFromFlexByteArray(bytes, path, existed));
        EXPECT_CODE(vora::kErrorGeneral, result);
        EXPECT_EQ(path, "unchanged");
        EXPECT_FALSE(fs::exists(userFolder() + "/Singular.icc"));
        // The helper answers "(none)" when no applied profile can be looked up for the device.
        // This request leaves apply at its default, unlike the others in these tests.
        EXPECT_EQ(appliedProfile("2"), "(none)");
    }
}
