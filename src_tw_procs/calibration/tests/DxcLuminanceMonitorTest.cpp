// The luminance estimate over the monitor-control library and a private simulated world.
#include "calibration/EstimateLuminance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/ErrorCode.h"

namespace {

// RK122: contrast control (steps 5..80), three colour matrices, white 30/230/520 cd/m2 over the
// brightness steps 0/50/100. RK130: sRGB primaries, no contrast control, one matrix, white
// linear from 50 cd/m2 at step 20 to 350 at step 80. RK101: no features at all.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    // The luminance strings pair brightness steps with white levels. RK101 gets an empty feature
    // list so that its queries have nothing to answer with.
    twqz_test::WorldBuilder b;
    b.model(ModelSpec("RK122", R"(modes="preset" presets="7" width="3840" height="2160" lut8="256" matrices="3")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
                .luminance("0 50 100", "30 230 520")
                .features("Brightness Contrast ColorMatrix LUT SystemChromaticity")
                .value("ContrastForStep", R"(min="5" max="80" default="80")"));
    b.model(ModelSpec("RK130", R"(modes="preset" presets="7" width="1920" height="1200" lut8="256" matrices="1")")
                .primaries("0.6400 0.3300", "0.3000 0.6000", "0.1500 0.0600", "0.3127 0.3290")
                .luminance("20 80", "50 350")
                .features("Brightness ColorMatrix LUT SystemChromaticity"));
    b.model(ModelSpec("RK101", R"(modes="colour" modeCount="1" width="1920" height="1080")").features(""));
    // The displays stand side by side: the second starts at 3840, where the first ends, and the
    // third at 3840 + 1920 = 5760. The last monitor is registered without a display and serves as
    // the unplugged one.
    b.display(1, 0, 3840, 2160, true).display(2, 3840, 1920, 1200).display(3, 5760, 1920, 1080);
    b.monitor("10000001", "RK122", 1)
        .monitor("20000001", "RK130", 2)
        .monitor("30000001", "RK101", 3)
        .monitor("40000001", "RK130", 0, false);
    return b;
}

constexpr const char* kS = "10000001";
constexpr const char* kP = "RK122";
constexpr const char* kNoContrastS = "20000001";
constexpr const char* kNoContrastP = "RK130";
constexpr const char* kBareS = "30000001";
constexpr const char* kBareP = "RK101";
// This serial belongs to an RK130 as well, so tests pair it with kNoContrastP.
constexpr const char* kUnpluggedS = "40000001";

// A patch described by its channel drives alone; the remaining fields stay zero.
colour rgb(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Gives each test its own temporary directory and simulated world, so matrices, tables, faults and
// brightness steps set in one test do not reach the next. The typical order is to set up the
// monitor, start the journal, make the call under test and compare the recorded library calls.
class DxcLuminance : public ::testing::Test {
protected:
    DxcLuminance() : world_(sim_.prepare(world())) {}

    // The product must be one of the models built by world(), since the lookup result is
    // dereferenced unchecked.
    const twqz::sim::MonitorModel& model(const char* product) { return *world_->config()->model(product); }

    void startJournal() { sim_.journal().start(); }
    // "function\targuments\tresult" of each call since startJournal().
    std::vector<std::string> calls() { return sim_.journal().withResults(); }
    // Each call on the RK122 succeeding; the feature queries answer 1.
    static std::vector<std::string> expectCalls(std::initializer_list<const char*> functions)
    {
        // The serial and product are fixed in the text, so this helper fits calls on kS and kP
        // alone. A name that begins with DxCtrlSupported is treated as a query with result 1, the
        // others as returning 0.
        std::vector<std::string> out;
        for (const char* f : functions) {
            const bool query = std::string(f).rfind("DxCtrlSupported", 0) == 0;
            out.push_back(std::string(f) + "\t10000001 RK122\t" + (query ? "0x00000001" : "0x00000000"));
        }
        return out;
    }

    // Replaces the faults by this one, counted from the next call. The hooks restart counting only
    // when the list differs from the one they last saw, so each list carries its own marker.
    void injectFault(const twqz::sim::FaultSpec& fault)
    {
        world_->clearFaults();
        // The marker names a function that does not exist, so it cannot fire; its growing call
        // number is what makes each list different from the one before.
        world_->addFault({"(no such function)", ++faultLists_, 0});
        world_->addFault(fault);
    }

    void setMatrix(const char* s, const char* p, uint16_t index, double scale)
    {
        const double m[9] = {scale, 0, 0, 0, scale, 0, 0, 0, scale};
        // A failed ASSERT leaves this helper only, and the calling test carries on.
        ASSERT_EQ(DxCtrlSetColorMatrix(s, p, index, m), DXC_OK);
    }

    // The order of these members matters: sim_ is built from the path of dir_, and world_ from
    // sim_. Destruction runs the other way, so the directory outlives both.
    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    long faultLists_ = 0;
};

TEST_F(DxcLuminance, NativeSharesAreTheLuminanceRowOfTheModelsPrimaries)
{
    for (const char* product : {kP, kNoContrastP}) {
        // This compares pointers, not text. It works because the loop list holds kP itself.
        const char* serial = product == kP ? kS : kNoContrastS;
        // The panel's native RGB-to-XYZ at 1 cd/m2 white: its Y row is the luminance share.
        const twqz::sim::Mat3& m = model(product).rgbToXYZ();
        double r = -1, g = -1, b = -1;
        ASSERT_EQ(GetNativeRGBLuminanceRation(serial, product, &r, &g, &b), 0) << product;
        EXPECT_NEAR(r, m(1, 0), 1e-9) << product;
        EXPECT_NEAR(g, m(1, 1), 1e-9) << product;
        EXPECT_NEAR(b, m(1, 2), 1e-9) << product;
    }
    double r = 0, g = 0, b = 0;
    ASSERT_EQ(GetNativeRGBLuminanceRation(kNoContrastS, kNoContrastP, &r, &g, &b), 0);
    // These are the known luminance weights of the sRGB primaries, and they sum to 1.
    EXPECT_NEAR(r, 0.2126, 1e-4);
    EXPECT_NEAR(g, 0.7152, 1e-4);
    EXPECT_NEAR(b, 0.0722, 1e-4);

    // The shares follow the chromaticities the monitor holds, not the panel's.
    PrimaryColours pc{};
    // The RK130's chromaticities are written into the RK122, whose red share must then become the
    // sRGB one although its simulated panel is unchanged.
    ASSERT_EQ(DxCtrlGetSystemChromaticity(kNoContrastS, kNoContrastP, &pc), DXC_OK);
    ASSERT_EQ(DxCtrlSetSystemChromaticity(kS, kP, pc), DXC_OK);
    startJournal();
    ASSERT_EQ(GetNativeRGBLuminanceRation(kS, kP, &r, &g, &b), 0);
    EXPECT_NEAR(r, 0.2126, 1e-4);
    // The shares cost a single library call, the chromaticity read.
    EXPECT_EQ(calls(), expectCalls({"DxCtrlGetSystemChromaticity"}));
}

TEST_F(DxcLuminance, DirectMatrixIsTheMiddleOfTheMonitorsMatrices)
{
    // The matrix is not symmetric, so a transposed copy would fail. Its neighbours at 0 and 2 get
    // other values, so reading the wrong index would show as well.
    const double middle[9] = {1.0, 0.25, 0, 0, 0.75, 0, 0, 0.125, 0.5};
    ASSERT_EQ(DxCtrlSetColorMatrix(kS, kP, 1, middle), DXC_OK);
    setMatrix(kS, kP, 0, 2.0);
    setMatrix(kS, kP, 2, 3.0);
    setMatrix(kNoContrastS, kNoContrastP, 0, 0.5);

    EXPECT_EQ(GetDirectMatrixIndex(kS, kP), 1);                     // three matrices
    EXPECT_EQ(GetDirectMatrixIndex(kNoContrastS, kNoContrastP), 0); // one matrix
    startJournal();
    double d[9];
    ASSERT_TRUE(GetDirectMatrix(kS, kP).copyToArray(d, 9)); // row by row
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d[i], middle[i]) << i;
    // The count is read first because the index is derived from it; then just the one matrix is
    // fetched.
    EXPECT_EQ(calls(), expectCalls({"DxCtrlGetColorMatrixCount", "DxCtrlGetColorMatrix"}));
    ASSERT_TRUE(GetDirectMatrix(kNoContrastS, kNoContrastP).copyToArray(d, 9));
    EXPECT_EQ(d[4], 0.5);
}

TEST_F(DxcLuminance, RawLuminanceUndoesTheDirectMatrix)
{
    double raw = -1;
    startJournal();
    ASSERT_EQ(CalcRawLuminance(kS, kP, 120, &raw), 0);
    // The measured luminance is divided by the luminance that the direct matrix lets through for
    // full white. With the identity that factor is the sum of the shares, so 120 stays 120.
    EXPECT_NEAR(raw, 120.0, 1e-9); // identity matrix, shares summing to 1
    EXPECT_EQ(calls(),
              expectCalls({"DxCtrlGetSystemChromaticity", "DxCtrlGetColorMatrixCount", "DxCtrlGetColorMatrix"}));

    setMatrix(kS, kP, 1, 0.5);
    setMatrix(kS, kP, 0, 4.0); // not the direct matrix
    // The direct matrix halves each channel, so 120 / 0.5 = 240. Using matrix 0 by mistake would
    // give 120 / 4 = 30.
    ASSERT_EQ(CalcRawLuminance(kS, kP, 120, &raw), 0);
    EXPECT_NEAR(raw, 240.0, 1e-9);

    // A zero luminance is refused before the monitor is asked.
    startJournal();
    // Reset so that a write by the refused call can be seen.
    raw = -1;
    EXPECT_CODE(vora::kErrorInvalidArgument, CalcRawLuminance(kS, kP, 0, &raw));
    EXPECT_EQ(raw, -1.0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(DxcLuminance, BrightnessStepsOverTheModelsRanges)
{
    // The brightness, minimum and maximum share one scale, on which the contrast range can extend
    // the brightness downwards. In the last row the position is (-20 + 37) / (100 + 37), a ratio
    // of about 0.124.
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        long step, contrast; // contrast < 0: left alone
        long brightness, min, max;
    } const cases[] = {
        {"no contrast control", kNoContrastS, kNoContrastP, 50, -1, 50, 20, 80},
        {"no contrast control at the minimum", kNoContrastS, kNoContrastP, 20, -1, 20, 20, 80},
        // With contrast 5..80 the range reaches (80 - 5) / 2 = 37 steps below the brightness minimum.
        {"contrast control, full brightness", kS, kP, 100, -1, 100, -37, 100},
        {"contrast control above the minimum", kS, kP, 60, 40, 60, -37, 100},
        // At the minimum the contrast continues the range: 60 + 0 - 80.
        {"contrast control at the minimum", kS, kP, 0, 60, -20, -37, 100},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DxCtrlSetBrightnessForStep(c.serial, c.product, c.step), DXC_OK) << c.what;
        // Rows with a negative contrast keep the model's default, and a monitor without contrast
        // control must not be sent one.
        if (c.contrast >= 0) {
            ASSERT_EQ(DxCtrlSetContrastForStep(c.serial, c.product, c.contrast), DXC_OK) << c.what;
        }
        // Preset to 999, a number that no row expects, so an output that was not written is
        // noticed.
        long b = 999, mn = 999, mx = 999;
        EXPECT_EQ(getBrightness(c.serial, c.product, &b), 0) << c.what;
        EXPECT_EQ(getMinBrightness(c.serial, c.product, &mn), 0) << c.what;
        EXPECT_EQ(getMaxBrightness(c.serial, c.product, &mx), 0) << c.what;
        EXPECT_EQ(b, c.brightness) << c.what;
        EXPECT_EQ(mn, c.min) << c.what;
        EXPECT_EQ(mx, c.max) << c.what;
        double ratio = -1;
        EXPECT_EQ(GetBrightnessRatio(c.serial, c.product, &ratio), 0) << c.what;
        // The casts keep the division from being done in whole numbers, where most ratios would
        // become 0.
        EXPECT_DOUBLE_EQ(ratio, double(c.brightness - c.min) / double(c.max - c.min)) << c.what;
    }
}

TEST_F(DxcLuminance, BrightnessRatioAsksForTheMonitorsSteps)
{
    // Step 0 is the bottom of the brightness range, which makes the call read the contrast as well
    // and so gives the longer sequence of library calls.
    ASSERT_EQ(DxCtrlSetBrightnessForStep(kS, kP, 0), DXC_OK);
    startJournal();
    double ratio = -1;
    // The sequence is compared in full, so asking a range once and reusing it, or changing the
    // order of the three parts, means updating the list below.
    ASSERT_EQ(GetBrightnessRatio(kS, kP, &ratio), 0);
    EXPECT_EQ(calls(), expectCalls({
                           // the brightness, at the minimum continued by the contrast
                           "DxCtrlGetBrightnessForStep",
                           "DxCtrlSupportedContrast",
                           "DxCtrlGetRangeBrightnessForStep",
                           "DxCtrlGetContrastForStep",
                           "DxCtrlSupportedContrast",
                           "DxCtrlGetRangeContrastForStep",
                           // the minimum
                           "DxCtrlGetRangeBrightnessForStep",
                           "DxCtrlSupportedContrast",
                           "DxCtrlGetRangeContrastForStep",
                           // the maximum
                           "DxCtrlGetRangeBrightnessForStep",
                       }));
}

TEST_F(DxcLuminance, PatchEstimateFromTheMonitorsTables)
{
    double s[3];
    ASSERT_EQ(GetNativeRGBLuminanceRation(kS, kP, &s[0], &s[1], &s[2]), 0);
    double e = -1;
    startJournal();
    // With an empty list of white points, the estimate starts from the given white luminance of
    // 150. Full drive through the initial tables and identity matrix returns it unchanged.
    ASSERT_EQ(EstimateCurrentLuminance(kS, kP, rgb(1, 1, 1), {}, 150, &e), 0);
    EXPECT_NEAR(e, 150.0, 1e-9);
    EXPECT_EQ(calls(), expectCalls({"DxCtrlGetSystemChromaticity", "DxCtrlGetColorMatrixCount", "DxCtrlGetColorMatrix",
                                    "DxCtrlGetLUT", "DxCtrlGetLUT", "DxCtrlGetLUT"}));

    // Tables 1, 2, 3 are red, green, blue, each looked up at its own channel's drive.
    for (int kind = 1; kind <= 3; ++kind) {
        double table[256];
        // At full drive, table 1 gives 1, table 2 gives 1/2 and table 3 gives 1/3, so a swapped
        // pair of channels would change the sum.
        for (int i = 0; i < 256; ++i)
            table[i] = i / 255.0 / kind;
        ASSERT_EQ(DxCtrlSetLUT(kS, kP, kind, table, nullptr), DXC_OK);
    }
    ASSERT_EQ(EstimateCurrentLuminance(kS, kP, rgb(1, 1, 1), {}, 150, &e), 0);
    EXPECT_NEAR(e, 150 * (s[0] + s[1] / 2 + s[2] / 3), 1e-9);
    // The table index is the drive times 255 cut to a whole number: 0.5 gives 127.5 and reads
    // entry 127, and 0.999 gives 254.7 and reads entry 254. Green reads entry 0, which is 0 and
    // adds nothing.
    ASSERT_EQ(EstimateCurrentLuminance(kS, kP, rgb(0.5, 0, 0.999), {}, 150, &e), 0);
    EXPECT_NEAR(e, 150 * ((127 / 255.0) * s[0] + (254 / 255.0 / 3) * s[2]), 1e-9);
}

TEST_F(DxcLuminance, TwoWhitePointsGiveTheModelsWhiteAtTheCurrentBrightness)
{
    // The estimate draws a line through two pairs of brightness ratio and white luminance, so both
    // steps and the current one must lie on the same straight piece of the model's curve. For the
    // RK130 at step 35 the ratio is 15 / 60 = 0.25 and the white 50 + 0.25 * 300 = 125.
    struct Case {
        const char* serial;
        const char* product;
        long step1, step2, current; // within one linear piece of the model's white
    } const cases[] = {
        {kNoContrastS, kNoContrastP, 20, 80, 35}, {kS, kP, 0, 50, 20}, // the minimum step: ratio through the contrast
    };
    for (const Case& c : cases) {
        const twqz::sim::MonitorModel& m = model(c.product);
        std::vector<std::pair<double, double>> whites;
        for (long step : {c.step1, c.step2}) {
            ASSERT_EQ(DxCtrlSetBrightnessForStep(c.serial, c.product, step), DXC_OK);
            double ratio = -1;
            ASSERT_EQ(GetBrightnessRatio(c.serial, c.product, &ratio), 0);
            // The ratio comes from the function under test and the luminance from the model, as if
            // the white had been measured at that step.
            whites.emplace_back(ratio, m.whiteLuminance(double(step)));
        }
        // Set after both points are collected, because the estimate reads the brightness step the
        // monitor holds at the time of the call.
        ASSERT_EQ(DxCtrlSetBrightnessForStep(c.serial, c.product, c.current), DXC_OK);
        double e = -1;
        // The luminance argument is 0 here, so the result has to come from the two points.
        ASSERT_EQ(EstimateCurrentLuminance(c.serial, c.product, rgb(1, 1, 1), whites, 0, &e), 0) << c.product;
        EXPECT_NEAR(e, m.whiteLuminance(double(c.current)), 1e-9) << c.product;
    }
}

// One failing library call and what the luminance function makes of it.
TEST_F(DxcLuminance, MonitorFailuresBecomeTheMonitorCode)
{
    using Call = std::function<int32_t()>;
    // The lambdas below write into these two variables by reference, so one pair serves all rows
    // and is reset before each run.
    double d = -1;
    long l = -1;
    // call says which call of the named function fails, counted from the injection. The green
    // table is call 2 of DxCtrlGetLUT because the tables are read in the order red, green, blue.
    struct Case {
        const char* what;
        const char* function;
        long call;
        int32_t code;
        Call run;
        int32_t expect;
    } const cases[] = {
        {"matrix read", "DxCtrlGetColorMatrix", 1, DXC_E_FAILURE, [&] { return CalcRawLuminance(kS, kP, 100, &d); },
         MCCode::MonitorFailed},
        {"matrix count", "DxCtrlGetColorMatrixCount", 1, DXC_E_TOO_SMALL,
         [&] { return CalcRawLuminance(kS, kP, 100, &d); }, MCCode::MonitorFailed},
        {"green table", "DxCtrlGetLUT", 2, DXC_E_FAILURE,
         [&] { return EstimateCurrentLuminance(kS, kP, rgb(1, 1, 1), {}, 100, &d); }, MCCode::MonitorFailed},
        {"brightness in the two-point estimate", "DxCtrlGetBrightnessForStep", 1, DXC_E_FAILURE,
         [&] {
             // Giving two points is what makes the estimate read the brightness; with an empty
             // list it does not make that call.
             return EstimateCurrentLuminance(kS, kP, rgb(1, 1, 1), {{0.0, 30.0}, {1.0, 520.0}}, 0, &d);
         },
         MCCode::MonitorFailed},
        {"brightness", "DxCtrlGetBrightnessForStep", 1, DXC_E_NO_DATA, [&] { return getBrightness(kS, kP, &l); },
         MCCode::MonitorFailed},
        {"brightness for the ratio", "DxCtrlGetBrightnessForStep", 1, DXC_E_FAILURE,
         [&] { return GetBrightnessRatio(kS, kP, &d); }, MCCode::MonitorFailed},
        // Any non-zero answer of the range read fails the maximum, even a code counted as success.
        {"range for the maximum", "DxCtrlGetRangeBrightnessForStep", 1, DXC_E_TIMEOUT,
         [&] { return getMaxBrightness(kS, kP, &l); }, MCCode::MonitorFailed},
        {"contrast range for the minimum", "DxCtrlGetRangeContrastForStep", 1, DXC_E_FAILURE,
         [&] { return getMinBrightness(kS, kP, &l); }, MCCode::MonitorFailed},
        // The minimum does not examine its range read.
        {"range for the minimum", "DxCtrlGetRangeBrightnessForStep", 1, DXC_E_FAILURE,
         [&] { return getMinBrightness(kNoContrastS, kNoContrastP, &l); }, 0},
        // A failed chromaticity read leaves the zero record: no shares, though the rest answers.
        {"chromaticity", "DxCtrlGetSystemChromaticity", 1, DXC_E_FAILURE,
         [&] { return GetNativeRGBLuminanceRation(kS, kP, &d, &d, &d); },
         static_cast<int32_t>(vora::kErrorInvalidArgument)},
        {"chromaticity for the raw luminance", "DxCtrlGetSystemChromaticity", 1, DXC_E_FAILURE,
         [&] { return CalcRawLuminance(kS, kP, 100, &d); }, static_cast<int32_t>(vora::kErrorInvalidArgument)},
        {"chromaticity for the estimate", "DxCtrlGetSystemChromaticity", 1, DXC_E_FAILURE,
         [&] { return EstimateCurrentLuminance(kS, kP, rgb(1, 1, 1), {}, 100, &d); },
         static_cast<int32_t>(vora::kErrorInvalidArgument)},
    };
    for (const Case& c : cases) {
        // Injected anew for each row, so the call count starts again at this point and is not
        // affected by earlier rows.
        injectFault({c.function, c.call, c.code});
        d = -1;
        l = -1;
        EXPECT_EQ(c.run(), c.expect) << c.what;
        // A failed function must leave its output as it was. The row that expects 0 is left out,
        // since that call succeeds and may write a value.
        if (c.expect != 0) {
            EXPECT_EQ(d, -1.0) << c.what;
            EXPECT_EQ(l, -1) << c.what;
        }
    }
}

TEST_F(DxcLuminance, DirectMatrixFailureThrowsTheMonitorCode)
{
    // The library's own code is not passed on: both failures come out as the one monitor code.
    // This function returns the matrix itself, so it reports failure by throwing.
    struct Case {
        const char* function;
        int32_t code;
    } const cases[] = {
        {"DxCtrlGetColorMatrixCount", DXC_E_FAILURE},
        {"DxCtrlGetColorMatrix", DXC_E_ARGUMENT},
    };
    for (const Case& c : cases) {
        injectFault({c.function, 1, c.code});
        try {
            GetDirectMatrix(kS, kP);
            // Reached only when nothing was thrown; without it, a missing exception would let the
            // row pass.
            ADD_FAILURE() << c.function << ": no exception";
        } catch (const dxerror_exception& x) {
            EXPECT_CODE(MCCode::MonitorFailed, x.code) << c.function;
        }
    }
    // vora::kErrorTimeout and vora::kErrorInvalidConnection count as success: the count stays as preset, so matrix 0.
    injectFault({"DxCtrlGetColorMatrixCount", 1, DXC_E_INVALID_CONNECTION});
    EXPECT_EQ(GetDirectMatrixIndex(kS, kP), 0);
}

TEST_F(DxcLuminance, MonitorsThatCannotAnswer)
{
    // The rows cover a monitor without features, one that is not connected, a serial that does not
    // exist, a serial paired with another model's product, and null for either name. All must give
    // the same code.
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
    } const cases[] = {
        {"no features", kBareS, kBareP}, {"unplugged", kUnpluggedS, kNoContrastP},
        {"unknown", "99999999", kP},     {"wrong product", kS, kNoContrastP},
        {"null serial", nullptr, kP},    {"null product", kS, nullptr},
    };
    for (const Case& c : cases) {
        double d = -1;
        long l = -1;
        // getMinBrightness is not among these calls; as the fault table above shows, it can answer
        // 0 even when its range read fails.
        EXPECT_CODE(MCCode::MonitorFailed, getBrightness(c.serial, c.product, &l)) << c.what;
        EXPECT_CODE(MCCode::MonitorFailed, getMaxBrightness(c.serial, c.product, &l)) << c.what;
        EXPECT_CODE(MCCode::MonitorFailed, GetBrightnessRatio(c.serial, c.product, &d)) << c.what;
        // Here the matrix reads fail along with the chromaticity read, and the monitor code has to
        // win. When the chromaticity read fails alone, the missing shares lead to
        // kErrorInvalidArgument instead.
        EXPECT_CODE(MCCode::MonitorFailed, CalcRawLuminance(c.serial, c.product, 100, &d)) << c.what;
        EXPECT_CODE(MCCode::MonitorFailed, EstimateCurrentLuminance(c.serial, c.product, rgb(1, 1, 1), {}, 100, &d))
            << c.what;
        EXPECT_THROW(GetDirectMatrix(c.serial, c.product), dxerror_exception) << c.what;
        // Checked once after all the calls, because the outputs are shared and none of the failing
        // calls may write to them.
        EXPECT_EQ(d, -1.0) << c.what;
        EXPECT_EQ(l, -1) << c.what;
    }
}

} // namespace
