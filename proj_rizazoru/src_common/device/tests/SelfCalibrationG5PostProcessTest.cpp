// The G5-family post-process on monitors prepared by the pre-process and calibrated in world time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>
#include <huecalc/huecalc.h>

#include "data/RemoteCommand.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestMonitors.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceNoInputPorts;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::MonitorControl;
using Response = tw::netagent::data::RemoteCommand::Response;
using namespace device_test::g5;

namespace {

// A library code the agent passes on as it came.
constexpr std::int32_t kLibraryFailure = DXC_E_TOO_SMALL;
// List positions of the preset monitors' presets 7, 28, 29, 30 (the list is 3 7 28 29 30).
constexpr unsigned kAt7 = 1;
constexpr unsigned kAt28 = 2;
// Preset 30 has no constant of its own; the sub-index count test reaches it as kAt29 + 1, which is
// list position 4.
constexpr unsigned kAt29 = 3;

// The index is a position in the mode or preset list, not a preset number. Availability 0 makes an
// entry that the post-process must skip.
tw::ColorModeSettingsObject cal(unsigned index, unsigned availability = 1)
{
    return device_test::v5::entry("Calibration", index, availability, true);
}

// An empty gamut leaves only the gamut absent, so standard(1) still sends 40 percent brightness.
// With parameters false the whole setting stays absent and the gamut argument has no effect.
tw::ColorModeSettingsObject standard(unsigned index, const std::string& gamut = "", bool parameters = true)
{
    tw::ColorModeSettingsObject e = device_test::v5::entry("Standard", index, 1, false);
    if (parameters) {
        e.ParameterSetting.value.Brightness.value = {"Percent", 40};
        e.ParameterSetting.value.Brightness.present = true;
        e.ParameterSetting.value.Gamut.value.Type = "Fixed";
        e.ParameterSetting.value.Gamut.value.Fixed = gamut;
        e.ParameterSetting.value.Gamut.present = !gamut.empty();
        e.ParameterSetting.present = true;
    }
    return e;
}

// Calls that change what the monitor stores; selecting a slot, a mode or a preset changes nothing kept.
bool writes(const std::string& function)
{
    // Both names also start with DxCtrlSet, so they have to be sorted out before the prefix test
    // below. DxCtrlSetMode and DxCtrlSetPresetMode are not listed and therefore count as writes; a
    // test that tolerates a mode switch has to exclude it itself.
    static const std::vector<std::string> selections = {"DxCtrlSetSelfTargetIndex", "DxCtrlSetSelfIndex"};
    if (std::find(selections.begin(), selections.end(), function) != selections.end())
        return false;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test:
    // DxCtrlSaveX passes, DxCtrlGetMode does not.
    return function.rfind("DxCtrlSet", 0) == 0 || function.rfind("DxCtrlSave", 0) == 0 ||
           function.rfind("DxCtrlReset", 0) == 0;
}

// Waits of other lengths are ignored. The exact comparison of doubles works because 500 has an
// exact binary representation.
int count500(const std::vector<double>& waits)
{
    return static_cast<int>(std::count(waits.begin(), waits.end(), 500.0));
}

} // namespace

// gtest builds a new fixture for each test, but the tests that loop over cases install again into
// the same world_ and replace monitor_. Whatever a case needs must therefore be set up after its
// own install call.
class SelfCalibrationG5PostProcessTest : public ::testing::Test {
protected:
    Poco::SharedPtr<MonitorControl> install(const twqz_test::ModelSpec& model, const std::string& hooks = "")
    {
        return installG5(world_, model, hooks, monitor_);
    }

    // Prepared by the pre-process with the command's entries and calibrated; the journal starts after.
    Poco::SharedPtr<MonitorControl> prepared(const twqz_test::ModelSpec& model, Response& c,
                                             const std::string& hooks = "")
    {
        // The order is fixed: install sets up monitor_, the pre-process puts the targets in place,
        // and only then can calibrate work on them.
        auto control = install(model, hooks);
        unsigned agentError = 0;
        // An EXPECT form is needed here, because gtest's fatal assertions return without a value
        // and so do not compile in a function that returns the control.
        EXPECT_CODE(kDeviceOk, control->executePreProcess(&c, &agentError));
        // Monitors without colour modes get the three calibration presets enabled before the
        // calibration; colour-mode monitors go straight to it.
        if (!monitor_->monitor().colourModes())
            monitor_->enablePresets({28, 29, 30});
        monitor_->calibrate();
        // Starting here keeps the calls of the pre-process and the calibration out of later
        // counts. A test that does more setup of its own starts the journal once more.
        world_.journal().start();
        // The result is dropped on purpose: the waits so far belong to the preparation and would
        // otherwise be counted with those of the post-process.
        world_.sim().takeWaits();
        return control;
    }

    // Both helpers go through monitor_, which is null until install has run or a test has set it,
    // so neither may be called before that.
    const char* s() const { return monitor_->s(); }
    const char* p() const { return monitor_->p(); }

    device_test::DeviceWorld world_;
    std::unique_ptr<G5Monitor> monitor_;
};

// Target identifiers in these tests: 61000 is what the pre-process leaves, 60000 is what the
// post-process turns it into, and 62000 stands for a cancelled target. Here all slots already hold
// 60000, so a run has nothing left to do.
TEST_F(SelfCalibrationG5PostProcessTest, EverySlotAlreadyAppliedChangesNothing)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        auto control = install(modelOf(m));
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, 60000, 1);
        const std::int32_t start = currentMode(m);
        world_.journal().start();
        Response c = command({cal(m.colourModes() ? 0 : kAt28)});
        EXPECT_CODE(kDeviceOk, control->executePostProcess(&c));
        for (const std::string& f : world_.journal().functions())
            EXPECT_FALSE(writes(f)) << f;
        // Comparing the mode before and after could not reveal a switch away and back again; the
        // count of zero does.
        EXPECT_EQ(world_.journal().count("DxCtrlSetMode") + world_.journal().count("DxCtrlSetPresetMode"), 0);
        EXPECT_EQ(currentMode(m), start);
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, AnEmptyListStillWritesTheTail)
{
    struct Case {
        const char* what;
        int slots;
        std::vector<std::uint32_t> pairing;
    };
    // The model has three modes. With 4 slots the last one is slot 3, which no mode owns, so its
    // pairing is 0xFFFFFFFF. With 3 slots the last one is slot 2, which belongs to mode 2, and no
    // entry in the command covers that mode.
    const std::vector<Case> cases = {
        {"a slot without a mode", 4, {0, 1, 2, 0xFFFFFFFFu}},
        {"as many slots as modes", 3, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Monitor& m = kG5PlusFlat;
        auto control = install(g5PlusFlatModel().set("selfTargets", std::to_string(k.slots)));
        // A slot on a colour-mode monitor has -1 as its first member and the slot number as its
        // second. Preset monitors put the preset number first, as in {28, 0}.
        markTargetAt(m, {-1, k.slots - 1}, 61000, 1);
        world_.journal().start();
        Response c = command({});
        // The value 0, marked present, is what the last check relies on: flag 15 then ends at 0.
        // The colour-mode test below leaves the setting as command builds it and finds 1 there.
        c.MonitorConfiguration.value.StandardModeCalibration = {0, true};
        ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
        const twqz_test::SimJournal j = world_.journal();
        EXPECT_TRUE(
            j.inOrder({"DxCtrlSetSelfTargetPairing", "DxCtrlSetModeSkipAll", "DxCtrlSetSelfCalibrationScheduleV2",
                       "DxCtrlSetEnableSelfCalibrationMode", "DxCtrlSetKeyLockState"}));
        // Without entries there is no mode to visit, so the tail must be written without switching
        // the monitor.
        EXPECT_EQ(j.count("DxCtrlSetMode"), 0);
        EXPECT_EQ(pairing(m), k.pairing);
        // The last slot: 61000 became 60000 where no mode owns it, else it stays as prepared.
        EXPECT_EQ(targetAt(m, {-1, k.slots - 1}).targetID, k.slots > 3 ? 60000 : 61000);
        EXPECT_EQ(enableFlags(m)[15], 0);
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, ColourModeMonitorAppliesTargetsNamesFlavoursAndResults)
{
    const Monitor& m = kG5PlusFlat;
    Response c = command({cal(0), standard(1, "sRGB"), cal(2)});
    auto control = prepared(g5PlusFlatModel(), c);
    // Mode 2's target was cancelled since.
    markTargetAt(m, {-1, 2}, 62000, 1);
    // The result and its setting are read before the run, so that the values found in mode 0
    // afterwards can be compared with what the calibration left.
    const DxCtrlSelfCalibrationResultV4 result = monitor_->flatResult(0);
    DxCtrlSelfCalibrationResultSetting setting{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultSetting(s(), p(), &setting), 0);
    const std::int32_t start = currentMode(m);
    // A restart is needed because this test has just called DxCtrlGetSelfCalibrationResultSetting
    // itself, and the check below expects exactly one such call from the post-process.
    world_.journal().start();
    // The name changes only after the pre-process has run, so finding Studio on the monitor proves
    // that the post-process wrote it.
    c.MonitorConfiguration.value.ColorModeSettings.value.items.value[0].Name = {"Studio", true};

    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    const twqz_test::SimJournal j = world_.journal();
    EXPECT_EQ(targetAt(m, {-1, 0}).targetID, 60000);
    EXPECT_EQ(targetAt(m, {-1, 0}).active, 1);
    // A cancelled target keeps its identifier 62000 but is switched off: active goes from 1 to 0,
    // and the enable flag of mode 2 is 0 as well.
    EXPECT_EQ(targetAt(m, {-1, 2}).targetID, 62000);
    EXPECT_EQ(targetAt(m, {-1, 2}).active, 0);
    const std::vector<signed char> flags = enableFlags(m);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[15], 1);
    std::string name;
    ASSERT_CODE(kDeviceOk, control->getModeNameAtIndex(name, 0));
    EXPECT_EQ(name, "Studio");
    // Both saves for both calibration modes (and the curve's own), the result for mode 0 only.
    const std::vector<std::string> saves = j.argsOf("DxCtrlSave", 2);
    EXPECT_EQ(std::count(saves.begin(), saves.end(), "0"), 3);
    EXPECT_EQ(std::count(saves.begin(), saves.end(), "1"), 3);
    EXPECT_EQ(j.count("DxCtrlGetSelfCalibrationResultSetting"), 1);
    EXPECT_TRUE(j.inOrder({"DxCtrlSetFlavor 2", "DxCtrlSetSelfTargetPairing", "DxCtrlGetSelfCalibrationResultSetting",
                           "DxCtrlSet6ColorsAllHue2", "DxCtrlSet6ColorsAllSaturation2", "DxCtrlSet6ColorsAllLightness",
                           "DxCtrlSetXYZFormat 0"}));
    // The run has to visit the modes to write to them, and must put back the one the user had on
    // display.
    EXPECT_EQ(currentMode(m), start);

    // Mode 0 now holds the result setting's brightness and the result's gamma curve.
    ASSERT_CODE(kDeviceOk, control->setColorModeIndex(0));
    long step = -1;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s(), p(), &step), 0);
    EXPECT_EQ(step, setting.brightness);
    // Index 9 is the gamma 2.2 case of ResultGammaDecidesTheCurve, so a curve was due for mode 0.
    EXPECT_EQ(result.targetGammaIndex, 9u);
    // The standard mode holds the server's parameters: 40 percent of the brightness range.
    ASSERT_CODE(kDeviceOk, control->setColorModeIndex(1));
    long max = 0, other = 0;
    ASSERT_EQ(DxCtrlGetRangeBrightnessForStep(s(), p(), &max, &other), 0);
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s(), p(), &step), 0);
    // The product comes first because this is integer arithmetic: a maximum of 123 gives 4920 /
    // 100 = 49, while dividing first would give only 40.
    EXPECT_EQ(step, max * 40 / 100);
}

TEST_F(SelfCalibrationG5PostProcessTest, AReferenceColorimeterFindsTheWhiteTheResultClaims)
{
    const Monitor& m = kG5PlusFlat;
    Response c = command({cal(0), standard(1), cal(2)});
    twqz_test::WorldBuilder world = worldWith(g5PlusFlatModel().addFeatures("ColorPatch"));
    world.referenceSensor(m.display, "Reference Colorimeter",
                          {{"mismatch", "1 0 0 0 1 0 0 0 1"}, {"noiseRelative", "0.001"}, {"noiseAbsolute", "0.01"}});
    // The world is installed by hand because the install helper takes a model and hooks but no
    // sensor. monitor_ then has to be set here too, before s() and p() are used.
    world_.install(world);
    monitor_ = std::make_unique<G5Monitor>(m);
    auto control = MonitorControl::GetMonitorControl(m.serial, m.product);
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, control->executePreProcess(&c, &agentError));
    monitor_->calibrate();
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    const DxCtrlSelfCalibrationResultV4 claimed = monitor_->flatResult(0);
    ASSERT_EQ(claimed.error, 0);

    // The claimed result belongs to mode 0, so that mode must be on display while the patch is
    // measured.
    ASSERT_CODE(kDeviceOk, control->setColorModeIndex(0));
    ASSERT_EQ(DxCtrlShowColorPatch(s(), p(), 1, 1, 1, 1, 0, 0, 0, 1920, 1200), 0);
    void* meter = nullptr;
    ASSERT_EQ(MDOpen(1, &meter), 0);
    colour measured{};
    ASSERT_EQ(MDMeasureXYZ(meter, &measured), 0);
    MDClose(&meter);
    ASSERT_EQ(DxCtrlHideColorPatch(s(), p()), 0);
    // The luminance tolerance is relative, 1 for a claimed Y of 100; the two chromaticity
    // tolerances are absolute.
    EXPECT_NEAR(measured.Y, claimed.white.Y, 0.01 * claimed.white.Y);
    EXPECT_NEAR(measured.x, claimed.white.x, 0.003);
    EXPECT_NEAR(measured.y, claimed.white.y, 0.003);
}

TEST_F(SelfCalibrationG5PostProcessTest, ColourModeMonitorWaitsPerModeSwitchAndFlavourChange)
{
    Response c = command({cal(0), standard(1), cal(2)});
    auto control = prepared(g5PlusFlatModel(), c);
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    const int waits = count500(world_.sim().takeWaits());
    // For the three entries this allows two to three waits each on average, so a change that adds
    // or drops a wait per mode is noticed while the exact sequence stays open.
    EXPECT_GE(waits, 6);
    EXPECT_LE(waits, 9);
}

TEST_F(SelfCalibrationG5PostProcessTest, XYZFormatByGamut)
{
    struct Case {
        const char* what;
        tw::ColorModeSettingsObject entry;
        int formatWrites;
    };
    // Only DCI goes without a format write. An entry without parameters names no gamut and is
    // treated like any gamut other than DCI.
    const std::vector<Case> cases = {
        {"DCI", standard(1, "DCI"), 0},
        {"another gamut", standard(1, "AdobeRGB"), 1},
        {"no parameters", standard(1, "", false), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Response c = command({k.entry});
        auto control = prepared(g5PlusFlatModel(), c);
        ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
        EXPECT_EQ(world_.journal().count("DxCtrlSetXYZFormat"), k.formatWrites);
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, AnUnavailableModeIsSkippedAndTheMonitorLeavesIt)
{
    const Monitor& m = kG5PlusFlat;
    // Modes 1 and 2 are both unavailable, so the search for a later mode finds nothing and has to
    // turn back to mode 0.
    Response c = command({cal(0), cal(1, 0), cal(2, 0)});
    auto control = prepared(g5PlusFlatModel(), c);
    // The monitor showed mode 1, now skipped: the nearest available mode, later ones first, is 0 here.
    setCurrentMode(m, 1);
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    EXPECT_EQ(currentMode(m), 0);
    EXPECT_EQ(enableFlags(m)[1], 0);
    // Being skipped does not stop the identifier from moving on from 61000 to 60000; only the
    // enabling and the result are withheld, hence the single result read below.
    EXPECT_EQ(targetAt(m, {-1, 1}).targetID, 60000);
    EXPECT_EQ(world_.journal().count("DxCtrlGetSelfCalibrationResultSetting"), 1);
    std::vector<signed char> row(3, 0);
    signed char* rows[] = {row.data()};
    ASSERT_EQ(DxCtrlGetModeSkipAll(s(), p(), rows, 1, 3), 0);
    // A 1 means that the mode is skipped, so the flags are the reverse of the availability 1, 0, 0
    // in the command.
    EXPECT_EQ(row, (std::vector<signed char>{0, 1, 1}));
}

TEST_F(SelfCalibrationG5PostProcessTest, ResultGammaDecidesTheCurve)
{
    struct Case {
        const char* what;
        std::uint32_t gamma;
        int lutWrites;
    };
    const std::vector<Case> cases = {
        {"gamma 2.2", 9, 3},
        {"L*", 240, 3},
        {"no curve", 99, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Monitor& m = kG5PlusFlat;
        Response c = command({cal(0)});
        auto control = prepared(g5PlusFlatModel(), c);
        // The calibrated result is written back with only its gamma index changed, so the cases
        // differ in that one value.
        DxCtrlSelfCalibrationResultV4 r = monitor_->flatResult(0);
        r.targetGammaIndex = k.gamma;
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(s(), p(), r), 0);
        world_.journal().start();
        ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
        EXPECT_EQ(world_.journal().count("DxCtrlSetLUT"), k.lutWrites);
        if (k.gamma == 240) {
            double expected[256] = {};
            // The L* curve depends on the measured white and black luminance, so the expected
            // table is computed from this result rather than held as constants. Entry 128, the
            // middle of the 256, stands for the whole curve.
            ASSERT_EQ(Colour_getLSTARLutValue(expected, r.white.Y, r.black.Y), 0);
            ASSERT_CODE(kDeviceOk, control->setColorModeIndex(0));
            double red[256] = {};
            ASSERT_EQ(DxCtrlGetLUT(s(), p(), 1, red, nullptr), 0);
            EXPECT_NEAR(red[128], expected[128], 1e-3);
        }
        (void)m;
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, FailuresEndWithTheirCode)
{
    struct Case {
        const char* what;
        std::string hooks;
        std::int32_t code;
        bool anyWrite;
    };
    // The same library code ends differently by place: from a name write it is passed on
    // unchanged, from reading the skip flags it becomes kDeviceFailure. The skip flags are read
    // before anything is stored, hence no write in that case.
    const std::vector<Case> cases = {
        {"a name write", device_test::fault("DxCtrlSetModeName", kLibraryFailure, 2), kLibraryFailure, true},
        {"no input ports", device_test::fault("DxCtrlGetSupportedInputPortCount", 0, 2), kDeviceNoInputPorts, true},
        {"no skip flags", device_test::fault("DxCtrlGetModeSkipAll", kLibraryFailure), kDeviceFailure, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        device_test::LogCapture log;
        // Plain install is used here, so neither the pre-process nor the calibration runs and the
        // target has to be marked by hand.
        auto control = install(g5PlusFlatModel(), k.hooks);
        // A cancelled target: switched off, no result to apply.
        markTargetAt(kG5PlusFlat, {-1, 0}, 62000, 1);
        // Started after the marking, so that the test's own setup cannot be taken for a write by
        // the post-process.
        world_.journal().start();
        Response c = command({cal(0), standard(1), cal(2)});
        EXPECT_CODE(k.code, control->executePostProcess(&c));
        const std::string line = std::string("<Monitor> ") + kG5PlusFlat.product + "(" + kG5PlusFlat.serial +
                                 ") Failed to execute post process " + std::to_string(k.code) + ".";
        const auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
        // DxCtrlSetMode is left out below because writes counts it, although a mere mode switch
        // stores nothing.
        bool wrote = false;
        for (const std::string& f : world_.journal().functions())
            wrote = wrote || (writes(f) && f != "DxCtrlSetMode");
        EXPECT_EQ(wrote, k.anyWrite);
        // This failure comes late: mode 1 already has the same three saves as in a run that
        // succeeds.
        if (k.code == kDeviceNoInputPorts) {
            const std::vector<std::string> saves = world_.journal().argsOf("DxCtrlSave", 2);
            EXPECT_EQ(std::count(saves.begin(), saves.end(), "1"), 3); // after both passes
        }
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, AnIndexPastTheListsIsLeftOutAndFailsTheCommand)
{
    // The valid indexes are 0 to 2, so 3 is the first one past the end. 15 is the position where
    // other tests find a flag that belongs to no mode, so an unchecked index would overwrite it.
    for (const unsigned index : {3u, 15u, 40u}) {
        SCOPED_TRACE(index);
        const Monitor& m = kG5PlusFlat;
        // The pre-process gets a command of its own with only the valid entry, so the bad index
        // first appears in the post-process.
        Response fitting = command({cal(0)});
        auto control = prepared(g5PlusFlatModel(), fitting);
        Response c = command({cal(0), cal(index)});
        EXPECT_CODE(kDeviceOutOfRange, control->executePostProcess(&c));
        // The fitting entry and the tail were written.
        EXPECT_EQ(targetAt(m, {-1, 0}).targetID, 60000);
        EXPECT_EQ(world_.journal().count("DxCtrlSetKeyLockState"), 1);
        // One name write, for mode 0, shows that the bad entry was dropped before anything was
        // written for it, although the command as a whole reports the error.
        EXPECT_EQ(world_.journal().count("DxCtrlSetModeName"), 1);
    }
}

TEST_F(SelfCalibrationG5PostProcessTest, G5PlusMovesTheCalibratedTargetAndResultToSubIndexZero)
{
    const Monitor& m = kG5Plus;
    Response c = command({cal(kAt28), cal(kAt29, 0)});
    auto control = prepared(g5PlusModel(), c);
    // The run calibrated sub-index 0; sub-index 1 carries the server's target with a result of its own.
    DxCtrlSelfCalibrationResultV4 own = monitor_->presetResult(28, 1);
    // The luminance 111 serves as a marker: finding it in sub-index 0 afterwards proves that the
    // result came from sub-index 1.
    own.error = 0;
    own.whiteLuminance = 111;
    own.targetGammaIndex = 9;
    // This call and the two time writes below take no preset or sub-index, so they apply to the
    // slot selected at that moment. Nothing that selects another slot may come between them.
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(s(), p(), own), 0);
    const DxCtrlSelfCalibrationClockTime when{2024, 3, 4, 5, 6};
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultTime(s(), p(), when), 0);
    ASSERT_EQ(DxCtrlSetCalibrationExecutionTime(s(), p(), 4321), 0);
    const std::uint8_t availability29 = targetAt(m, {29, 1}).active;
    world_.journal().start();

    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    // The active state moves from sub-index 1 to sub-index 0, while all five sub-indexes end with
    // the identifier 60000.
    EXPECT_EQ(targetAt(m, {28, 0}).targetID, 60000);
    EXPECT_EQ(targetAt(m, {28, 0}).active, 1);
    EXPECT_EQ(targetAt(m, {28, 1}).targetID, 60000);
    EXPECT_EQ(targetAt(m, {28, 1}).active, 0);
    for (int sub = 2; sub < 5; ++sub)
        EXPECT_EQ(targetAt(m, {28, sub}).targetID, 60000) << sub;
    EXPECT_EQ(monitor_->presetResult(28, 0).whiteLuminance, 111);
    const DxCtrlSelfCalibrationClockTime copied = resultTimeAt(m, {28, 0});
    EXPECT_EQ(copied.year, 2024);
    EXPECT_EQ(copied.minute, 6);
    unsigned execution = 0;
    // This read names no slot either and relies on the selection for {28, 0} made by resultTimeAt
    // just before.
    ASSERT_EQ(DxCtrlGetCalibrationExecutionTime(s(), p(), &execution), 0);
    EXPECT_EQ(execution, 4321u);
    // On preset monitors the enable flags start at preset 28: list position 2 has flag 0 and
    // position 3 has flag 1.
    EXPECT_EQ(enableFlags(m)[0], 1);
    // Not available: 61000 turned into 60000 only, nothing copied.
    EXPECT_EQ(enableFlags(m)[1], 0);
    EXPECT_EQ(targetAt(m, {29, 1}).targetID, 60000);
    EXPECT_EQ(targetAt(m, {29, 1}).active, availability29);
    const twqz_test::SimJournal j = world_.journal();
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationResultV4"), 1);
    EXPECT_EQ(j.count("DxCtrlSet6ColorsAllHue2"), 1);
    EXPECT_EQ(j.count("DxCtrlSet6ColorsAllSaturation2"), 1);
    EXPECT_EQ(j.count("DxCtrlSet6ColorsAllLightness"), 0);
    // One wait per preset switch.
    EXPECT_EQ(count500(world_.sim().takeWaits()), 2);
}

TEST_F(SelfCalibrationG5PostProcessTest, G5PlusOnAnySubIndexCountIsDoneAfterOnePass)
{
    const Monitor& m = kG5Plus;
    Response c = command({cal(kAt28), cal(kAt29), cal(kAt29 + 1)});
    auto control = prepared(g5PlusModel().set("selfIndexCount", "3"), c);
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    // All three presets are available in the command, so the first run must leave targets that the
    // second one recognises as applied; otherwise it would copy again.
    EXPECT_TRUE(control->existsTargetWithIndex(60000, true));
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    for (const std::string& f : world_.journal().functions())
        EXPECT_FALSE(writes(f)) << f;
    (void)m;
}

TEST_F(SelfCalibrationG5PostProcessTest, G5ChangesOnlyTheIdentifier)
{
    const Monitor& m = kG5;
    Response c = command({cal(kAt28)});
    auto control = prepared(g5Model(), c);
    const DxCtrlSelfCalibrationTargetV3 before = targetAt(m, {28, 0});
    std::vector<signed char> flags = enableFlags(m);
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
    DxCtrlSelfCalibrationTargetV3 after = targetAt(m, {28, 0});
    EXPECT_EQ(before.targetID, 61000);
    EXPECT_EQ(after.targetID, 60000);
    // With the old identifier put back, the byte comparison covers all the rest of the structure,
    // so a change to any other field fails the test.
    after.targetID = before.targetID;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    const std::vector<signed char> now = enableFlags(m);
    // Flag 15 is taken from the new state and so left out of the comparison; the flags of the
    // presets must be unchanged.
    flags[15] = now[15];
    EXPECT_EQ(now, flags);
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationResultV4"), 0);
    EXPECT_EQ(world_.journal().count("DxCtrlSetLUT"), 0);
}

TEST_F(SelfCalibrationG5PostProcessTest, PresetEntriesWithoutATargetGetOnlyTheirNameFlagAndSave)
{
    struct Case {
        const char* what;
        tw::ColorModeSettingsObject entry;
        int names, saves;
    };
    // The preset list has five positions, so 9 names no preset. Unlike on a colour-mode monitor,
    // where such an index fails the command, the entry is passed over and the command still
    // succeeds. Preset 7 and position 0, preset 3, do exist and get one name and one save.
    const std::vector<Case> cases = {
        {"no preset mode", cal(9), 0, 0},
        {"calibration on preset 7", cal(kAt7), 1, 1},
        {"standard without parameters", standard(0, "", false), 1, 1},
    };
    for (const bool g5 : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (g5 ? " G5" : " G5Plus"));
            auto control = install(g5 ? g5Model() : g5PlusModel());
            world_.journal().start();
            Response c = command({k.entry});
            ASSERT_CODE(kDeviceOk, control->executePostProcess(&c));
            const twqz_test::SimJournal j = world_.journal();
            EXPECT_EQ(j.count("DxCtrlSetPresetModeName"), k.names);
            EXPECT_EQ(j.count("DxCtrlSave"), k.saves);
            EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationTargetV3"), 0);
            // The name and the save must come about without showing the preset, so the user sees
            // no switch.
            EXPECT_EQ(j.count("DxCtrlSetPresetMode"), 0);
        }
    }
}
