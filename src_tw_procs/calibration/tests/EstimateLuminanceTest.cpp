/*
 * Checks the luminance estimation functions against a monitor simulated in memory, so exact
 * answers can be worked out by hand. A test builds a FakeMonitor, changes its public fields and
 * compares both the returned code and the output values. The fake fills its outputs even when a
 * call is told to fail, so a test passes only if the tested function looks at the return code.
 * Outputs start at values such as -1 to show that a refused call leaves them alone.
 */
#include "calibration/EstimateLuminance.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// A monitor with sRGB primaries, D65 white, identity direct matrix, linear LUTs.
class FakeMonitor : public ALuminanceMonitor {
public:
    FakeMonitor()
    {
        set(pc.red, 0.64, 0.33);
        set(pc.green, 0.30, 0.60);
        set(pc.blue, 0.15, 0.06);
        set(pc.white, 0.3127, 0.3290);
        // Indexes 0, 4 and 8 are the diagonal of the 3x3 matrix stored row by row.
        for (int i = 0; i < 9; ++i)
            matrix[i] = i % 4 == 0 ? 1.0 : 0.0;
        for (int i = 0; i < 256; ++i)
            lut[i] = i / 255.0;
    }

    int32_t getSystemChromaticity(PrimaryColours* out) override
    {
        *out = pc;
        return fail("chroma");
    }
    int32_t getColorMatrixCount(uint16_t* count) override
    {
        *count = matrixCount;
        return fail("count");
    }
    int32_t getColorMatrix(uint16_t index, double* m) override
    {
        // Remembered so that a test can tell which matrix was asked for.
        lastIndex = index;
        for (int i = 0; i < 9; ++i)
            m[i] = matrix[i];
        return fail("matrix");
    }
    int32_t getBrightnessForStep(long* step) override
    {
        *step = brightness;
        return fail("brightness");
    }
    int32_t getRangeBrightnessForStep(long* max, long* min) override
    {
        *max = brightnessMax;
        *min = brightnessMin;
        return fail("brightnessRange");
    }
    int32_t supportedContrast() override { return contrastSupported; }
    int32_t getContrastForStep(long* step) override
    {
        *step = contrast;
        return fail("contrast");
    }
    int32_t getRangeContrastForStep(long* max, long* min) override
    {
        *max = contrastMax;
        *min = contrastMin;
        return fail("contrastRange");
    }
    int32_t getLUT(int channel, double* table) override
    {
        for (int i = 0; i < 256; ++i)
            table[i] = lut[i] * (channel == 1 ? lutScaleRed : 1.0);
        return fail("lut");
    }

    static void set(colour& c, double x, double y)
    {
        c.x = x;
        c.y = y;
    }

    // A call without an entry returns 0, so a test names just the calls that should fail. An entry
    // stays in force until the test overwrites it.
    int32_t fail(const std::string& call) const
    {
        const auto it = failures.find(call);
        return it == failures.end() ? 0 : it->second;
    }

    PrimaryColours pc{};
    double matrix[9];
    double lut[256];
    double lutScaleRed = 1.0;
    uint16_t matrixCount = 3;
    // Matches no index the tests expect, so a matrix that was never read shows up.
    uint16_t lastIndex = 999;
    // These defaults give a ratio of (60 - 20) / (100 - 20) = 0.5, which the two-point case in
    // PatchEstimate relies on.
    long brightness = 60, brightnessMax = 100, brightnessMin = 20;
    int32_t contrastSupported = 0;
    long contrast = 80, contrastMax = 100, contrastMin = 0;
    std::map<std::string, int32_t> failures;
};

TEST(EstimateLuminance, NativeSharesAreTheSrgbLuminanceRow)
{
    FakeMonitor m;
    double r = 0, g = 0, b = 0;
    ASSERT_EQ(GetNativeRGBLuminanceRation(m, &r, &g, &b), 0);
    // The Y row of the sRGB matrix.
    EXPECT_NEAR(r, 0.2126, 1e-4);
    EXPECT_NEAR(g, 0.7152, 1e-4);
    EXPECT_NEAR(b, 0.0722, 1e-4);
    // The sum is held to a far tighter limit than the shares, which are compared with constants
    // rounded to four digits.
    EXPECT_NEAR(r + g + b, 1.0, 1e-12);
}

TEST(EstimateLuminance, DegenerateChromaticitiesAreRefused)
{
    FakeMonitor zero;
    zero.pc = PrimaryColours{}; // what a failed read leaves
    FakeMonitor collinear;
    // The midpoint of red (0.64, 0.33) and blue (0.15, 0.06). The three primaries then span no
    // area, so no luminance shares can be solved from them.
    FakeMonitor::set(collinear.pc.green, 0.395, 0.195); // on the red-blue line
    for (FakeMonitor* m : {&zero, &collinear}) {
        double r = -1, g = -1, b = -1;
        EXPECT_CODE(vora::kErrorInvalidArgument, GetNativeRGBLuminanceRation(*m, &r, &g, &b));
        EXPECT_EQ(r, -1.0);
        double raw = -1;
        // The raw luminance needs the same shares, so it must refuse the same chromaticities.
        EXPECT_CODE(vora::kErrorInvalidArgument, CalcRawLuminance(*m, 100, &raw));
        EXPECT_EQ(raw, -1.0);
    }
}

TEST(EstimateLuminance, DirectMatrix)
{
    FakeMonitor m;
    struct Case {
        uint16_t count, index;
    } const cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 2}, {6, 2}};
    // The expected indexes follow (count - 1) / 2 in integer division: 3 gives 1, while 5 and 6
    // both give 2. A count of 0 stays at index 0.
    for (const Case& c : cases) {
        m.matrixCount = c.count;
        EXPECT_EQ(GetDirectMatrixIndex(m), c.index) << c.count;
    }
    m.matrixCount = 5;
    // An off-diagonal value shows that the elements arrive in their original order; a transposed
    // copy would put 0.25 at index 3.
    m.matrix[1] = 0.25;
    double e[9];
    ASSERT_TRUE(GetDirectMatrix(m).copyToArray(e, 9));
    EXPECT_EQ(m.lastIndex, 2);
    EXPECT_EQ(e[1], 0.25);

    m.failures["matrix"] = static_cast<int32_t>(vora::kErrorTooSmall);
    try {
        GetDirectMatrix(m);
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        ADD_FAILURE() << "no exception";
    } catch (const dxerror_exception& x) {
        EXPECT_CODE(MCCode::MonitorFailed, x.code);
    }
    // vora::kErrorTimeout and vora::kErrorInvalidConnection count as success.
    m.failures["matrix"] = static_cast<int32_t>(vora::kErrorInvalidConnection);
    EXPECT_NO_THROW(GetDirectMatrix(m));
}

TEST(EstimateLuminance, RawLuminance)
{
    FakeMonitor m;
    double raw = -1;
    ASSERT_EQ(CalcRawLuminance(m, 120, &raw), 0);
    EXPECT_NEAR(raw, 120.0, 1e-9); // identity matrix: the shares sum to 1
    // With every channel halved, the panel itself must deliver 120 / 0.5 = 240 to show 120.
    for (int i = 0; i < 9; ++i)
        m.matrix[i] *= 0.5;
    ASSERT_EQ(CalcRawLuminance(m, 120, &raw), 0);
    EXPECT_NEAR(raw, 240.0, 1e-9);

    // Reset after the successful calls, so the last check covers all three refusals below.
    raw = -1;
    EXPECT_CODE(vora::kErrorInvalidArgument, CalcRawLuminance(m, 0, &raw));
    // An all-zero matrix passes no light, so the division by the weighted sum has no answer.
    for (double& v : m.matrix)
        v = 0;
    EXPECT_CODE(vora::kErrorInvalidArgument, CalcRawLuminance(m, 120, &raw));
    // The matrix is still zero here, so this also shows that a failed count read is reported ahead
    // of the unusable matrix.
    m.failures["count"] = static_cast<int32_t>(vora::kErrorGeneral);
    EXPECT_CODE(MCCode::MonitorFailed, CalcRawLuminance(m, 120, &raw));
    EXPECT_EQ(raw, -1.0);
}

TEST(EstimateLuminance, BrightnessStepsWithAndWithoutContrast)
{
    // With contrast control the range runs below the brightness minimum of 20. The expected -30 is
    // not what contrastMin 0 would give in the formula used for the last case, 0 + 20 - 100 = -80.
    struct Case {
        const char* what;
        int32_t contrast;
        long brightness;
        long expectBrightness, expectMin, expectMax;
    } const cases[] = {
        {"no contrast control", 0, 20, 20, 20, 100},
        {"contrast control above the minimum", 1, 60, 60, -30, 100},
        // At the minimum the contrast continues below: 80 + 20 - 100.
        {"contrast control at the minimum", 1, 20, 0, -30, 100},
    };
    for (const Case& c : cases) {
        // A fresh monitor for each case keeps one case's settings out of the next.
        FakeMonitor m;
        m.contrastSupported = c.contrast;
        m.brightness = c.brightness;
        long b = 0, mn = 0, mx = 0;
        EXPECT_EQ(getBrightness(m, &b), 0) << c.what;
        EXPECT_EQ(getMinBrightness(m, &mn), 0) << c.what;
        EXPECT_EQ(getMaxBrightness(m, &mx), 0) << c.what;
        EXPECT_EQ(b, c.expectBrightness) << c.what;
        EXPECT_EQ(mn, c.expectMin) << c.what;
        EXPECT_EQ(mx, c.expectMax) << c.what;
        double ratio = -1;
        EXPECT_EQ(GetBrightnessRatio(m, &ratio), 0) << c.what;
        // The ratio must agree with the three values read above: for the last case (0 + 30) / (100
        // + 30), about 0.23.
        EXPECT_DOUBLE_EQ(ratio, double(b - mn) / double(mx - mn)) << c.what;
    }
}

TEST(EstimateLuminance, BrightnessReadFailures)
{
    FakeMonitor m;
    long v = -5;
    m.failures["brightnessRange"] = static_cast<int32_t>(vora::kErrorTimeout);
    // Any non-zero result of the range read fails the maximum, not the minimum.
    EXPECT_CODE(MCCode::MonitorFailed, getMaxBrightness(m, &v));
    // The same timeout is tolerated here, because the minimum accepts codes that count as success.
    EXPECT_EQ(getMinBrightness(m, &v), 0);
    double ratio = -1;
    // The ratio needs the maximum, so it inherits that failure.
    EXPECT_CODE(MCCode::MonitorFailed, GetBrightnessRatio(m, &ratio));
    EXPECT_EQ(ratio, -1.0);

    FakeMonitor flat;
    // A range of zero width would make the ratio divide by zero.
    flat.brightnessMax = flat.brightnessMin = 20;
    flat.brightness = 20;
    EXPECT_CODE(vora::kErrorInvalidArgument, GetBrightnessRatio(flat, &ratio));
    EXPECT_EQ(ratio, -1.0);
}

TEST(EstimateLuminance, PatchEstimate)
{
    FakeMonitor m;
    colour white{};
    white.red = white.green = white.blue = 1.0;
    double e = -1;
    ASSERT_EQ(EstimateCurrentLuminance(m, white, {}, 150, &e), 0);
    EXPECT_NEAR(e, 150.0, 1e-9);

    // Only red lit at half drive: the red share of half of 150.
    colour halfRed{};
    halfRed.red = 0.5;
    ASSERT_EQ(EstimateCurrentLuminance(m, halfRed, {}, 150, &e), 0);
    // A drive of 0.5 lands on table entry 127, not 127.5. The result is about 15.88, against 15.95
    // for an exact half, and the 0.01 tolerance is narrow enough to tell them apart.
    EXPECT_NEAR(e, 150 * (127 / 255.0) * 0.2126, 0.01);

    // Two white points: the line through them at the current ratio 0.5.
    ASSERT_EQ(EstimateCurrentLuminance(m, white, {{0.0, 40.0}, {1.0, 240.0}}, 0, &e), 0);
    // 40 + 0.5 * (240 - 40) = 140. The luminance argument of 0 does no harm when points are given.
    EXPECT_NEAR(e, 140.0, 1e-9);
}

TEST(EstimateLuminance, PatchEstimateFailures)
{
    FakeMonitor m;
    colour white{};
    white.red = white.green = white.blue = 1.0;
    double e = -1;
    // Two points at one ratio define no slope.
    EXPECT_CODE(vora::kErrorGeneral, EstimateCurrentLuminance(m, white, {{0.5, 40.0}, {0.5, 240.0}}, 0, &e));
    // Equal luminances at different ratios give a flat line, which is refused as well.
    EXPECT_CODE(vora::kErrorGeneral, EstimateCurrentLuminance(m, white, {{0.0, 40.0}, {1.0, 40.0}}, 0, &e));
    // Without points the luminance argument is the only scale, and 0 gives none.
    EXPECT_CODE(vora::kErrorGeneral, EstimateCurrentLuminance(m, white, {}, 0, &e));
    colour bad = white;
    // Drive values end at 1.0.
    bad.green = 1.5;
    EXPECT_CODE(vora::kErrorInvalidArgument, EstimateCurrentLuminance(m, bad, {}, 100, &e));
    m.failures["lut"] = static_cast<int32_t>(vora::kErrorGeneral);
    EXPECT_CODE(MCCode::MonitorFailed, EstimateCurrentLuminance(m, white, {}, 100, &e));
    EXPECT_EQ(e, -1.0);
}

} // namespace
