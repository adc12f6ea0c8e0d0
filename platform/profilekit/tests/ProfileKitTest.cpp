// Profiles built through the handle calls, then read back with LittleCMS and the outside dump tool.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include <lcms2.h>

#include "IccCheck.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"

using icctest::sig;

namespace {

// Checks that ICC profiles written through an int32_t handle API come out right in the saved file.
// A typical test opens an inner scope, creates a profile, fills the display header, sets the tags
// under test and saves; leaving the scope closes the handle. The file is then read by LittleCMS,
// often by the handle API again, and for version 2 by a dump tool. Many tests loop over a version
// 2 and a version 4 profile, because the version decides which tag types may be stored. A few
// tests need no file and work on an open handle or on the pure colour arithmetic alone.
constexpr uint16_t kEn = 0x656E, kUS = 0x5553, kJa = 0x6A61, kJP = 0x4A50;
// UTF-8 written as byte escapes: six characters of three bytes each, 18 bytes in all. The
// truncation test relies on that fixed width of three.
const char* kJapanese = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4"; // ディスプレイ

// Opens a saved profile for reading and closes it at the end of the scope. A failed open leaves h
// null, so tests assert on h before using it. Pointers obtained from cmsReadTag belong to the
// profile, so they must not be freed and are valid only while this object lives.
struct EngineProfile {
    explicit EngineProfile(const std::string& path) : h(cmsOpenProfileFromFile(path.c_str(), "r")) {}
    ~EngineProfile()
    {
        if (h)
            cmsCloseProfile(h);
    }
    cmsHPROFILE h;
};

// Ties a new profile handle to a scope. The constructor uses EXPECT because gtest's ASSERT macros
// are meant for functions returning void; if creation fails, the test is marked failed but its
// body still runs.
struct Handle {
    Handle() { EXPECT_EQ(IccProfCreate(&h), IccProfErrNone); }
    ~Handle() { IccProfClose(h); }
    int32_t h = 0;
};

// The header sequence a display profile gets.
void writeDisplayHeader(int32_t h, double version)
{
    // A failing ASSERT returns from this helper only. The calling test is marked failed but
    // carries on with a partly filled header.
    ASSERT_EQ(IccProfSetCMMType(h, IccProfStrToSig("appl")), IccProfErrNone);
    ASSERT_EQ(IccProfSetPlatform(h, IccProfStrToSig("APPL")), IccProfErrNone);
    ASSERT_EQ(IccProfSetProfClass(h, IccProfStrToSig("mntr")), IccProfErrNone);
    // Signatures are four characters, so shorter names are padded with a trailing space, as in
    // "RGB " and "XYZ ".
    ASSERT_EQ(IccProfSetColorSpace(h, IccProfStrToSig("RGB ")), IccProfErrNone);
    ASSERT_EQ(IccProfSetPCS(h, IccProfStrToSig("XYZ ")), IccProfErrNone);
    ASSERT_EQ(IccProfSetCurrentDateTime(h), IccProfErrNone);
    // Flags, model, attributes and intent get neutral zeros here; a test that needs other values
    // sets them again after this call.
    ASSERT_EQ(IccProfSetFlags(h, 0, 0), IccProfErrNone);
    ASSERT_EQ(IccProfSetManufacturer(h, IccProfStrToSig("Vora")), IccProfErrNone);
    ASSERT_EQ(IccProfSetModel(h, 0), IccProfErrNone);
    ASSERT_EQ(IccProfSetAttributes(h, 0, 0, 0, 0), IccProfErrNone);
    ASSERT_EQ(IccProfSetRenderingIntent(h, 0), IccProfErrNone);
    ASSERT_EQ(IccProfSetCreator(h, IccProfStrToSig("Vora")), IccProfErrNone);
    // The version governs how later content is stored: the same parametric curve ends up as 'curv'
    // in a 2.2 profile and as 'para' in a 4.2 one.
    ASSERT_EQ(IccProfSetVersion(h, version), IccProfErrNone);
}

// The outside dump tool reads version 2 profiles only, and in them not the private
// 'dscm' tag, multi-localised text as its owner defines it. Every other tag must decode.
void expectDumpReads(const std::string& path, double version, const std::vector<std::string>& mustContain)
{
    // For version 4 this returns without looking at the file, so the strings passed in mustContain
    // count for version 2 only.
    if (version >= 4.0)
        return;
    // The skip leaves this helper, not the test: the caller's remaining checks and loop passes
    // still run, and a failure among them still fails the test.
    if (!icctest::haveIccDump())
        GTEST_SKIP() << "iccdump (Debian package argyll) is not installed";
    std::string out;
    ASSERT_EQ(icctest::iccDump(path, out), 0) << out;
    // These are plain substring searches, and EXPECT lets one run report every missing string
    // together with the whole dump.
    for (const std::string& s : mustContain)
        EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
    for (const std::string& tag : icctest::unreadableTags(out))
        EXPECT_EQ(tag, "dscm") << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

// Rounds a value from 0 to 1 to the nearest of the 65535 steps a 16-bit table entry can hold. For
// example 0.5 becomes 32767.5, rounds to 32768 and returns as about 0.5000076.
double u16(double v) { return std::round(v * 65535.0) / 65535.0; }

} // namespace

TEST(ProfileKitHeader, FieldsAsSetReadBackByTheEngineAndTheDumpTool)
{
    for (double version : {2.2, 4.2}) {
        // Adds the version to any failure message in this pass, since both passes share the same
        // checks.
        SCOPED_TRACE(version);
        twqz_test::TempDir dir;
        const std::string path = dir.file("header.icc");
        {
            // The inner scope closes the writing handle before the file is opened again, so the
            // checks below see only what was saved.
            Handle p;
            writeDisplayHeader(p.h, version);
            // Overrides the zero flags from the common header. The second argument fills the low
            // 16 bits and the third the high 16 bits, so 1 and 0x0102 are expected back as
            // 0x01020001.
            ASSERT_EQ(IccProfSetFlags(p.h, 1, 0x0102), IccProfErrNone);
            ASSERT_EQ(IccProfSetModel(p.h, 0x31323334), IccProfErrNone);
            // Setting the second and fourth arguments must give 0x0A, that is bits 1 and 3 (2 +
            // 8). A mix of zeros and ones shows up a shifted bit, which four equal values would
            // not.
            ASSERT_EQ(IccProfSetAttributes(p.h, 0, 1, 0, 1), IccProfErrNone);
            ASSERT_EQ(IccProfSetRenderingIntent(p.h, 1), IccProfErrNone);
            ASSERT_EQ(IccProfV2SetDESCtag(p.h, "Header"), IccProfErrNone);
            ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
        }
        EngineProfile e(path);
        ASSERT_NE(e.h, nullptr);
        EXPECT_EQ(uint32_t(cmsGetDeviceClass(e.h)), sig("mntr"));
        EXPECT_EQ(uint32_t(cmsGetColorSpace(e.h)), sig("RGB "));
        EXPECT_EQ(uint32_t(cmsGetPCS(e.h)), sig("XYZ "));
        EXPECT_NEAR(cmsGetProfileVersion(e.h), version, 1e-9);
        EXPECT_EQ(cmsGetHeaderManufacturer(e.h), sig("Vora"));
        EXPECT_EQ(cmsGetHeaderModel(e.h), 0x31323334u);
        EXPECT_EQ(cmsGetHeaderFlags(e.h), 0x01020001u);
        cmsUInt64Number attributes = 0;
        cmsGetHeaderAttributes(e.h, &attributes);
        EXPECT_EQ(attributes, 0x0Au);
        EXPECT_EQ(cmsGetHeaderRenderingIntent(e.h), 1u);
        EXPECT_EQ(cmsGetHeaderCreator(e.h), sig("Vora"));
        struct tm created {};
        ASSERT_TRUE(cmsGetHeaderCreationDateTime(e.h, &created));
        // The header time is compared with the clock in UTC, and only by year. Both tm_year values
        // count from 1900, so they can be compared directly.
        std::time_t now = std::time(nullptr);
        struct tm utc {};
        gmtime_r(&now, &utc);
        EXPECT_EQ(created.tm_year, utc.tm_year);

        // The engine has no reader for these three header fields.
        const auto bytes = icctest::fileBytes(path);
        EXPECT_EQ(icctest::be32(bytes, 4), sig("appl"));
        EXPECT_EQ(icctest::be32(bytes, 40), sig("APPL"));
        EXPECT_EQ(icctest::be32(bytes, 80), sig("Vora"));
        // The first four bytes of an ICC file give its total size, so they must match the number
        // of bytes on disk.
        EXPECT_EQ(icctest::be32(bytes, 0), bytes.size());

        int32_t h = 0;
        ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
        double v = 0;
        uint32_t cls = 0, space = 0;
        EXPECT_EQ(IccProfGetVersion(h, &v), IccProfErrNone);
        // Comparing in whole hundredths, 220 or 420, keeps a tiny floating point difference in the
        // decoded version from mattering.
        EXPECT_EQ(std::lround(v * 100), std::lround(version * 100));
        EXPECT_EQ(IccProfGetProfClass(h, &cls), IccProfErrNone);
        EXPECT_EQ(IccProfGetColorSpace(h, &space), IccProfErrNone);
        EXPECT_EQ(cls, sig("mntr"));
        EXPECT_EQ(space, sig("RGB "));
        EXPECT_EQ(IccProfClose(h), IccProfErrNone);

        expectDumpReads(path, version, {"Display", "RGB", "XYZ", "'Vora'", "'appl'"});
    }
}

TEST(ProfileKitHeader, VersionTwoPointTwoOneKeepsItsBugfixDigit)
{
    Handle p;
    // The third digit is the point here: a header that kept one decimal would return 2.2, which
    // misses 2.21 by 0.01 and fails the 1e-9 tolerance. No file is needed because the value is
    // read from the same handle.
    ASSERT_EQ(IccProfSetVersion(p.h, 2.21), IccProfErrNone);
    double v = 0;
    ASSERT_EQ(IccProfGetVersion(p.h, &v), IccProfErrNone);
    EXPECT_NEAR(v, 2.21, 1e-9);
}

TEST(ProfileKitToneCurves, GammaTableAndParametricRoundTripInBothVersions)
{
    // Dividing by size minus one makes the tables run from exactly 0 to exactly 1. The two sizes
    // also use different exponents, so one table cannot pass for the other.
    std::vector<double> table256(256), table1024(1024);
    for (int i = 0; i < 256; ++i)
        table256[size_t(i)] = std::pow(i / 255.0, 1.8);
    for (int i = 0; i < 1024; ++i)
        table1024[size_t(i)] = std::pow(i / 1023.0, 2.4);
    // The order is g, a, b, c of the curve (a x + b)^g + c. Here a + b is 1, so at x = 1 the
    // result is 1.01, more than a 16-bit table entry can express; the points evaluated below end
    // at 0.9.
    const double para[4] = {2.4, 0.947867, 0.052133, 0.01};

    for (double version : {2.2, 4.2}) {
        for (int tableSize : {256, 1024}) {
            SCOPED_TRACE(std::to_string(version) + " table " + std::to_string(tableSize));
            const std::vector<double>& table = tableSize == 256 ? table256 : table1024;
            twqz_test::TempDir dir;
            const std::string path = dir.file("trc.icc");
            {
                Handle p;
                writeDisplayHeader(p.h, version);
                // Each channel takes a different form of curve, so one file covers the single
                // gamma, the sampled table and the parametric function, and a mix-up between
                // channels shows.
                ASSERT_EQ(IccProfSetRedTRCtagGamma(p.h, 2.2), IccProfErrNone);
                ASSERT_EQ(IccProfSetGreenTRCtagEntries(p.h, tableSize, table.data()), IccProfErrNone);
                // The 2 is the ICC function type, which fixes how many parameters are read from
                // the array: four for type 2.
                ASSERT_EQ(IccProfSetBlueTRCtagParam(p.h, 2, para), IccProfErrNone);
                ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
            }
            EngineProfile e(path);
            ASSERT_NE(e.h, nullptr);
            EXPECT_EQ(icctest::storedTagType(e.h, cmsSigRedTRCTag), sig("curv"));
            EXPECT_EQ(icctest::storedTagType(e.h, cmsSigGreenTRCTag), sig("curv"));
            // Version 2 lacks 'para': the curve is sampled into a table.
            const bool v2 = version < 4.0;
            EXPECT_EQ(icctest::storedTagType(e.h, cmsSigBlueTRCTag), sig(v2 ? "curv" : "para"));
            // All three curves stay owned by the profile object and are released when it closes.
            const auto* r = static_cast<const cmsToneCurve*>(cmsReadTag(e.h, cmsSigRedTRCTag));
            const auto* g = static_cast<const cmsToneCurve*>(cmsReadTag(e.h, cmsSigGreenTRCTag));
            const auto* b = static_cast<const cmsToneCurve*>(cmsReadTag(e.h, cmsSigBlueTRCTag));
            ASSERT_TRUE(r && g && b);
            EXPECT_NEAR(cmsEvalToneCurveFloat(r, 0.5f), std::pow(0.5, 2.2), 2e-3); // 8.8 fixed gamma
            EXPECT_EQ(cmsGetToneCurveEstimatedTableEntries(g), cmsUInt32Number(tableSize));
            if (v2)
                EXPECT_EQ(cmsGetToneCurveEstimatedTableEntries(b), 1024u);
            else
                EXPECT_EQ(cmsGetToneCurveParametricType(b), 3); // the engine counts ICC type 2 as 3
            // The break of a type 2 curve lies at -b/a, about -0.055, so all these points are on
            // the power branch. At x = 0 the expected value is 0.052133^2.4 + 0.01, about 0.0108,
            // which shows that the offset c was not lost.
            for (const double x : {0.0, 0.01, 0.5, 0.9})
                EXPECT_NEAR(cmsEvalToneCurveFloat(b, float(x)), std::pow(para[1] * x + para[2], para[0]) + para[3],
                            v2 ? 5e-5 : 1e-4)
                    << x;

            int32_t h = 0;
            ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
            int32_t count = 0;
            uint32_t type = 0;
            double gamma = 0;
            ASSERT_EQ(IccProfGetRedTRCtagInfo(h, &count, &type), IccProfErrNone);
            // In a 'curv' tag a count of 1 means that the single entry is a gamma exponent and not
            // a table.
            EXPECT_EQ(count, 1);
            EXPECT_EQ(type, sig("curv"));
            ASSERT_EQ(IccProfGetRedTRCtagGamma(h, &gamma), IccProfErrNone);
            // A gamma is stored in steps of 1/256, so rounding costs at most 1/512. 2.2 * 256 is
            // 563.2, stored as 563, which reads back as 2.19921875.
            EXPECT_NEAR(gamma, 2.2, 1.0 / 512);

            ASSERT_EQ(IccProfGetGreenTRCtagInfo(h, &count, &type), IccProfErrNone);
            EXPECT_EQ(count, tableSize);
            EXPECT_EQ(type, sig("curv"));
            // A sampled table has no single exponent, so the gamma getter must report an error
            // instead of making one up.
            EXPECT_NE(IccProfGetGreenTRCtagGamma(h, &gamma), IccProfErrNone);
            // The entries getter takes no buffer size. The caller has to provide room for the
            // count reported by the info call, which was checked against tableSize just above.
            std::vector<double> back(static_cast<size_t>(tableSize));
            ASSERT_EQ(IccProfGetGreenTRCtagEntries(h, back.data()), IccProfErrNone);
            // The stored entries are 16-bit, so they are compared with the rounded input and not
            // the raw doubles. ASSERT stops at the first bad entry instead of printing up to 1024
            // failures.
            for (int i = 0; i < tableSize; ++i)
                ASSERT_DOUBLE_EQ(back[size_t(i)], u16(table[size_t(i)])) << i;

            ASSERT_EQ(IccProfGetBlueTRCtagInfo(h, &count, &type), IccProfErrNone);
            // Starting at 99 means the later check for function type 2 can pass only if the getter
            // really wrote the value.
            uint16_t fn = 99;
            // Seven is the largest parameter count of an ICC parametric curve. Type 2 uses four,
            // and the last three must still be zero after the call.
            double params[7] = {0};
            if (v2) {
                EXPECT_EQ(count, 1024);
                EXPECT_EQ(type, sig("curv"));
                EXPECT_NE(IccProfGetBlueTRCtagParams(h, &fn, params), IccProfErrNone);
            } else {
                EXPECT_EQ(count, 4);
                // The number is the four characters 'para' as a big-endian signature.
                EXPECT_EQ(type, 0x70617261u);
                ASSERT_EQ(IccProfGetBlueTRCtagParams(h, &fn, params), IccProfErrNone);
                EXPECT_EQ(fn, 2);
                // Parameters are stored in steps of 1/65536: 2.4 becomes 157286 steps and reads
                // back as about 2.399994, well within the tolerance.
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(params[i], para[i], 1.0 / 65536) << i;
                for (int i = 4; i < 7; ++i)
                    EXPECT_EQ(params[i], 0.0);
            }
            // Red was written as a gamma and is a 'curv' tag in both versions, so asking for
            // parameters must fail even in the version 4 file.
            EXPECT_NE(IccProfGetRedTRCtagParams(h, &fn, params), IccProfErrNone);
            EXPECT_EQ(IccProfClose(h), IccProfErrNone);

            expectDumpReads(path, version, {"'rTRC'", "'gTRC'", "'bTRC'"});
        }
    }
}

TEST(ProfileKitToneCurves, ParametricTypeThreeKeepsAllFiveParameters)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("p3.icc");
    // The sRGB curve as g, a, b, c, d: (a x + b)^g from d upwards and c x below it. All five
    // values differ, so a dropped or swapped parameter is noticed.
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    {
        Handle p;
        // This needs a version 4 profile; in version 2 the curve would be sampled into a table and
        // there would be no parameters to read back.
        writeDisplayHeader(p.h, 4.2);
        ASSERT_EQ(IccProfSetRedTRCtagParam(p.h, 3, srgb), IccProfErrNone);
        ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
    }
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
    int32_t count = 0;
    uint32_t type = 0;
    uint16_t fn = 0;
    double params[7] = {0};
    ASSERT_EQ(IccProfGetRedTRCtagInfo(h, &count, &type), IccProfErrNone);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(IccProfGetRedTRCtagParams(h, &fn, params), IccProfErrNone);
    EXPECT_EQ(fn, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(params[i], srgb[i], 1.0 / 65536) << i;
    IccProfClose(h);
}

TEST(ProfileKitAdaptation, BradfordChadAndD50WhitePoint)
{
    const double white[3] = {95.047, 100.0, 108.883}; // D65 at 100 cd/m2
    double m[9];
    ASSERT_EQ(IccProfGetChromaticAdaptationTransformsByBradford(white[0], white[1], white[2], m), IccProfErrNone);
    // Published Bradford D65 to D50 matrix.
    const double published[9] = {1.0478112,  0.0228866,  -0.0501270, 0.0295424, 0.9904844,
                                 -0.0170491, -0.0092345, 0.0150436,  0.7521316};
    // The tolerance is loose because the published matrix aims at a slightly different D50. Its
    // last row takes this white to a Z of about 0.8252, while the target used below is 0.8249.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], published[i], 6e-4) << i;
    // It takes the white, whatever its luminance, onto the D50 PCS white.
    const double w[3] = {white[0] / 100, 1.0, white[2] / 100};
    const double d50[3] = {0.9642, 1.0, 0.8249};
    // The matrix is row-major: row r starts at m[r * 3]. This check is exact to double precision,
    // unlike the comparison with the published figures, because the matrix is computed for this
    // very white.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m[r * 3] * w[0] + m[r * 3 + 1] * w[1] + m[r * 3 + 2] * w[2], d50[r], 1e-12);
    double X, Y, Z;
    // The white is passed both as the colour and as the reference white, so the result has to be
    // the D50 white itself, with Y brought from 100 down to 1.
    ASSERT_EQ(IccProfMeasuredXYZToAdaptedXYZByBradford(white[0], white[1], white[2], 0, 0, 0, white[0], white[1],
                                                       white[2], &X, &Y, &Z),
              IccProfErrNone);
    EXPECT_NEAR(X, d50[0], 1e-12);
    EXPECT_NEAR(Y, d50[1], 1e-12);
    EXPECT_NEAR(Z, d50[2], 1e-12);
    // A colour is scaled by the white luminance and adapted with the same matrix.
    ASSERT_EQ(
        IccProfMeasuredXYZToAdaptedXYZByBradford(41.24, 21.26, 1.93, 0, 0, 0, white[0], white[1], white[2], &X, &Y, &Z),
        IccProfErrNone);
    // 41.24 over the white's 100 gives 0.4124, and the first row then yields an X of about 0.436,
    // in line with the red primary written to the profile below.
    EXPECT_NEAR(X, m[0] * 0.4124 + m[1] * 0.2126 + m[2] * 0.0193, 1e-12);
    EXPECT_NEAR(Y, m[3] * 0.4124 + m[4] * 0.2126 + m[5] * 0.0193, 1e-12);

    for (double version : {2.2, 4.2}) {
        twqz_test::TempDir dir;
        const std::string path = dir.file("chad.icc");
        {
            Handle p;
            writeDisplayHeader(p.h, version);
            ASSERT_EQ(IccProfSetCHADtag(p.h, m), IccProfErrNone);
            ASSERT_EQ(IccProfSetWTPTtag(p.h, 0.9642, 1.0, 0.8249), IccProfErrNone);
            // Only Y carries the luminance in this tag, so X and Z are written as zero.
            ASSERT_EQ(IccProfSetLUMItag(p.h, 0, 120.5, 0), IccProfErrNone);
            ASSERT_EQ(IccProfSetRedXYZtag(p.h, 0.4361, 0.2225, 0.0139), IccProfErrNone);
            ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
        }
        EngineProfile e(path);
        ASSERT_NE(e.h, nullptr);
        const auto* chad = static_cast<const double*>(cmsReadTag(e.h, cmsSigChromaticAdaptationTag));
        ASSERT_NE(chad, nullptr);
        // The tag holds its numbers in steps of 1/65536, so rounding alone can shift an element by
        // about 0.8e-5; 2e-5 leaves a little room above that.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(chad[i], m[i], 2e-5) << i;
        const auto* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(e.h, cmsSigMediaWhitePointTag));
        ASSERT_NE(wtpt, nullptr);
        EXPECT_NEAR(wtpt->X, 0.9642, 2e-5);
        EXPECT_NEAR(wtpt->Y, 1.0, 2e-5);
        EXPECT_NEAR(wtpt->Z, 0.8249, 2e-5);
        const auto* lumi = static_cast<const cmsCIEXYZ*>(cmsReadTag(e.h, cmsSigLuminanceTag));
        ASSERT_NE(lumi, nullptr);
        EXPECT_NEAR(lumi->Y, 120.5, 2e-4);

        int32_t h = 0;
        ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
        double back[9];
        ASSERT_EQ(IccProfGetCHADtag(h, back), IccProfErrNone);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(back[i], m[i], 2e-5);
        double lY = 0;
        // Null is accepted for the components the caller does not want.
        ASSERT_EQ(IccProfGetLUMItag(h, nullptr, &lY, nullptr), IccProfErrNone);
        EXPECT_NEAR(lY, 120.5, 2e-4);
        ASSERT_EQ(IccProfGetRedXYZtag(h, &X, &Y, &Z), IccProfErrNone);
        EXPECT_NEAR(X, 0.4361, 2e-5);
        // Only the red primary was written, so the green one must be reported as absent and not as
        // zeros or as red's values.
        EXPECT_EQ(IccProfGetGreenXYZtag(h, &X, &Y, &Z), IccProfErrTagNotFound);
        IccProfClose(h);
        expectDumpReads(path, version, {"'chad'", "'wtpt'", "'lumi'"});
    }
}

TEST(ProfileKitTexts, VersionFourDescriptionAndDscmInEnglishAndJapanese)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("texts4.icc");
    {
        Handle p;
        writeDisplayHeader(p.h, 4.2);
        ASSERT_EQ(IccProfV4SetDESCtag(p.h, kEn, kUS, "Display"), IccProfErrNone);
        // A second call with another language and country adds an entry and leaves the first one
        // in place, which is why the count below is 2. The codes are two ASCII letters in one
        // 16-bit number, so 0x6A61 is "ja".
        ASSERT_EQ(IccProfV4SetDESCtag(p.h, kJa, kJP, kJapanese), IccProfErrNone);
        ASSERT_EQ(IccProfV4SetCPRTtag(p.h, kEn, kUS, "Copyright 2026"), IccProfErrNone);
        ASSERT_EQ(IccProfSetDSCMtag(p.h, kEn, kUS, "Display"), IccProfErrNone);
        ASSERT_EQ(IccProfSetDSCMtag(p.h, kJa, kJP, kJapanese), IccProfErrNone);
        ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
    }
    EngineProfile e(path);
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(icctest::storedTagType(e.h, cmsSigProfileDescriptionTag), sig("mluc"));
    // The engine's name for this tag stands for the 'dscm' signature, so this reads what the
    // separate DSCM setter wrote.
    EXPECT_EQ(icctest::storedTagType(e.h, cmsSigProfileDescriptionMLTag), sig("mluc"));
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionTag, "en", "US"), "Display");
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionTag, "ja", "JP"), kJapanese);
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionMLTag, "en", "US"), "Display");
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionMLTag, "ja", "JP"), kJapanese);
    EXPECT_EQ(icctest::mluText(e.h, cmsSigCopyrightTag, "en", "US"), "Copyright 2026");

    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
    int32_t count = 0;
    ASSERT_EQ(IccProfV4GetNumDESCtag(h, &count), IccProfErrNone);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(IccProfGetNumDSCMtag(h, &count), IccProfErrNone);
    EXPECT_EQ(count, 2);
    uint16_t lang = 0, country = 0;
    // The text getters take no length, so each buffer passed to them has to have the full
    // ICCPROF_TEXT_CAPACITY.
    char buf[ICCPROF_TEXT_CAPACITY];
    // Indexes start at 0 and follow the order in which the texts were set, so 1 is the Japanese
    // entry.
    ASSERT_EQ(IccProfGetDSCMtagByIndex(h, 1, &lang, &country, buf), IccProfErrNone);
    EXPECT_EQ(lang, kJa);
    EXPECT_EQ(country, kJP);
    EXPECT_STREQ(buf, kJapanese);
    ASSERT_EQ(IccProfV4GetDESCtagByIndex(h, 0, &lang, &country, buf), IccProfErrNone);
    EXPECT_EQ(lang, kEn);
    EXPECT_EQ(country, kUS);
    EXPECT_STREQ(buf, "Display");
    // With two entries the valid indexes are 0 and 1, which makes 2 the first one out of range.
    EXPECT_EQ(IccProfGetDSCMtagByIndex(h, 2, &lang, &country, buf), IccProfErrIndexOutOfRange);
    IccProfClose(h);
    expectDumpReads(path, 4.2, {});
}

TEST(ProfileKitTexts, VersionTwoDescriptionIsOnePlainText)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("texts2.icc");
    {
        Handle p;
        writeDisplayHeader(p.h, 2.2);
        ASSERT_EQ(IccProfV2SetDESCtag(p.h, "RK119(00001234)_TW_sRGB"), IccProfErrNone);
        ASSERT_EQ(IccProfV2SetCPRTtag(p.h, "Copyright 2026"), IccProfErrNone);
        // The private tag is written to the version 2 file as well; it is the one tag the dump
        // check allows to stay undecoded.
        ASSERT_EQ(IccProfSetDSCMtag(p.h, kEn, kUS, "RK119(00001234)_TW_sRGB"), IccProfErrNone);
        ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
    }
    EngineProfile e(path);
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(icctest::storedTagType(e.h, cmsSigProfileDescriptionTag), sig("desc"));
    EXPECT_EQ(icctest::storedTagType(e.h, cmsSigCopyrightTag), sig("text"));
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
    char buf[ICCPROF_TEXT_CAPACITY];
    ASSERT_EQ(IccProfV2GetDESCtag(h, buf), IccProfErrNone);
    EXPECT_STREQ(buf, "RK119(00001234)_TW_sRGB");
    IccProfClose(h);
    expectDumpReads(path, 2.2, {"RK119(00001234)_TW_sRGB"});
}

TEST(ProfileKitTexts, ReplacingTheDescriptionOfAnOpenedProfileKeepsItsHeader)
{
    twqz_test::TempDir dir;
    const std::string src = dir.file("src.icc"), dst = dir.file("dst.icc");
    {
        Handle p;
        writeDisplayHeader(p.h, 4.2);
        ASSERT_EQ(IccProfV4SetDESCtag(p.h, kEn, kUS, "Old"), IccProfErrNone);
        ASSERT_EQ(IccProfSetDSCMtag(p.h, kEn, kUS, "Old"), IccProfErrNone);
        ASSERT_EQ(IccProfSave(p.h, src.c_str()), IccProfErrNone);
    }
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(src.c_str(), &h), IccProfErrNone);
    // Setting a text for one locale keeps the other locales, so the whole tag is removed first;
    // otherwise old translations could outlive the replacement.
    ASSERT_EQ(IccProfDeleteTag(h, IccProfStrToSig("desc")), IccProfErrNone);
    ASSERT_EQ(IccProfV4SetDESCtag(h, kEn, kUS, "New"), IccProfErrNone);
    ASSERT_EQ(IccProfV4SetDESCtag(h, kJa, kJP, "New"), IccProfErrNone);
    ASSERT_EQ(IccProfDeleteTag(h, IccProfStrToSig("dscm")), IccProfErrNone);
    // Deleting a tag that is already gone is reported as an error, so callers replacing an
    // optional tag must expect this code.
    EXPECT_EQ(IccProfDeleteTag(h, IccProfStrToSig("dscm")), IccProfErrTagNotFound);
    ASSERT_EQ(IccProfSetDSCMtag(h, kEn, kUS, "New"), IccProfErrNone);
    ASSERT_EQ(IccProfSave(h, dst.c_str()), IccProfErrNone);
    IccProfClose(h);

    EngineProfile e(dst);
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionTag, "ja", "JP"), "New");
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionMLTag, "en", "US"), "New");
    // The CMM type and the creator were set before the first save and not touched since. Reading
    // them from the raw bytes shows that they survived both the reopening and the second save.
    const auto bytes = icctest::fileBytes(dst);
    EXPECT_EQ(icctest::be32(bytes, 4), sig("appl"));
    EXPECT_EQ(icctest::be32(bytes, 80), sig("Vora"));
}

TEST(ProfileKitTexts, LongTextIsCutAtACharacterBoundary)
{
    Handle p;
    std::string text;
    // The loop builds 3600 bytes of text made only of three-byte characters.
    for (int i = 0; i < 200; ++i)
        text += kJapanese; // 18 bytes each
    ASSERT_EQ(IccProfSetDSCMtag(p.h, kJa, kJP, text.c_str()), IccProfErrNone);
    uint16_t lang, country;
    char buf[ICCPROF_TEXT_CAPACITY];
    ASSERT_EQ(IccProfGetDSCMtagByIndex(p.h, 0, &lang, &country, buf), IccProfErrNone);
    const std::string got(buf);
    EXPECT_LE(got.size(), size_t(ICCPROF_TEXT_CAPACITY - 1));
    // A length that is not a multiple of three would mean a character cut in half: 1000 bytes, for
    // instance, would be 333 characters and one stray byte.
    EXPECT_EQ(got.size() % 3, 0u);
    EXPECT_EQ(got, text.substr(0, got.size()));
}

TEST(ProfileKitVcgt, LinearVideoCardGamma)
{
    for (double version : {2.2, 4.2}) {
        twqz_test::TempDir dir;
        const std::string path = dir.file("vcgt.icc");
        {
            Handle p;
            writeDisplayHeader(p.h, version);
            ASSERT_EQ(IccProfSetVCGTTagLiner(p.h), IccProfErrNone);
            ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
        }
        EngineProfile e(path);
        ASSERT_NE(e.h, nullptr);
        EXPECT_EQ(icctest::storedTagType(e.h, cmsSigVcgtTag), sig("vcgt"));
        // For this tag the engine returns an array of three curve pointers, for red, green and
        // blue, owned by the profile.
        auto* const* curves = static_cast<cmsToneCurve* const*>(cmsReadTag(e.h, cmsSigVcgtTag));
        ASSERT_NE(curves, nullptr);
        for (int c = 0; c < 3; ++c)
            for (float x : {0.0f, 0.25f, 0.5f, 1.0f})
                EXPECT_NEAR(cmsEvalToneCurveFloat(curves[c], x), x, 1e-4);
        expectDumpReads(path, version, {"VideoCardGammaTable"});
    }
}

TEST(ProfileKitDisplayProfile, MeasuredDisplayBecomesAWorkingMatrixProfile)
{
    // sRGB primaries on a D65 white of 120 cd/m2, adapted to D50 as the profile writer does.
    const double white[3] = {0.9505 * 120, 120.0, 1.089 * 120};
    const double prim[3][3] = {{0.4124 * 120, 0.2126 * 120, 0.0193 * 120},
                               {0.3576 * 120, 0.7152 * 120, 0.1192 * 120},
                               {0.1805 * 120, 0.0722 * 120, 0.9505 * 120}};
    for (double version : {2.2, 4.2}) {
        SCOPED_TRACE(version);
        twqz_test::TempDir dir;
        const std::string path = dir.file("display.icc");
        {
            Handle p;
            writeDisplayHeader(p.h, version);
            double chad[9];
            ASSERT_EQ(IccProfGetChromaticAdaptationTransformsByBradford(white[0], white[1], white[2], chad),
                      IccProfErrNone);
            ASSERT_EQ(IccProfSetCHADtag(p.h, chad), IccProfErrNone);
            // The white point tag holds D50 because the colours are already adapted; the matrix in
            // 'chad' and the luminance tag keep the link to the measured white.
            ASSERT_EQ(IccProfSetWTPTtag(p.h, 0.9642, 1.0, 0.8249), IccProfErrNone);
            ASSERT_EQ(IccProfSetLUMItag(p.h, 0, white[1], 0), IccProfErrNone);
            using Setter = IccProfError (*)(int32_t, double, double, double);
            // The three setters share one signature, so the loop can pair row c of the primaries
            // with its tag.
            const Setter set[3] = {IccProfSetRedXYZtag, IccProfSetGreenXYZtag, IccProfSetBlueXYZtag};
            for (int c = 0; c < 3; ++c) {
                double X, Y, Z;
                ASSERT_EQ(IccProfMeasuredXYZToAdaptedXYZByBradford(prim[c][0], prim[c][1], prim[c][2], 0, 0, 0,
                                                                   white[0], white[1], white[2], &X, &Y, &Z),
                          IccProfErrNone);
                ASSERT_EQ(set[c](p.h, X, Y, Z), IccProfErrNone);
            }
            ASSERT_EQ(IccProfSetRedTRCtagGamma(p.h, 2.2), IccProfErrNone);
            ASSERT_EQ(IccProfSetGreenTRCtagGamma(p.h, 2.2), IccProfErrNone);
            ASSERT_EQ(IccProfSetBlueTRCtagGamma(p.h, 2.2), IccProfErrNone);
            ASSERT_EQ(IccProfSetVCGTTagLiner(p.h), IccProfErrNone);
            ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
        }
        EngineProfile e(path);
        ASSERT_NE(e.h, nullptr);
        // This holds only if all three primaries and all three tone curves are present, so a
        // missing tag is caught before the transform is built.
        EXPECT_TRUE(cmsIsMatrixShaper(e.h));
        cmsHPROFILE xyz = cmsCreateXYZProfile();
        // Double formats on both sides, with optimisation off, let the engine evaluate the curves
        // and the matrix directly, without precalculated tables that would add their own error.
        cmsHTRANSFORM t =
            cmsCreateTransform(e.h, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(t, nullptr);
        const double rgbWhite[3] = {1, 1, 1}, rgbHalf[3] = {0.5, 0.5, 0.5};
        // Here h is the XYZ result for half grey, not a profile handle.
        cmsCIEXYZ w, h;
        cmsDoTransform(t, rgbWhite, &w, 1);
        cmsDoTransform(t, rgbHalf, &h, 1);
        EXPECT_NEAR(w.X, 0.9642, 3e-4);
        EXPECT_NEAR(w.Y, 1.0, 3e-4);
        EXPECT_NEAR(w.Z, 0.8249, 3e-4);
        // White has Y = 1, so half grey has a Y equal to the tone curve's value, 0.5^2.2 or about
        // 0.218. The white alone would not notice a wrong gamma, since 1 raised to any power is 1.
        EXPECT_NEAR(h.Y, std::pow(0.5, 2.2), 2e-3);
        cmsDeleteTransform(t);
        cmsCloseProfile(xyz);
        expectDumpReads(path, version, {"'rXYZ'", "'vcgt'"});
    }
}

TEST(ProfileKitTexts, TagsSharingDataInTheFileStayApartWhenOneChanges)
{
    twqz_test::TempDir dir;
    const std::string src = dir.file("shared.icc"), dst = dir.file("changed.icc");
    {
        // The source file is made with LittleCMS directly, because cmsLinkTag can make two tags
        // point at the same data.
        cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
        cmsSetDeviceClass(h, cmsSigDisplayClass);
        cmsSetColorSpace(h, cmsSigRgbData);
        cmsSetPCS(h, cmsSigXYZData);
        cmsSetProfileVersion(h, 4.2);
        cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
        ASSERT_TRUE(cmsWriteTag(h, cmsSigRedTRCTag, g));
        // cmsWriteTag keeps its own copy, so the curve is freed here, and the text further down in
        // the same way.
        cmsFreeToneCurve(g);
        ASSERT_TRUE(cmsLinkTag(h, cmsSigGreenTRCTag, cmsSigRedTRCTag));
        cmsMLU* m = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(m, "en", "US", "Shared");
        ASSERT_TRUE(cmsWriteTag(h, cmsSigProfileDescriptionTag, m));
        cmsMLUfree(m);
        ASSERT_TRUE(cmsLinkTag(h, cmsSigProfileDescriptionMLTag, cmsSigProfileDescriptionTag));
        ASSERT_TRUE(cmsSaveProfileToFile(h, src.c_str()));
        cmsCloseProfile(h);
    }
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(src.c_str(), &h), IccProfErrNone);
    // From here one tag of each linked pair is touched: red gets a new gamma while green must keep
    // the old one, and 'desc' is deleted while 'dscm' must keep its text.
    ASSERT_EQ(IccProfSetRedTRCtagGamma(h, 2.4), IccProfErrNone);
    ASSERT_EQ(IccProfDeleteTag(h, IccProfStrToSig("desc")), IccProfErrNone);
    ASSERT_EQ(IccProfSave(h, dst.c_str()), IccProfErrNone);
    IccProfClose(h);

    EngineProfile e(dst);
    ASSERT_NE(e.h, nullptr);
    const auto* red = static_cast<const cmsToneCurve*>(cmsReadTag(e.h, cmsSigRedTRCTag));
    const auto* green = static_cast<const cmsToneCurve*>(cmsReadTag(e.h, cmsSigGreenTRCTag));
    ASSERT_TRUE(red && green);
    // 2.4 is stored as 614/256, about 2.3984, so the tolerance of 0.01 covers the rounding and
    // still tells 2.4 clearly from 1.8.
    EXPECT_NEAR(cmsEstimateGamma(red, 0.01), 2.4, 0.01);
    EXPECT_NEAR(cmsEstimateGamma(green, 0.01), 1.8, 0.01);
    EXPECT_FALSE(cmsIsTag(e.h, cmsSigProfileDescriptionTag));
    EXPECT_EQ(icctest::mluText(e.h, cmsSigProfileDescriptionMLTag, "en", "US"), "Shared");
}

TEST(ProfileKitTexts, LocalisedDescriptionInAVersionTwoProfileIsStoredAsItsPlainForm)
{
    // A version 2 file has no multi-localised text type; the first localisation is kept.
    twqz_test::TempDir dir;
    const std::string path = dir.file("v24.icc");
    {
        Handle p;
        writeDisplayHeader(p.h, 2.4);
        // The order of these two calls matters: English is set first, so it is the text that must
        // remain in the file.
        ASSERT_EQ(IccProfV4SetDESCtag(p.h, kEn, kUS, "English"), IccProfErrNone);
        ASSERT_EQ(IccProfV4SetDESCtag(p.h, kJa, kJP, kJapanese), IccProfErrNone);
        ASSERT_EQ(IccProfSave(p.h, path.c_str()), IccProfErrNone);
    }
    EngineProfile e(path);
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(icctest::storedTagType(e.h, cmsSigProfileDescriptionTag), sig("desc"));
    int32_t h = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &h), IccProfErrNone);
    char buf[ICCPROF_TEXT_CAPACITY];
    // The plain getter needs no language, since the stored 'desc' text is read back as a single
    // string.
    ASSERT_EQ(IccProfV2GetDESCtag(h, buf), IccProfErrNone);
    EXPECT_STREQ(buf, "English");
    IccProfClose(h);
    expectDumpReads(path, 2.4, {"English"});
}
