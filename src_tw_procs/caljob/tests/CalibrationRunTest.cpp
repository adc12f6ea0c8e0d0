/*
 * Runs whole calibrations against simulated monitors and checks what they report and what they
 * leave behind. A test fills a CalRequest, changes the fields it cares about and lets the fixture
 * carry it out; the parsed Completion is then compared with the request, with the monitor's state
 * read through DxCtrl, or with the journal of simulated calls. The sensor, serial, product and
 * display of a request have to describe the same simulated setup. Recorded frames pile up in
 * FrameRecorder, so tests that calibrate more than once clear it between runs.
 */
#include "caljob/tests/CalJobFixture.h"

#include <algorithm>
#include <cmath>

#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHubResultCodes.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/OSUtilities.h"

TEST_F(CalJob, PlainMonitorRunReportsEveryItem)
{
    CalRequest r;
    const Completion c = run(r);
    EXPECT_EQ(startReplies(), std::vector<int32_t>{0});
    ASSERT_EQ(c.result, 0);
    // Nothing left unread means the parsed layout accounts for the whole message, so a field added
    // or dropped on the sending side shows up here.
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.product, kPlainP);
    EXPECT_EQ(c.serialPart, "001");
    EXPECT_EQ(c.brightnessText, "120.000000\n");
    EXPECT_EQ(c.deviceId, 1);
    // Row 3 of the measured colours is white and column 1 is its Y, so the reported luminance has
    // to be the reading itself and not the requested 120.
    EXPECT_NEAR(c.whiteLuminance, c.measured[3][1], 1e-6);
    EXPECT_NEAR(c.measured[3][1], 120.0, 2.0);
    EXPECT_EQ(c.lut[0].size(), 256u);
    EXPECT_EQ(c.usageLowAgain, c.usageLow);
    // Hue and saturation come back exactly as requested, hence the exact comparison.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.hue[i], r.hue[i]);
        EXPECT_EQ(c.saturation[i], r.saturation[i]);
    }
    for (double v : c.correlation)
        EXPECT_EQ(v, 0.0) << "no built-in sensor correlation for the base engine";
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST_F(CalJob, FrontSensorRunWithSelfCorrectionTarget)
{
    CalRequest r;
    r.sensor = "304";
    r.serial = kFrontS;
    r.product = kFrontP;
    r.display = "2";
    r.withLightness = true;
    r.selfCorrection = 1;
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.deviceId, 304);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.lightness[i], r.lightness[i]);
    // The request asked for a self-correction target, yet the run succeeds and the fields stay in
    // the message as zeros, which keeps its layout unchanged.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.selfCorrection[i], 0.0) << "the front-sensor engine measures no self-correction target";
        EXPECT_EQ(c.correlation[i], 0.0) << "nor a correlation target";
    }
}

TEST_F(CalJob, LibraryRun)
{
    CalRequest r;
    r.sensor = "158";
    r.serial = kLibS;
    r.product = kLibP;
    r.display = "1";
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.deviceId, 158);
    // Only a non-empty table is required here, whereas the plain monitor's run must deliver
    // exactly 256 entries.
    EXPECT_GT(c.lut[0].size(), 0u);
    EXPECT_NEAR(c.measured[3][1], 120.0, 2.0);
}

namespace {

// The largest difference of two tables.
double gammaDifference(const double* a, const double* b)
{
    double most = 0;
    for (int i = 0; i < 256; ++i)
        most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

} // namespace

// Loads a curved gamma table before each run, then reads the table back: a successful run must
// leave it linear, a failed one must restore the curve.
TEST_F(CalJob, VideoCardGammaIsLinearAfterSuccessAndPutBackAfterFailure)
{
    double curve[256], linear[256];
    for (int i = 0; i < 256; ++i) {
        // The curve has to differ from linear by far more than the 1e-3 tolerance, or the two
        // outcomes could not be told apart. At i = 128 it gives about 0.437 against 0.502.
        curve[i] = std::pow(i / 255.0, 1.2);
        linear[i] = i / 255.0;
    }
    struct Case {
        const char* name;
        std::string hooks;
        int32_t result;
        bool linearAfter;
    };
    // A fault in a reading ends as kSensorFailure whichever code was injected, including those
    // tolerated elsewhere. The preset mode fault also ends in a different code from the one
    // injected.
    const Case cases[] = {
        {"success", "", 0, true},
        {"failed reading", fault("MDMeasureXYZ", 3, static_cast<uint32_t>(MD_ERR_FAILURE)),
         static_cast<int32_t>(TWCode::kSensorFailure), false},
        {"tolerated monitor code on a reading", fault("MDMeasureXYZ", 3, static_cast<uint32_t>(MD_ERR_TIMEOUT)),
         static_cast<int32_t>(TWCode::kSensorFailure), false},
        {"other tolerated code on a reading",
         fault("MDMeasureXYZ", 5, static_cast<uint32_t>(MD_ERR_INVALID_CONNECTION)),
         static_cast<int32_t>(TWCode::kSensorFailure), false},
        {"sensor too close to black", fault("DxCtrlSetPresetMode", 1, static_cast<uint32_t>(DXC_E_TOO_SMALL)),
         DXC_E_ARGUMENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own world and an empty recorder, so neither a fault nor a
        // completion frame carries over from the case before.
        useWorld(c.hooks);
        FrameRecorder::clear();
        ASSERT_EQ(vora::CMMSetVideoCardGamma("3", curve, curve, curve), 0);
        double before[3][256];
        // The expected table is read back rather than taken from curve, so both sides of the later
        // comparison have been through the same resampling.
        ASSERT_EQ(vora::CMMGetVideoCardGamma("3", before[0], before[1], before[2]), 0);
        const Completion done = run(CalRequest());
        EXPECT_EQ(done.result, c.result);
        if (c.result != 0) {
            // Four bytes hold just the int32 result; a failed run sends none of the measured
            // fields.
            EXPECT_EQ(sent("FlexTWCalibrationComplete").at(0).bytes.size(), 4u) << "the code alone";
        }
        double r[256], g[256], b[256];
        ASSERT_EQ(vora::CMMGetVideoCardGamma("3", r, g, b), 0);
        // The display's table is larger than 256 entries: what is read back is resampled.
        EXPECT_LT(gammaDifference(r, c.linearAfter ? linear : before[0]), 1e-3);
        EXPECT_LT(gammaDifference(b, c.linearAfter ? linear : before[2]), 1e-3);
        EXPECT_FALSE(vora::IsSystemUIHidden());
    }
}

TEST_F(CalJob, SelfCorrectionTargetComesFromTheFrontSensor)
{
    // A monitor without one fails the run rather than report a white nobody measured.
    CalRequest plain;
    plain.selfCorrection = 1;
    EXPECT_CODE(vora::kErrorGeneral, run(plain).result);

    // The front-sensor monitor under the reference sensor, calibrated by the base engine.
    twqz::sim::World::current()->placeSensor("SIM000001", 2, -1, -1);
    // Drops the frames of the failed run above before the second one starts.
    FrameRecorder::clear();
    CalRequest r;
    r.serial = kFrontS;
    r.product = kFrontP;
    r.display = "2";
    r.withLightness = true;
    r.selfCorrection = 1;
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_GT(c.selfCorrection[1], 0.0);
    // The front sensor sees the calibrated white: about 120 cd/m2, sent in units of 10000.
    EXPECT_NEAR(c.selfCorrection[1] * 10000.0, 120.0, 12.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.lightness[i], r.lightness[i]);
    int32_t lighting = 0;
    ASSERT_GE(DxCtrlGetBackLightLightingTime(kFrontS, kFrontP, &lighting), 0);
    EXPECT_EQ(c.lighting, lighting);
    EXPECT_EQ(c.backLight, lighting);
}

TEST_F(CalJob, AShortSerialSendsTheCharactersThereAre)
{
    // The sensor has to hang on the display the request names, here 4.
    twqz::sim::World::current()->placeSensor("SIM000001", 4, -1, -1);
    CalRequest r;
    r.serial = kShortS;
    r.display = "4";
    // Brightness type 0 asks for no target value, so the completion carries the text "Max" in
    // place of a number.
    r.brightnessType = 0;
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.serialPart, "");
    EXPECT_EQ(c.brightnessText, "Max");
    EXPECT_EQ(c.left, 0u);
}

TEST_F(CalJob, ProgressCarriesThePhaseThePatchAndTheReading)
{
    ASSERT_EQ(run(CalRequest()).result, 0);
    const std::vector<Progress> all = progress();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().phase, 2) << "monitor initialisation opens the run";
    EXPECT_EQ(all.back().phase, 19);
    // Flags are used because the test fixes neither the position nor the number of these patches;
    // one plausible reading of each is enough.
    bool white = false, red = false, black = false;
    for (const Progress& p : all) {
        EXPECT_GE(p.phase, 2);
        EXPECT_LE(p.phase, 19);
        EXPECT_EQ(p.a, 0);
        EXPECT_EQ(p.b, 0);
        if (p.rgb == 0xFFFFFF && p.Y > 100)
            white = true;
        if (p.rgb == 0xFF0000 && p.X > p.Y && p.Y > 0)
            red = true;
        // The lower bound matters: a black patch reported without a reading would show Y = 0 and
        // must not count.
        if (p.rgb == 0 && p.Y > 0 && p.Y < 1)
            black = true;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    // Phases only move on: each opened step is closed before a later one opens.
    int last = 0;
    for (const Progress& p : all) {
        // Equal phases pass, as one phase may send several frames: 5, 5, 6 holds, while 6, 5
        // fails.
        EXPECT_GE(p.phase, last);
        last = p.phase;
    }
}

TEST_F(CalJob, CompletionCarriesTheMonitorsState)
{
    const Completion c = run(CalRequest());
    ASSERT_EQ(c.result, 0);
    long step = 0;
    // Asked after the run, so the completion is checked against the state the calibration left in
    // the monitor.
    ASSERT_GE(DxCtrlGetBrightnessForStep(kPlainS, kPlainP, &step), 0);
    EXPECT_EQ(c.brightnessStep, step);
    PrimaryColours rgbw{};
    ASSERT_GE(DxCtrlGetRGBWChromaticities(kPlainS, kPlainP, &rgbw), 0);
    // Chromaticities are stored as x, y pairs in the order red, green, blue, white: index 0 is red
    // x, and 3 * 2 + 1 = 7 is white y.
    EXPECT_NEAR(c.monitorRGBW[0], rgbw.red.x, 1e-6);
    EXPECT_NEAR(c.monitorRGBW[7], rgbw.white.y, 1e-6);
    // The native colours were measured before any adjustment: red is red.
    EXPECT_GT(c.native[0], 0.5);
    EXPECT_GT(c.native[3], 0.5) << "green y";
    DxCtrlUsageTime usage{};
    ASSERT_GE(DxCtrlGetUsageTime(kPlainS, kPlainP, &usage), 0);
    EXPECT_EQ(c.usageLow, c.usageLowAgain);
    for (double v : c.lut[1])
        EXPECT_LE(v, 1.000962243);
    EXPECT_EQ(c.maxCandela, 0.0) << "no maximum-candela setting on this model";
    EXPECT_EQ(c.candela, 0.0);
    EXPECT_EQ(c.dimmer, 0);
}

TEST_F(CalJob, TheLibraryGetsTheCorrelationMatrixOfSensor305First)
{
    struct Case {
        const char* sensor;
        const char* serial;
        const char* product;
        const char* display;
        int matrices;
    };
    // Both requests carry the same matrix id, so the differing counts show that the sensor decides
    // whether a matrix is applied.
    for (const Case& c : {Case{"305", kSwingLibS, kSwingLibP, "5", 1}, Case{"158", kLibS, kLibP, "1", 0}}) {
        SCOPED_TRACE(c.sensor);
        useWorld();
        FrameRecorder::clear();
        CalRequest r;
        r.sensor = c.sensor;
        r.serial = c.serial;
        r.product = c.product;
        r.display = c.display;
        r.matrixID = 6;
        doCalibration(r);
        endCalibration();
        ASSERT_EQ(completionResults().size(), 1u);
        const auto journal = twqz::sim::World::current()->hooks().journal();
        // Minus one stands for "not found"; otherwise these are the journal positions of the first
        // matching lines, which makes call order a comparison of indexes.
        int matrix = -1, firstPatch = -1, count = 0;
        for (int i = 0; i < static_cast<int>(journal.size()); ++i) {
            if (journal[i].find("\tMDApplyCorrelationMatrix\t") != std::string::npos) {
                ++count;
                if (matrix < 0)
                    matrix = i;
            }
            // Without a closing tab the search also accepts calls whose names merely begin this
            // way, unlike the exact match above.
            if (firstPatch < 0 && journal[i].find("\tDxCtrlShowColorPatch") != std::string::npos)
                firstPatch = i;
        }
        EXPECT_EQ(count, c.matrices);
        if (c.matrices) {
            EXPECT_LT(matrix, firstPatch) << "before the library's first patch";
            // The leading space makes 6 a whole argument, so an id such as 16 would not match.
            EXPECT_NE(journal[matrix].find(" 6\t"), std::string::npos) << journal[matrix];
        }
    }
}
