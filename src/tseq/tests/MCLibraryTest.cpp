/*
 * Runs the built library end to end against a simulated monitor in virtual time. Patches go to the
 * simulated display and readings come back from it, so a calibration changes the monitor state
 * that later measurements see. One test loads the library file to check its exported names, one
 * runs calibration mode from the C caller, and one runs standard mode through C++ callbacks.
 * Outcomes are judged on the monitor itself as well as on what the library reports.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MCInterfaceRunC.h"
#include "dxc/DxCtrl.h"
#include "sim/DisplayState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "tseq/MCInterface.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// One monitor with a 12-bit brightness scale, in virtual time.
twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::libraryMonitor("40000003");
    b.modelOf("RK120").removeFeatures("6ColorsSaturation ColorPatch");
    return b;
}

const char* const kSerial = "40000003";

// Handed around as a void pointer, so that the C caller can pass it back without knowing its type.
struct Screen {
    std::shared_ptr<twqz::sim::World> world;
};

// CRun declares its function pointers inside an extern "C" block, so the functions stored there
// are given C linkage as well. The patch covers 3840 by 2160 under the number 1, the one
// screenHide removes.
extern "C" void screenShow(void* s, double r, double g, double b)
{
    static_cast<Screen*>(s)->world->display(1)->showPatch(twqz::sim::ShownPatch{1, 0, 0, 3840, 2160, {r, g, b}});
}

extern "C" void screenHide(void* s) { static_cast<Screen*>(s)->world->display(1)->hidePatch(1); }

extern "C" void screenMeasure(void* s, double xyz[3])
{
    // The centre of the patch: half of 3840 and half of 2160.
    const twqz::sim::Vec3 v = static_cast<Screen*>(s)->world->displayXYZ(1, 1920, 1080);
    xyz[0] = v[0];
    xyz[1] = v[1];
    xyz[2] = v[2];
}

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest()
    {
        // The simulated world has to be in place before DxCtrlFind searches, and the release in
        // front of it makes the search start afresh.
        screen.world = sim_.install(world());
        DxCtrlRelease();
        DxCtrlFind(nullptr, 0);
    }
    // The destructor body runs before the members are destroyed, so the monitor control is
    // released while the simulated world still exists.
    ~LibraryTest() override { DxCtrlRelease(); }

    // Shows the patch and reads it back at once. The patch stays on the screen afterwards and is
    // simply replaced by the next one.
    twqz::sim::Vec3 measure(double r, double g, double b)
    {
        screenShow(&screen, r, g, b);
        twqz::sim::Vec3 v{};
        screenMeasure(&screen, v.data());
        return v;
    }

    twqz_test::TestWorld sim_;
    Screen screen;
};

TEST_F(LibraryTest, EveryEntryPointIsExportedWithCLinkage)
{
    // RTLD_NOW resolves the library's undefined functions at load time, so a missing one fails
    // here with the dlerror text. Looking names up by their plain spelling then works only for
    // functions with C linkage, since C++ names are mangled.
    void* lib = dlopen(TSEQ2_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const char* names[] = {"MCCreateCalibrator",
                           "MCCreateStandardModeCalibrator",
                           "MCReleaseCalibrator",
                           "MCGetLibraryVersion",
                           "MCSetTargetPolicy",
                           "MCSetTargetBrightness",
                           "MCSetTargetBlackLevel",
                           "MCSetTargetWhite",
                           "MCSetTargetGamma",
                           "MCSetTargetGamut",
                           "MCSetTargetHLGSystemGamma",
                           "MCSetTargetHLGSystemGammaClipping",
                           "MCSetAdvancedSettingsHue",
                           "MCSetAdvancedSettingsSaturation",
                           "MCSetAdvancedSettingsBlackLevel",
                           "MCSetAdvancedSettings6ColorHue",
                           "MCSetAdvancedSettings6ColorSaturation",
                           "MCSetAdvancedSettings6ColorLightness",
                           "MCSetGrayBalanceTones",
                           "MCSetMinimumAdjustBrightnessForPolicyStandard",
                           "MCSetBrightnessForStandardModeCalibration",
                           "MCSetCandelaMapTargetForStandardModeCalibration",
                           "MCSetBaseCallback",
                           "MCSetCheckPrecisionCallback",
                           "MCSetSwingSensorCallback",
                           "MCExecuteCalibration",
                           "MCCancelCalibration",
                           "MCIsCalibrationRunning",
                           "MCGetCalibrationResult",
                           "MCGetWhiteXYZAfterWhiteAdjustment",
                           "MCGetStandardModeCalibrationResult",
                           "MCGetPQRResult",
                           "MCGetCandelaMapResultForStandardModeCalibration",
                           "MCLUTGetData",
                           "MCLUTGetSize",
                           "MCGamutToPrimaryColours",
                           "PrimaryColoursToMCGamut"};
    // Guards the list itself: an entry lost by accident would otherwise just go unchecked.
    EXPECT_EQ(sizeof names / sizeof names[0], 37u);
    for (const char* name : names)
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The calibrators behind them stay inside.
    EXPECT_EQ(dlsym(lib, "_ZN12MCCalibrator7executeEv"), nullptr);
    // Standard-library template code it uses is its own too (a dependency may export the same).
    if (void* shared = dlsym(lib, "_ZNSt6vectorIdSaIdEE17_M_default_appendEm")) {
        Dl_info info{};
        ASSERT_NE(dladdr(shared, &info), 0);
        EXPECT_NE(std::filesystem::path(info.dli_fname).filename(),
                  std::filesystem::path(TSEQ2_LIBRARY_FILE).filename());
    }
    using Version = uint32_t (*)();
    EXPECT_EQ(reinterpret_cast<Version>(dlsym(lib, "MCGetLibraryVersion"))(), 0x02030003u);
    dlclose(lib);
}

// The C caller shows and measures through the three screen functions, and the test then measures
// the same monitor on its own, so the library's report is compared with an independent reading.
TEST_F(LibraryTest, FullCalibrationFromCMeetsItsTarget)
{
    CRun run{};
    run.screen = &screen;
    run.show = screenShow;
    run.hide = screenHide;
    run.measure = screenMeasure;
    run.luminance = 120.0;
    run.whiteX = 0.3127;
    run.whiteY = 0.3290;
    run.gamma = 2.2;
    run.flags = 2; // 10-bit tables
    ASSERT_EQ(CRunCalibration(&run, kSerial, "RK120"), 0);

    std::vector<MCProgress> codes(run.codes, run.codes + run.codeCount);
    std::vector<MCProgress> expected;
    // The codes 2 to 26, each once and in order, make 25 entries, well inside the 64 the C record
    // can hold.
    for (MCProgress c = 2; c <= 26; ++c)
        expected.push_back(c);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(run.running, 0);
    EXPECT_EQ(run.resultCode, 0);
    EXPECT_EQ(run.lutSize, 1024ul);
    EXPECT_EQ(run.lutSizeAfterRelease, 1024ul);
    EXPECT_EQ(run.whiteCode, 0);

    // Measured afterwards on the monitor as the run left it. The gamut target is the panel's own: this
    // panel mixes its colour matrix before its tone response, so a narrowed gamut converges too slowly
    // for a test aim; white, tone response and gray balance are what the run must meet.
    const twqz::sim::Vec3 w = measure(1, 1, 1);
    // Chromaticity is X and Y each divided by X + Y + Z, which is what the two white checks below
    // compute.
    const double sum = w[0] + w[1] + w[2];
    EXPECT_LT(std::fabs(w[1] - 120.0), 1.0) << w[1]; // the brightness precision below 300 cd/m2
    EXPECT_NEAR(w[0] / sum, 0.3127, 0.001);
    EXPECT_NEAR(w[1] / sum, 0.3290, 0.001);
    EXPECT_NEAR(run.resultWhiteY, w[1], 0.5);
    // Looser than the final white, as this value was taken at the white step and the run went on
    // after it.
    EXPECT_NEAR(run.whiteAfterWhiteY, 120.0, 2.0);
    // The gray tones of the balance reach to 60 % of the scale; above them the table follows the
    // re-interpolation to white, so the bright gray is held to a looser bound.
    for (double level : {0.25, 0.5, 0.75}) {
        const twqz::sim::Vec3 g = measure(level, level, level);
        const double gs = g[0] + g[1] + g[2];
        EXPECT_NEAR(g[0] / gs, 0.3127, 0.002) << level;
        EXPECT_NEAR(g[1] / gs, 0.3290, 0.002) << level;
        // Luminance relative to the measured white should follow the 2.2 curve. Level 0.5 aims at
        // about 0.218 with 3 % of that allowed, level 0.75 at about 0.531 with 10 %.
        const double aim = std::pow(level, 2.2);
        EXPECT_NEAR(g[1] / w[1], aim, aim * (level > 0.6 ? 0.1 : 0.03)) << level;
    }
    EXPECT_LT(measure(0, 0, 0)[1], 0.5);
}

// Here user is the Screen itself and not a CRun, so this pair works only with &screen as the
// callback's user pointer.
DxError patchOnScreen(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    if (show)
        screenShow(user, patch->red, patch->green, patch->blue);
    else
        screenHide(user);
    return 0;
}

// The colour argument is ignored, unlike in a computed reading: the values come from what the
// display shows, so the patch must have been put up first.
DxError measureScreen(void*, colour, colour* result, void* user)
{
    double xyz[3];
    screenMeasure(user, xyz);
    result->X = xyz[0];
    result->Y = xyz[1];
    result->Z = xyz[2];
    return 0;
}

// Checks both halves of a standard-mode run: the results it returns and the values it writes into
// the monitor.
TEST_F(LibraryTest, StandardModeMeasuresTheModeAndItsCandelaMap)
{
    MCCalibratorRef c = MCCreateStandardModeCalibrator(kSerial, "RK120", nullptr, 0);
    ASSERT_NE(c, nullptr);
    MCSetBaseCallback(c, patchOnScreen, measureScreen, nullptr, &screen);
    const double ratios[2] = {1.0, 0.5};
    MCSetCandelaMapTargetForStandardModeCalibration(c, ratios, 2);
    ASSERT_EQ(MCExecuteCalibration(c), 0);

    MCStandardModeCalibrationResult r{};
    ASSERT_EQ(MCGetStandardModeCalibrationResult(c, &r), 0);
    EXPECT_NEAR(r.primaries.white.x, 0.300, 0.005);
    EXPECT_NEAR(r.primaries.red.x, 0.680, 0.01);
    // The one percent leaves room for small differences between the two readings.
    EXPECT_GT(r.maxCandela.Y, r.primaries.white.Y * 0.99);
    unsigned count = 0;
    ASSERT_EQ(MCGetCandelaMapResultForStandardModeCalibration(c, nullptr, &count), 0);
    ASSERT_EQ(count, 2u);
    MCCandelaMapResult entries[2];
    // The count filled in by the query above now states the size of the array, so the two must
    // agree.
    ASSERT_EQ(MCGetCandelaMapResultForStandardModeCalibration(c, entries, &count), 0);
    EXPECT_NEAR(entries[0].measured.Y, 420.0, 10.0); // full brightness
    // Half the ratio must bring the luminance clearly down; 70 % leaves room for a scale that is
    // not exactly linear.
    EXPECT_LT(entries[1].measured.Y, entries[0].measured.Y * 0.7);
    // The measured chromaticities and maximum went into the monitor.
    PrimaryColours written{};
    // Read back through the monitor control and not from the calibrator, which shows that the
    // values really were stored. The tolerances allow for rounding on the way.
    ASSERT_EQ(DxCtrlGetSystemChromaticity(kSerial, "RK120", &written), 0);
    EXPECT_NEAR(written.white.x, r.primaries.white.x, 1e-3);
    double max = 0.0;
    ASSERT_EQ(DxCtrlGetMaxCandela(kSerial, "RK120", &max), 0);
    EXPECT_NEAR(max, r.maxCandela.Y, 0.5);
    MCReleaseCalibrator(c);
}

} // namespace
