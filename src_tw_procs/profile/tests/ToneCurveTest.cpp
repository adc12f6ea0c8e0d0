/*
 * Checks how tone curves are read from a profile, evaluated, and built from a request. The
 * ToneCurve tests write a red curve to a real file, reopen it and read it with IccProf_GetTRC, so
 * the values have passed through the file's number formats and are compared with tolerances. The
 * remaining tests need no file: they evaluate hand-made records, parse curve blocks from a byte
 * array and call the L* level function directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "profile/IccProfHelpers.h"
#include "profile/tests/ProfileFixture.h"
#include "profilekit/ProfileKit.h"

namespace {

constexpr double kTableStep = 1.0 / 65535; // entries are stored as 16-bit values

using ToneCurve = ProfileFixture;

// A saved and reopened profile whose red curve is set by `setRed`; the handle is closed by the caller.
int32_t profileWithRed(const std::string& path, const std::function<void(int32_t)>& setRed)
{
    // Stays 0 if the creation fails; the EXPECT macros record failures but let the helper run on
    // to its return.
    int32_t h = 0;
    EXPECT_EQ(IccProfCreate(&h), IccProfErrNone);
    IccProfSetProfClass(h, IccProfStrToSig("mntr"));
    IccProfSetColorSpace(h, IccProfStrToSig("RGB "));
    IccProfSetPCS(h, IccProfStrToSig("XYZ "));
    // Version 4, which keeps parametric curves as such.
    IccProfSetVersion(h, 4.2);
    setRed(h);
    // Green and blue get plain linear curves to complete the set; only red is read back.
    IccProfSetGreenTRCtagGamma(h, 1.0);
    IccProfSetBlueTRCtagGamma(h, 1.0);
    EXPECT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
    // Closing and reopening makes the test see the stored curve and not what the first handle
    // still holds in memory.
    IccProfClose(h);
    int32_t opened = 0;
    EXPECT_EQ(IccProfOpen(path.c_str(), &opened), IccProfErrNone);
    return opened;
}

int32_t profileWithRedTable(const std::string& path, const std::vector<double>& entries)
{
    // ASSERT_EQ needs a function that returns void, which the lambda is and this helper is not. It
    // leaves only the lambda, so the profile is still saved and reopened after a failure.
    return profileWithRed(path, [&](int32_t h) {
        ASSERT_EQ(IccProfSetRedTRCtagEntries(h, static_cast<int32_t>(entries.size()), entries.data()), IccProfErrNone);
    });
}

std::vector<double> ramp(int count)
{
    // Runs from exactly 0 to exactly 1, so the first entry is the minimum and the last the
    // maximum, as the reader demands. The count must be at least 2 because of the division by
    // count - 1.
    std::vector<double> e(count);
    for (int i = 0; i < count; ++i)
        e[i] = std::pow(static_cast<double>(i) / (count - 1), 2.2);
    return e;
}

} // namespace

// How a sampled curve of each size is taken: kept, spread over 1024, thinned to 1024, or refused.
TEST_F(ToneCurve, TablesAreKeptSpreadThinnedOrRefusedBySize)
{
    struct Case {
        const char* what;
        std::vector<double> entries;
        int32_t result;
        size_t size; // of the curve read, when accepted
    };
    // Entries 1 to 31 of the ramp are below 0.01, so the first entry is no longer the smallest.
    std::vector<double> firstNotMinimum = ramp(256);
    firstNotMinimum[0] = 0.01;
    // Entry 254 now exceeds the last one, 1.0 against 0.99.
    std::vector<double> lastNotMaximum = ramp(256);
    lastNotMaximum[254] = 1.0;
    lastNotMaximum[255] = 0.99;
    // The accepted sizes are powers of two from 64 up. 256 and 1024 keep their size and the others
    // become 1024 entries; 32 is a power of two but too short.
    const std::vector<Case> cases = {
        {"256 kept", ramp(256), 0, 256},
        {"1024 kept", ramp(1024), 0, 1024},
        {"64 spread", ramp(64), 0, 1024},
        {"128 spread", ramp(128), 0, 1024},
        {"512 spread", ramp(512), 0, 1024},
        {"2048 thinned", ramp(2048), 0, 1024},
        {"4096 thinned", ramp(4096), 0, 1024},
        {"100 not a power of two", ramp(100), 1, 0},
        {"32 too short", ramp(32), 1, 0},
        {"first entry not the minimum", firstNotMinimum, 1, 0},
        {"last entry not the maximum", lastNotMaximum, 1, 0},
        {"all zero", std::vector<double>(256, 0.0), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t h = profileWithRedTable(dir_.file("t.icc"), c.entries);
        IccProfTRC curve;
        // A marker no accepted curve would have, used to show that a refusal does not write to the
        // record.
        curve.gamma = -1;
        ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &curve), c.result);
        if (c.result == 0) {
            EXPECT_EQ(curve.kind, IccProfTRCTable);
            ASSERT_EQ(curve.table.size(), c.size);
            EXPECT_NEAR(curve.table.front(), c.entries.front(), kTableStep);
        } else {
            EXPECT_EQ(curve.gamma, -1) << "a refused curve leaves the output alone";
        }
        IccProfClose(h);
    }
}

TEST_F(ToneCurve, SixtyFourEntriesSpreadLinearlyWithTheTopIntervalRisingToOne)
{
    const std::vector<double> e = ramp(64);
    const int32_t h = profileWithRedTable(dir_.file("t.icc"), e);
    IccProfTRC curve;
    ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &curve), 0);
    IccProfClose(h);
    ASSERT_EQ(curve.table.size(), 1024u);
    // Each of the 64 entries covers 1024 / 64 = 16 outputs, so output 16 j + t lies t/16 of the
    // way from entry j to the next. For j = 1 and t = 5 that is output 21. Entry 63 has no
    // successor and heads for 1.0.
    for (int j = 0; j < 64; ++j) {
        const double next = j == 63 ? 1.0 : e[j + 1];
        for (int t : {0, 5, 15}) {
            SCOPED_TRACE(16 * j + t);
            EXPECT_NEAR(curve.table[16 * j + t], e[j] + (next - e[j]) * t / 16.0, 2 * kTableStep);
        }
    }
    // The last entry read is 1.0, so the top interval stays at 1.0.
    EXPECT_NEAR(curve.table[1023], 1.0, kTableStep);
}

TEST_F(ToneCurve, FourThousandEntriesKeepEveryFourthThenTheLast)
{
    std::vector<double> e = ramp(4096);
    e[4095] = 1.0;
    const int32_t h = profileWithRedTable(dir_.file("t.icc"), e);
    IccProfTRC curve;
    ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &curve), 0);
    IccProfClose(h);
    ASSERT_EQ(curve.table.size(), 1024u);
    // Output j is entry 4 j, so 1022 comes from entry 4088.
    for (int j : {0, 1, 2, 500, 1022})
        EXPECT_NEAR(curve.table[j], e[4 * j], kTableStep) << j;
    // By the same rule this would be entry 4092, about 0.9984, which is over a hundred storage
    // steps below the last entry. The check therefore tells the two apart.
    EXPECT_NEAR(curve.table[1023], e[4095], kTableStep);
}

TEST_F(ToneCurve, GammaAndParametricCurvesAreRead)
{
    int32_t h = profileWithRed(dir_.file("g.icc"), [](int32_t p) { IccProfSetRedTRCtagGamma(p, 2.2); });
    IccProfTRC curve;
    ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &curve), 0);
    EXPECT_EQ(curve.kind, IccProfTRCGamma);
    // A single gamma is stored in steps of 1/256: 2.2 becomes 563/256, about 2.1992.
    EXPECT_NEAR(curve.gamma, 2.2, 1.0 / 256);
    // Only channels 0 to 2 exist, so one past the end and a negative one are both refused.
    EXPECT_EQ(IccProf_GetTRC(h, 3, &curve), 1);
    EXPECT_EQ(IccProf_GetTRC(h, -1, &curve), 1);
    IccProfClose(h);

    // Type 3 comes back with all five of its parameters...
    const double p3[5] = {2.4, 0.947867, 0.052133, 0.077399, 0.04045};
    h = profileWithRed(dir_.file("p.icc"), [&](int32_t p) { IccProfSetRedTRCtagParam(p, 3, p3); });
    ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &curve), 0);
    EXPECT_EQ(curve.kind, IccProfTRCParametric);
    EXPECT_EQ(curve.parametricType, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(curve.parameters[i], p3[i], 1e-4) << i;
    EXPECT_EQ(curve.parameters[5], 0.0);
    EXPECT_EQ(curve.parameters[6], 0.0);

    // ...and is written back as type 2 with g, a, b, c.
    ASSERT_EQ(IccProf_SetTRC(h, ColourNameRed, curve), 0);
    // Read from the same open handle, without saving in between.
    IccProfTRC again;
    ASSERT_EQ(IccProf_GetTRC(h, ColourNameRed, &again), 0);
    EXPECT_EQ(again.parametricType, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(again.parameters[i], p3[i], 1e-4) << i;
    // Type 2 has no fifth parameter, so the 0.04045 of the type 3 curve is gone.
    EXPECT_EQ(again.parameters[4], 0.0);
    IccProfClose(h);
}

TEST(ToneCurveOutput, EachKindAndParametricTypeIsEvaluated)
{
    struct Case {
        const char* what;
        IccProfTRC curve;
        double x;
        double expected;
    };
    // Sets only the parameters given, in the order g, a, b, c, d, e, f; the rest keep the record's
    // defaults.
    auto para = [](uint16_t type, std::vector<double> p) {
        IccProfTRC c;
        c.kind = IccProfTRCParametric;
        c.parametricType = type;
        for (size_t i = 0; i < p.size(); ++i)
            c.parameters[i] = p[i];
        return c;
    };
    IccProfTRC gamma;
    gamma.gamma = 2.0;
    IccProfTRC table;
    table.kind = IccProfTRCTable;
    table.table = {0.0, 0.1, 0.5, 1.0};
    // The table has 4 entries, so 0.4 * 3 = 1.2 picks entry 1 and 0.5 * 3 = 1.5 rounds up to entry
    // 2. Type 3 above d gives 0.5 * 0.6 + 0.1 = 0.4 and below d 2.0 * 0.1 = 0.2. Type 4 adds 0.05
    // above d and 0.01 below it.
    const std::vector<Case> cases = {
        {"gamma", gamma, 0.5, 0.25},
        {"table, nearest entry below", table, 0.4, 0.1},
        {"table, nearest entry above", table, 0.5, 0.5},
        {"table, last", table, 1.0, 1.0},
        {"type 0", para(0, {2.0}), 0.5, 0.25},
        {"type 1 above -b/a", para(1, {2.0, 1.0, -0.2}), 0.7, 0.25},
        {"type 1 below -b/a", para(1, {2.0, 1.0, -0.2}), 0.1, 0.0},
        {"type 2 above", para(2, {1.0, 1.0, -0.2, 0.3}), 0.7, 0.8},
        {"type 2 below", para(2, {1.0, 1.0, -0.2, 0.3}), 0.1, 0.3},
        {"type 3 above d", para(3, {1.0, 0.5, 0.1, 2.0, 0.2}), 0.6, 0.4},
        {"type 3 below d", para(3, {1.0, 0.5, 0.1, 2.0, 0.2}), 0.1, 0.2},
        {"type 4 above d", para(4, {1.0, 0.5, 0.1, 2.0, 0.2, 0.05, 0.01}), 0.6, 0.45},
        {"type 4 below d", para(4, {1.0, 0.5, 0.1, 2.0, 0.2, 0.05, 0.01}), 0.1, 0.21},
        {"type above 4 as type 4", para(9, {1.0, 0.5, 0.1, 2.0, 0.2, 0.05, 0.01}), 0.1, 0.21},
        {"kind above 2 as parametric",
         [&] {
             IccProfTRC c = para(0, {2.0});
             c.kind = 7;
             return c;
         }(),
         0.5, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetIccProfTRCOutputTone(c.curve, c.x), c.expected, 1e-12) << c.what;
}

// Tone curves from a request: the table scales the power's output, the parametric curve its input.
TEST(ToneCurveRequest, CurvesAreBuiltByTypeAndFormWithTheBlackFolded)
{
    // A block is the form, the count and then the values, in the order in which getIccProfTRC
    // reads them.
    auto request = [](int form, int count, std::vector<double> data) {
        vora::FlexByteArray r;
        r.writeInt(form);
        r.writeInt(count);
        for (double v : data)
            r.writeDouble(v, 6);
        return r;
    };
    // Form 0 with a count samples a power: entry 2 of 5 is at 0.5, so it is 0.25 * 0.995 + 0.005 =
    // 0.25375.
    vora::FlexByteArray r = request(0, 5, {2.0});
    IccProfTRC t = getIccProfTRC(r, 100.0, 0.5, true, 1);
    ASSERT_EQ(t.kind, IccProfTRCTable);
    ASSERT_EQ(t.table.size(), 5u);
    const double k = 0.005;
    EXPECT_NEAR(t.table[0], k, 1e-12);
    EXPECT_NEAR(t.table[2], 0.25 * (1 - k) + k, 1e-12);
    EXPECT_NEAR(t.table[4], 1.0, 1e-12);

    // Form 1 carries the entries themselves, and without black folding they come back unchanged.
    r = request(1, 3, {0.0, 0.4, 1.0});
    t = getIccProfTRC(r, 100.0, 0.5, false, 1);
    EXPECT_EQ(t.table, (std::vector<double>{0.0, 0.4, 1.0}));

    // Form 2 carries no values; the entries are computed as L* grey levels from white and black.
    r = request(2, 3, {});
    t = getIccProfTRC(r, 100.0, 0.5, false, 1);
    EXPECT_EQ(t.table, (std::vector<double>{0.0, getLStarGrayLevel(100.0, 0.5, 1, 3), 1.0}));

    // A plain gamma has no place for an offset, so the black is not folded in although it is asked
    // for.
    r = request(0, 0, {2.2});
    t = getIccProfTRC(r, 100.0, 0.5, true, 0);
    EXPECT_EQ(t.kind, IccProfTRCGamma);
    EXPECT_DOUBLE_EQ(t.gamma, 2.2);

    r = request(0, 0, {2.2});
    t = getIccProfTRC(r, 100.0, 0.5, true, 2);
    EXPECT_EQ(t.kind, IccProfTRCParametric);
    EXPECT_EQ(t.parametricType, 2);
    EXPECT_DOUBLE_EQ(t.parameters[0], 2.2);
    EXPECT_DOUBLE_EQ(t.parameters[1], 1 - k);
    EXPECT_DOUBLE_EQ(t.parameters[2], 0.0);
    EXPECT_DOUBLE_EQ(t.parameters[3], k);

    // Other forms of a gamma or parametric curve read nothing and give the all-zero record.
    for (ProfileTRCType type : {0, 2}) {
        // The number written after the empty block must be the next thing read, which shows that
        // only form and count were consumed.
        r = request(1, 0, {});
        r.writeInt(12345);
        t = getIccProfTRC(r, 100.0, 0.5, true, type);
        EXPECT_EQ(t.kind, IccProfTRCGamma);
        EXPECT_EQ(t.gamma, 0.0);
        EXPECT_EQ(r.readInt(), 12345);
    }
}

TEST(ToneCurveRequest, TablesOfUnusableSizeAreRefused)
{
    // Form 2 needs no values, so the count alone causes the refusal. 65537 is just above 65536,
    // and the largest int must be turned down before a table of that size is allocated.
    for (int count : {-1, 0, 1, 65537, 0x7fffffff}) {
        vora::FlexByteArray r;
        r.writeInt(2);
        r.writeInt(count);
        EXPECT_THROW(getIccProfTRC(r, 100.0, 0.5, false, 1), IccProfError) << count;
    }
}

TEST(LStarGrayLevel, EndsAreZeroAndOneAndMiddleStepsFollowLStar)
{
    // The levels are relative to the range from black to white, so the ends are exact even with a
    // black of 0.5.
    EXPECT_EQ(getLStarGrayLevel(100.0, 0.5, 0, 11), 0.0);
    EXPECT_EQ(getLStarGrayLevel(100.0, 0.5, 10, 11), 1.0);
    // Without black the middle step is L* 50: Y = 100 * ((50 + 16) / 116)^3.
    EXPECT_NEAR(getLStarGrayLevel(100.0, 0.0, 1, 3), std::pow(66.0 / 116, 3), 1e-9);
    // Starting from 0 also requires step 1 to lie above the black end. Step 10 is left out, as it
    // was compared exactly above.
    double previous = 0.0;
    for (int step = 1; step < 10; ++step) {
        const double level = getLStarGrayLevel(100.0, 0.5, step, 11);
        EXPECT_GT(level, previous);
        previous = level;
    }
}
