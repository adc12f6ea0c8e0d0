// Writing self-calibration targets into simulated monitors, running their self-calibration and reading the results.
#include "TintwiseDI/tests/HelperWorld.h"

#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "TintwiseDI/SelfResult.h"
#include "TintwiseDI/SelfTarget.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "sim/SimClock.h"
#include "vora/ErrorCode.h"

using TintwiseDIUtil::GetSelfResult;
using TintwiseDIUtil::SetSelfTarget;

namespace {

// Only targets carrying this id are reported by GetSelfResult. A target stored with another id,
// such as 1, is skipped even when it is active.
constexpr uint16_t kApplied = DXC_TARGET_ID_APPLIED;

// Builds a complete, enabled target, so a test changes only the field it is about. With
// resultValid true, writing it stores the result time; with false, the result kept by the monitor
// is marked invalid instead. It creates no V5 objects, so there is nothing to release.
SelfCalibrationTarget v3Target(const char* s, const char* p, double luminance = 120, bool resultValid = true)
{
    SelfCalibrationTarget t(s, p);
    t.v3Target.active = 1;
    t.v3Target.targetID = kApplied;
    t.v3Target.luminance = luminance;
    t.v3Target.white.x = 0.3127;
    t.v3Target.white.y = 0.329;
    t.v3Target.gamut = 1;
    t.v3Target.gammaIndex = 1;
    t.calibrationExecutionTime = 500;
    t.resultSetting.brightness = 40;
    t.resultSetting.contrast = 50;
    // Entries 0, 4 and 8 are the diagonal of a 3 by 3 matrix stored in one row, so these are the
    // red, green and blue gains.
    t.resultSetting.gainMatrix[0] = t.resultSetting.gainMatrix[4] = t.resultSetting.gainMatrix[8] = 1;
    t.resultTime = {2026, 6, 15, 10, 30};
    t.enabled = true;
    t.resultValid = resultValid;
    return t;
}

// Adds six simulated models to those of the base fixture, each differing in how it addresses its
// targets or keeps their enable state. The tests then check both the calls made and the state left
// in the monitor. Each test must release the V5 objects it creates, because the destructor
// compares their number with the start.
class SelfTargetTest : public HelperWorld {
protected:
    // Presets with one self index each.
    static constexpr const char* kOneS = "92000001";
    static constexpr const char* kOneP = "RK308";
    // Fifth-generation colour modes without the self-target enable mask.
    static constexpr const char* kNoMaskS = "93000001";
    static constexpr const char* kNoMaskP = "RK309";
    // Self-correction on presets, the correction positions 6 to 8 being 28, 29, 30.
    static constexpr const char* kCorrS = "94000001";
    // Positions count from zero: the list starts with presets 1 to 6 at positions 0 to 5, so 28
    // sits at position 6. On the self-calibration models preset 7 comes in between, and 28 sits at
    // position 7.
    static constexpr const char* kCorrP = "RK310";
    // Self-calibration with a preset list of nine: position 9 is missing.
    static constexpr const char* kNineS = "95000001";
    static constexpr const char* kNineP = "RK311";
    // A built-in sensor to run with: fifth-generation colour modes with the mask, and older colour modes.
    static constexpr const char* kRunV5S = "96000001";
    static constexpr const char* kRunV5P = "RK312";
    static constexpr const char* kRunV3S = "97000001";
    static constexpr const char* kRunV3P = "RK313";

    SelfTargetTest()
    {
        using twqz_test::ModelSpec;
        // All models and monitors have to be added to the builder before installWorld() takes it.
        // The preset order and selfIndexCount in the specifications decide which presets and
        // indices the tests below expect.
        twqz_test::WorldBuilder b = worldBuilder();
        const char* const modeBasics = "Flavor Brightness Contrast LUT ColorMatrix 6ColorsHue 6ColorsSaturation "
                                       "PresetMode ColorTemperatureIndex GammaIndex GamutIndex ";
        b.model(ModelSpec(kOneP, R"(modes="preset" presets="1 2 3 4 5 6 7 28 29 30" selfIndexCount="1" lut8="256")")
                    .features(std::string(modeBasics) + "SelfCalibration SelfCalibrationSchedule"));
        b.model(ModelSpec(kNoMaskP, R"(modes="colour" modeCount="4" lut8="256" selfTargets="3")")
                    .features(std::string(modeBasics) + "SelfCalibration SelfCalibrationV5 SelfCalibrationScheduleV2"));
        b.model(ModelSpec(kCorrP, R"(modes="preset" presets="1 2 3 4 5 6 28 29 30" selfIndexCount="5" lut8="256")")
                    .features(std::string(modeBasics) + "SelfCorrection SelfCalibrationSchedule"));
        b.model(ModelSpec(kNineP, R"(modes="preset" presets="1 2 3 4 5 6 7 28 29" selfIndexCount="1" lut8="256")")
                    .features(std::string(modeBasics) + "SelfCalibration SelfCalibrationSchedule"));
        b.model(ModelSpec(kRunV5P, R"(modes="colour" modeCount="4" lut8="256" selfTargets="3")")
                    .sensor(R"(device="312")")
                    .features(std::string(modeBasics) +
                              "SelfCalibration SelfCalibrationV5 SelfTargetEnable SelfCalibrationScheduleV2"));
        b.model(ModelSpec(kRunV3P, R"(modes="colour" modeCount="4" lut8="256" selfTargets="3")")
                    .sensor(R"(device="313")")
                    .features(std::string(modeBasics) + "SelfCalibration SelfCalibrationSchedule"));
        for (const auto& [serial, product] : {std::pair{kOneS, kOneP},
                                              {kNoMaskS, kNoMaskP},
                                              {kCorrS, kCorrP},
                                              {kNineS, kNineP},
                                              {kRunV5S, kRunV5P},
                                              {kRunV3S, kRunV3P}})
            b.monitor(serial, product, 1);
        installWorld(b);
        // Taken after the world is installed, so V5 objects that exist by then do not count as
        // left behind by a test.
        baseline_ = twqz::dxc::liveSelfCalObjects();
    }

    // Runs after the test body, so it also covers failure paths where a helper has to free what it
    // collected. A test that forgets Release() fails here and not at the line that created the
    // object.
    ~SelfTargetTest() override { EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), baseline_); }

    // A fifth-generation target; its objects are released with release().
    SelfCalibrationTarget v5Target(const char* s, const char* p, double luminance, bool resultValid = true)
    {
        // Starts from the V3 target, so the enable flag, execution time and result time are set as
        // well. The two V5 objects created next outlive this function; the caller frees them by
        // calling Release() on the SelfTarget that holds the target.
        SelfCalibrationTarget t = v3Target(s, p, luminance, resultValid);
        t.v5Target = DxCtrlCreateSelfCalTargetV5(s, p);
        t.v5ResultSetting = DxCtrlCreateSelfCalResultSettingV5(s, p);
        EXPECT_EQ(DxCtrlSelfCalTargetV5SetIDInt16(t.v5Target, kApplied), DXC_OK);
        EXPECT_EQ(DxCtrlSelfCalTargetV5SetLuminance(t.v5Target, luminance), DXC_OK);
        colour white{};
        white.x = 0.3127;
        white.y = 0.329;
        EXPECT_EQ(DxCtrlSelfCalTargetV5SetWhite(t.v5Target, white), DXC_OK);
        return t;
    }

    // Runs the monitor's own self-calibration to its end in virtual time.
    void runSelfCalibration(const char* s, const char* p)
    {
        // The assertions leave only this function when they fail; the calling test goes on. State
        // 1 starts the run and 0 means it has ended.
        ASSERT_EQ(DxCtrlSetSelfCalibrationState(s, p, 1), DXC_OK);
        twqz::sim::wait(120000);
        // Starts at 1, so a query that writes nothing cannot pass for a finished run.
        DxCtrlSelfCalibrationState state = 1;
        ASSERT_EQ(DxCtrlGetSelfCalibrationState(s, p, &state), DXC_OK);
        ASSERT_EQ(state, 0);
    }

    // Number of live V5 objects at the start of the test, which the destructor expects to find
    // again.
    std::size_t baseline_ = 0;

    // A measured white on the targets' D65 chromaticity within 10 % of the luminance.
    static void expectTargetMet(const colour& white, double luminance)
    {
        // The allowance grows with the target: for 150 a luminance from 135 to 165 passes. The
        // chromaticity allowance is fixed at 0.01, since all targets built here share the same
        // white.
        EXPECT_NEAR(white.Y, luminance, luminance / 10);
        EXPECT_NEAR(white.x, 0.3127, 0.01);
        EXPECT_NEAR(white.y, 0.329, 0.01);
    }

    // Selecting a slot or preset index is also a DxCtrlSet call, so an empty list means that not
    // even a selection was made.
    std::vector<std::string> writes() const { return journal().functions("DxCtrlSet"); }

    // The result call takes no slot number and reads the selected one, so the slot is chosen
    // first. It stays selected afterwards.
    DxCtrlSelfCalibrationResultV4 storedV4(const char* s, const char* p, int slot)
    {
        DxCtrlSelfCalibrationResultV4 r{};
        EXPECT_EQ(DxCtrlSetSelfTargetIndex(s, p, slot), DXC_OK);
        EXPECT_EQ(DxCtrlGetSelfCalibrationResultV4(s, p, &r), DXC_OK);
        return r;
    }
};

TEST_F(SelfTargetTest, V5ColourModeWritesEachSlotThenTheEnableMaskAndItsRunIsReadBack)
{
    SelfTarget target(kRunV5S, kRunV5P);
    target.calibrationTargets.push_back(v5Target(kRunV5S, kRunV5P, 150));
    // This target differs from the first in two independent ways: its result is invalid, which
    // makes the slot's result be rewritten, and it is disabled below, which keeps its bit out of
    // the mask.
    target.calibrationTargets.push_back(v5Target(kRunV5S, kRunV5P, 90, false));
    target.calibrationTargets[1].enabled = false;
    startJournal();
    ASSERT_EQ(SetSelfTarget(kRunV5S, kRunV5P, target), 0);
    // The monitor keeps what it needs of the targets, so the objects can go before the run.
    // Everything after this line works from the monitor's state.
    target.Release();
    // Slot 0 has a valid result and gets its time. Slot 1 has none, so the current result is
    // fetched, marked through its error and gamma index, written back and released. The mask comes
    // last: slot 0 adds 1, and the disabled slot 1 would have added 2, which leaves 1.
    EXPECT_TRUE(journal().inOrder(
        {"DxCtrlSetSelfTargetIndex 0", "DxCtrlSetCurrentSelfCalTargetV5", "DxCtrlSetCalibrationExecutionTime 500",
         "DxCtrlSetCurrentSelfCalResultSettingV5", "DxCtrlSetSelfCalibrationResultTime", "DxCtrlSetSelfTargetIndex 1",
         "DxCtrlSetCurrentSelfCalTargetV5", "DxCtrlSetCalibrationExecutionTime 500",
         "DxCtrlSetCurrentSelfCalResultSettingV5", "DxCtrlGetCurrentSelfCalResultV5", "DxCtrlSelfCalResultV5SetError",
         "DxCtrlSelfCalResultV5SetTargetGammaIndex", "DxCtrlSetCurrentSelfCalResultV5", "DxCtrlReleaseSelfCalResultV5",
         "DxCtrlSetSelfTargetEnable 1"}));
    EXPECT_EQ(calls("DxCtrlSetEnableSelfCalibrationMode"), 0);

    // The monitor runs the written target; its result meets the target's white and luminance.
    runSelfCalibration(kRunV5S, kRunV5P);
    SelfResult result;
    ASSERT_EQ(GetSelfResult(kRunV5S, kRunV5P, &result), 0);
    EXPECT_EQ(result.kind, 4);
    // Slot 1 holds an applied target too, but its bit is not in the mask, so only slot 0 is
    // reported.
    ASSERT_EQ(result.results.size(), 1u);
    const SelfCalibrationResult& r = result.results[0];
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.isCalibration, 1);
    colour white{};
    ASSERT_EQ(DxCtrlSelfCalResultV5GetWhite(r.v5Result, &white), DXC_OK);
    expectTargetMet(white, 150);
    // The results hold V5 objects of their own, separate from those of the target, and need their
    // own release.
    result.Release();
}

TEST_F(SelfTargetTest, V3ColourModeStoresOrInvalidatesTheResultThenTheEnableListAndItsRunIsReadBack)
{
    SelfTarget target(kRunV3S, kRunV3P);
    // The flags are swapped against the V5 test: here the enabled slot 0 has the invalid result,
    // and the disabled slot 1 the valid one.
    target.calibrationTargets.push_back(v3Target(kRunV3S, kRunV3P, 130, false));
    target.calibrationTargets.push_back(v3Target(kRunV3S, kRunV3P, 100));
    target.calibrationTargets[1].enabled = false;
    startJournal();
    ASSERT_EQ(SetSelfTarget(kRunV3S, kRunV3P, target), 0);
    // With V3 targets the result is dealt with before the target is written, while the V5 path
    // writes the target first. The enable list follows once both slots are done.
    EXPECT_TRUE(journal().inOrder({"DxCtrlSetSelfTargetIndex 0", "DxCtrlGetSelfCalibrationResultV4",
                                   "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationTargetV3",
                                   "DxCtrlSetCalibrationExecutionTime 500", "DxCtrlSetSelfCalibrationResultSetting",
                                   "DxCtrlSetSelfTargetIndex 1", "DxCtrlSetSelfCalibrationResultTime",
                                   "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetCalibrationExecutionTime 500",
                                   "DxCtrlSetSelfCalibrationResultSetting", "DxCtrlSetEnableSelfCalibrationMode"}));
    EXPECT_EQ(calls("DxCtrlSetSelfTargetEnable"), 0);
    // This has to be read before the run, which replaces the result of slot 0 and brings its error
    // to 0. The values 0xFFFF and 255 are the marks of an invalid result.
    const DxCtrlSelfCalibrationResultV4 invalid = storedV4(kRunV3S, kRunV3P, 0);
    EXPECT_EQ(invalid.error, 0xFFFF);
    EXPECT_EQ(invalid.targetGammaIndex, 255u);

    runSelfCalibration(kRunV3S, kRunV3P);
    SelfResult result;
    ASSERT_EQ(GetSelfResult(kRunV3S, kRunV3P, &result), 0);
    EXPECT_EQ(result.kind, 4);
    // The second slot still holds an applied, active target: reported though it did not run.
    ASSERT_EQ(result.results.size(), 2u);
    const SelfCalibrationResult& r = result.results[0];
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(result.results[1].index, 1);
    EXPECT_EQ(r.v4Result.error, 0);
    expectTargetMet(r.v4Result.white, 130);
}

TEST_F(SelfTargetTest, EnableStateIsWrittenAsTheMonitorKeepsItAlsoForAnEmptyList)
{
    struct Case {
        const char* s;
        const char* p;
        std::vector<std::string> writes;
    } cases[] = {
        {kTenS, kTenP, {"DxCtrlSetEnableSelfCalibrationMode"}},
        {kV5S, kV5P, {"DxCtrlSetSelfTargetEnable"}},
        {kNoMaskS, kNoMaskP, {}},
        {kNetS, kNetP, {"DxCtrlSetSelfCalibrationTargetColorMode"}},
        {kOneS, kOneP, {"DxCtrlSetSelfCalibrationTargetColorMode"}},
        {kCorrS, kCorrP, {"DxCtrlSetSelfCalibrationTargetColorMode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        startJournal();
        EXPECT_EQ(SetSelfTarget(c.s, c.p, SelfTarget(c.s, c.p)), 0);
        EXPECT_EQ(writes(), c.writes);
    }
    // The journal starts anew for each case, so this sees only the last one, the correction model.
    // No target sets no bit, hence 0.
    EXPECT_EQ(argsOf("DxCtrlSetSelfCalibrationTargetColorMode"), std::vector<std::string>{"0"});

    // A fifth-generation monitor without the mask hears nothing about enabling, also with targets.
    SelfTarget target(kNoMaskS, kNoMaskP);
    // The target itself must still be written, so the single V5 write below shows that only the
    // enabling step is left out.
    target.calibrationTargets.push_back(v5Target(kNoMaskS, kNoMaskP, 120));
    startJournal();
    EXPECT_EQ(SetSelfTarget(kNoMaskS, kNoMaskP, target), 0);
    target.Release();
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfTargetEnable") + calls("DxCtrlSetEnableSelfCalibrationMode"), 0);
}

TEST_F(SelfTargetTest, SeveralSelfIndicesShareOnePresetPerFiveTargets)
{
    SelfTarget target(kNetS, kNetP);
    // Target d goes to the preset d / 5 places after the first, at self index d % 5. The last one,
    // d = 6, therefore lands on preset 29 at index 1.
    for (int d = 0; d < 7; ++d)
        target.calibrationTargets.push_back(v3Target(kNetS, kNetP));
    startJournal();
    ASSERT_EQ(SetSelfTarget(kNetS, kNetP, target), 0);
    EXPECT_EQ(argsOf("DxCtrlSetSelfIndex"),
              (std::vector<std::string>{"28 0", "28 1", "28 2", "28 3", "28 4", "29 0", "29 1"}));
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 7);
    // These values belong to the preset and not to a self index, so seven targets on two presets
    // write each of them twice.
    for (const char* once : {"DxCtrlSetSelfCalibrationResultTime", "DxCtrlSetCalibrationExecutionTime",
                             "DxCtrlSetSelfCalibrationResultSetting"})
        EXPECT_EQ(calls(once), 2) << once;
    // One bit per preset: 28 adds 1 and 29 adds 2, which gives 3.
    EXPECT_EQ(argsOf("DxCtrlSetSelfCalibrationTargetColorMode"), std::vector<std::string>{"3"});
    EXPECT_TRUE(journal().inOrder({"DxCtrlSetSelfIndex", "DxCtrlSetSelfCalibrationResultTime",
                                   "DxCtrlSetCalibrationExecutionTime", "DxCtrlSetSelfCalibrationResultSetting",
                                   "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationTargetColorMode"}));
}

TEST_F(SelfTargetTest, OneSelfIndexWritesAPresetPerTargetAndKeepsTheMonitorsTargetWithoutAWhite)
{
    // Puts a target of the monitor's own on preset 28 before the helper runs. Its luminance of 88
    // and id of 5 differ from what the helper is given, so it can be seen afterwards which parts
    // survived.
    DxCtrlSelfCalibrationTargetV3 own{};
    own.active = 1;
    own.luminance = 88;
    own.targetID = 5;
    // The target call has no preset argument, so the preset and self index must be selected first.
    ASSERT_EQ(DxCtrlSetSelfIndex(kOneS, kOneP, DxCtrlPresetMode{28}, 0), DXC_OK);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(kOneS, kOneP, own), DXC_OK);

    SelfTarget target(kOneS, kOneP);
    target.calibrationTargets.push_back(v3Target(kOneS, kOneP, 150, false));
    // A white with y = 0 counts as no white. The helper then reads the monitor's target and writes
    // it back with the applied id, so the 150 given here is not used.
    target.calibrationTargets[0].v3Target.white.y = 0;
    target.calibrationTargets.push_back(v3Target(kOneS, kOneP, 110));
    target.calibrationTargets[1].calibrationExecutionTime = 700;
    startJournal();
    ASSERT_EQ(SetSelfTarget(kOneS, kOneP, target), 0);
    EXPECT_EQ(argsOf("DxCtrlSetSelfIndex"), (std::vector<std::string>{"28 0", "29 0"}));
    // With one self index the execution time is written by a call that names its preset, so each
    // target keeps its own: 500 on 28 and 700 on 29.
    EXPECT_EQ(argsOf("DxCtrlSetCalibrationExecutionTimeForG5"), (std::vector<std::string>{"28 500", "29 700"}));
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultSetting") + calls("DxCtrlSetCalibrationExecutionTime"), 0);
    EXPECT_EQ(argsOf("DxCtrlSetSelfCalibrationTargetColorMode"), std::vector<std::string>{"3"});
    // Preset 28 has an invalid result, so that is rewritten, and the monitor's target is read
    // before it is stored. Preset 29 has both a valid result and a white and needs neither step.
    EXPECT_TRUE(journal().inOrder({"DxCtrlSetSelfIndex", "DxCtrlGetSelfCalibrationResultV4",
                                   "DxCtrlSetSelfCalibrationResultV4", "DxCtrlGetSelfCalibrationTargetV3",
                                   "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetCalibrationExecutionTimeForG5",
                                   "DxCtrlSetSelfIndex", "DxCtrlSetSelfCalibrationResultTime",
                                   "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetCalibrationExecutionTimeForG5"}));

    DxCtrlSelfCalibrationTargetV3 back{};
    ASSERT_EQ(DxCtrlSetSelfIndex(kOneS, kOneP, DxCtrlPresetMode{28}, 0), DXC_OK);
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetV3(kOneS, kOneP, &back), DXC_OK);
    // The id changed from 5 to the applied one, while the luminance is still the monitor's 88.
    EXPECT_EQ(back.targetID, kApplied);
    EXPECT_EQ(back.luminance, 88);
}

TEST_F(SelfTargetTest, CorrectionTargetsGoToPresetsFromPositionSix)
{
    SelfTarget target(kCorrS, kCorrP);
    for (int d = 0; d < 6; ++d) {
        SelfCorrectionTarget c;
        c.correction.active = 1;
        c.correction.targetID = kApplied;
        // Only the sixth target is enabled, and it is the only one on the second preset. The
        // preset mask must therefore be 2, with the bit of the first preset left clear.
        c.enabled = d == 5;
        c.calibrationExecutionTime = 300;
        target.correctionTargets.push_back(c);
    }
    startJournal();
    EXPECT_EQ(SetSelfTarget(kCorrS, kCorrP, target), 0);
    EXPECT_EQ(argsOf("DxCtrlSetSelfIndex"), (std::vector<std::string>{"28 0", "28 1", "28 2", "28 3", "28 4", "29 0"}));
    EXPECT_EQ(calls("DxCtrlSetSelfCorrectionTarget"), 6);
    // As with calibration targets, five self indices share a preset, so six targets touch two
    // presets and write the shared values twice.
    EXPECT_EQ(calls("DxCtrlSetCalibrationExecutionTime"), 2);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultSetting"), 2);
    EXPECT_EQ(argsOf("DxCtrlSetSelfCalibrationTargetColorMode"), std::vector<std::string>{"2"});
}

TEST_F(SelfTargetTest, TargetsTheMonitorCannotPlaceAreRefusedBeforeAnyWrite)
{
    // Targets start at position 7, and this list ends at position 8. Two targets would fit; the
    // third needs position 9, and the whole request is refused instead of being written in part.
    SelfTarget tooManyForList(kNineS, kNineP);
    for (int i = 0; i < 3; ++i)
        tooManyForList.calibrationTargets.push_back(v3Target(kNineS, kNineP));
    startJournal();
    EXPECT_EQ(SetSelfTarget(kNineS, kNineP, tooManyForList), static_cast<int>(vora::kErrorInvalidArgument));
    EXPECT_TRUE(writes().empty());

    // The second limit is on the number of slots, not on a preset list. V3 targets are enough here
    // because the refusal comes before a target is written, and they leave no V5 objects to
    // release.
    SelfTarget tooManyForMask(kV5S, kV5P);
    for (int i = 0; i < 17; ++i)
        tooManyForMask.calibrationTargets.push_back(v3Target(kV5S, kV5P));
    startJournal();
    EXPECT_EQ(SetSelfTarget(kV5S, kV5P, tooManyForMask), static_cast<int>(vora::kErrorInvalidArgument));
    EXPECT_TRUE(writes().empty());
}

TEST_F(SelfTargetTest, AFailingWriteEndsWithItsCode)
{
    SelfTarget target(kTenS, kTenP);
    target.calibrationTargets.push_back(v3Target(kTenS, kTenP));
    target.calibrationTargets.push_back(v3Target(kTenS, kTenP));
    // The last argument picks the second call, so the first target is written completely. The
    // second stops at its target write: its execution time is not reached, and neither is the
    // enable list, which leaves the enable state as it was.
    fault("DxCtrlSetSelfCalibrationTargetV3", static_cast<int32_t>(DXC_E_FAILURE), 2);
    startJournal();
    EXPECT_EQ(SetSelfTarget(kTenS, kTenP, target), static_cast<int>(DXC_E_FAILURE));
    EXPECT_EQ(calls("DxCtrlSetCalibrationExecutionTime"), 1);
    EXPECT_EQ(calls("DxCtrlSetEnableSelfCalibrationMode"), 0);
}

TEST_F(SelfTargetTest, NoAppliedTargetGivesTheFamilysKindAndAnEmptyList)
{
    struct Case {
        const char* s;
        const char* p;
        int32_t kind;
    } cases[] = {{kOneS, kOneP, 1}, {kNetS, kNetP, 2}, {kCorrS, kCorrP, 3}, {kTenS, kTenP, 4}, {kV5S, kV5P, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        SelfResult result;
        // The kind and the stale entry below must both be replaced. A read that finds nothing is a
        // success and has to clear the list, unlike a failed read, which leaves the output alone.
        result.kind = 9;
        result.results.emplace_back(c.s, c.p);
        EXPECT_EQ(GetSelfResult(c.s, c.p, &result), 0);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_TRUE(result.results.empty());
    }
}

TEST_F(SelfTargetTest, V5SlotsCountOnlyWhenTheirMaskBitIsSet)
{
    // Both slots get an applied target, so only the mask can make a difference in what is
    // reported.
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_EQ(DxCtrlSetSelfTargetIndex(kV5S, kV5P, slot), DXC_OK);
        // The getter hands out an object that the caller has to release, also after it was written
        // back to the slot.
        DxCtrlSelfCalTargetV5 t = DxCtrlGetCurrentSelfCalTargetV5(kV5S, kV5P);
        ASSERT_EQ(DxCtrlSelfCalTargetV5SetIDInt16(t, kApplied), DXC_OK);
        ASSERT_EQ(DxCtrlSetCurrentSelfCalTargetV5(kV5S, kV5P, t), DXC_OK);
        ASSERT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);
    }
    // Mask 2 has only bit 1 set, so slot 1 is reported and slot 0 is not, although its target is
    // applied.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kV5S, kV5P, 2), DXC_OK);
    SelfResult result;
    ASSERT_EQ(GetSelfResult(kV5S, kV5P, &result), 0);
    ASSERT_EQ(result.results.size(), 1u);
    EXPECT_EQ(result.results[0].index, 1);
    result.Release();

    // A mask that cannot be read counts as slot 0 enabled.
    for (long call = 1; call <= 3; ++call)
        fault("DxCtrlGetSelfTargetEnable", static_cast<int32_t>(DXC_E_FAILURE), call);
    // The fault covers calls 1 to 3, so repeating the query up to three times would not get past
    // it. Slot 0 is then reported, although the mask still stored is 2.
    SelfResult unread;
    ASSERT_EQ(GetSelfResult(kV5S, kV5P, &unread), 0);
    ASSERT_EQ(unread.results.size(), 1u);
    EXPECT_EQ(unread.results[0].index, 0);
    unread.Release();
}

TEST_F(SelfTargetTest, AFailedReadLeavesTheOutputAndReleasesWhatWasCollected)
{
    SelfTarget target(kV5S, kV5P);
    target.calibrationTargets.push_back(v5Target(kV5S, kV5P, 150));
    target.calibrationTargets.push_back(v5Target(kV5S, kV5P, 150));
    ASSERT_EQ(SetSelfTarget(kV5S, kV5P, target), 0);
    target.Release();
    // Set only after the targets are stored. The second read of an execution time belongs to the
    // second slot, so the first has already been collected and its objects must be freed by the
    // helper itself.
    fault("DxCtrlGetCalibrationExecutionTime", static_cast<int32_t>(DXC_E_FAILURE), 2);
    SelfResult result;
    // The kind keeps its 9 because the output is filled only when the whole read has succeeded.
    result.kind = 9;
    EXPECT_EQ(GetSelfResult(kV5S, kV5P, &result), static_cast<int>(DXC_E_FAILURE));
    EXPECT_EQ(result.kind, 9);
    EXPECT_TRUE(result.results.empty());
    // The fixture checks that no V5 object is left.
}

TEST_F(SelfTargetTest, PresetKindsTakeTheirFlagsAndValuesFromTheirOwnSources)
{
    // Several self indices (kind 2): the target's flag, and only the error and colours of the result.
    SelfTarget several(kNetS, kNetP);
    several.calibrationTargets.push_back(v3Target(kNetS, kNetP));
    // An inactive target is still reported, since its id is the applied one; the flag only shows
    // up as enabled = 0.
    several.calibrationTargets[0].v3Target.active = 0;
    ASSERT_EQ(SetSelfTarget(kNetS, kNetP, several), 0);
    DxCtrlSelfCalibrationResultV4 stored{};
    stored.error = 3;
    stored.whiteLuminance = 140;
    stored.white.x = 0.31;
    stored.targetGammaIndex = 4;
    // Selects the place where the target was stored before a result is put there. The result needs
    // to sit beside its target to be read together with it.
    ASSERT_EQ(DxCtrlSetSelfIndex(kNetS, kNetP, DxCtrlPresetMode{28}, 0), DXC_OK);
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(kNetS, kNetP, stored), DXC_OK);
    SelfResult kind2;
    ASSERT_EQ(GetSelfResult(kNetS, kNetP, &kind2), 0);
    ASSERT_EQ(kind2.results.size(), 1u);
    EXPECT_EQ(kind2.kind, 2);
    EXPECT_EQ(kind2.results[0].enabled, 0);
    // The index is the position in the preset list, not the preset number 28 or the self index 0.
    EXPECT_EQ(kind2.results[0].index, 7);
    EXPECT_EQ(kind2.results[0].v4Result.error, 3);
    EXPECT_EQ(kind2.results[0].v4Result.white.x, 0.31);
    // The stored luminance of 140 and gamma index of 4 do not reach the output, since this kind
    // takes over just the error and the colours. They come back as 0.
    EXPECT_EQ(kind2.results[0].v4Result.whiteLuminance, 0);
    EXPECT_EQ(kind2.results[0].v4Result.targetGammaIndex, 0u);

    // One self index (kind 1): without a result the preset is not switched.
    startJournal();
    SelfResult none;
    // No target has been written to this monitor yet, so there is no preset whose state would have
    // to be read.
    ASSERT_EQ(GetSelfResult(kOneS, kOneP, &none), 0);
    EXPECT_EQ(calls("DxCtrlSetPresetMode"), 0);

    // With results: always enabled, and the monitor is left in the last preset with a result.
    SelfTarget one(kOneS, kOneP);
    for (int i = 0; i < 3; ++i)
        one.calibrationTargets.push_back(v3Target(kOneS, kOneP));
    // The middle target loses the applied id and is left out. The last one is inactive but keeps
    // the id, so it is reported, and this kind calls it enabled all the same. That leaves
    // positions 7 and 9, or presets 28 and 30.
    one.calibrationTargets[1].v3Target.targetID = 1;
    one.calibrationTargets[2].v3Target.active = 0;
    ASSERT_EQ(SetSelfTarget(kOneS, kOneP, one), 0);
    startJournal();
    SelfResult kind1;
    ASSERT_EQ(GetSelfResult(kOneS, kOneP, &kind1), 0);
    EXPECT_EQ(kind1.kind, 1);
    ASSERT_EQ(kind1.results.size(), 2u);
    EXPECT_EQ(kind1.results[0].index, 7);
    EXPECT_EQ(kind1.results[1].index, 9);
    EXPECT_EQ(kind1.results[1].enabled, 1);
    EXPECT_EQ(argsOf("DxCtrlSetPresetMode"), (std::vector<std::string>{"28", "30"}));
    DxCtrlPresetMode now{};
    ASSERT_EQ(DxCtrlGetPresetMode(kOneS, kOneP, &now), DXC_OK);
    // Reading changes the monitor's visible state here: the earlier preset is not restored. A
    // caller that cares has to save and set it again itself.
    EXPECT_EQ(now.number, 30);
}

TEST_F(SelfTargetTest, OneSelfIndexBuildsTheResultSettingFromThePresetsState)
{
    struct Case {
        double gains[3];
        double expectedGains[3];
        int32_t expectedContrast;
    } cases[] = {
        {{0.5, 1.0, 0.8}, {0.5, 1.0, 0.8}, 50},
        {{0.5, 0.5, 0.25}, {1.0, 1.0, 0.5}, 25},
    };
    SelfTarget target(kOneS, kOneP);
    target.calibrationTargets.push_back(v3Target(kOneS, kOneP));
    ASSERT_EQ(SetSelfTarget(kOneS, kOneP, target), 0);
    for (const Case& c : cases) {
        // Gains and contrast are set for the preset now shown, so 28 must be selected first. Both
        // are written anew in each pass, so the second case does not build on the first.
        ASSERT_EQ(DxCtrlSetPresetMode(kOneS, kOneP, DxCtrlPresetMode{28}), DXC_OK);
        const double matrix[9] = {c.gains[0], 0, 0, 0, c.gains[1], 0, 0, 0, c.gains[2]};
        ASSERT_EQ(TWMonitorSetMatrix(kOneS, kOneP, matrix), 0);
        ASSERT_EQ(DxCtrlSetContrastForStep(kOneS, kOneP, 50), DXC_OK);
        SelfResult result;
        ASSERT_EQ(GetSelfResult(kOneS, kOneP, &result), 0);
        ASSERT_EQ(result.results.size(), 1u);
        const DxCtrlSelfCalibrationResultSetting& setting = result.results[0].resultSetting;
        // In the second case the largest gain is 0.5. Dividing by it doubles the gains to 1, 1 and
        // 0.5, and the contrast is multiplied by it, 50 * 0.5 = 25.
        EXPECT_EQ(setting.contrast, c.expectedContrast);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(setting.gainMatrix[4 * k], c.expectedGains[k], 1e-6) << k;
    }
}

TEST_F(SelfTargetTest, APresetListOfNineVisitsSevenAndEightThenFails)
{
    // One target fits on position 7, so writing succeeds. Reading walks on through the positions
    // whatever was written and fails at position 9, which this list does not have.
    SelfTarget target(kNineS, kNineP);
    target.calibrationTargets.push_back(v3Target(kNineS, kNineP));
    ASSERT_EQ(SetSelfTarget(kNineS, kNineP, target), 0);
    startJournal();
    SelfResult result;
    result.kind = 9;
    EXPECT_EQ(GetSelfResult(kNineS, kNineP, &result), static_cast<int>(vora::kErrorGeneral));
    EXPECT_EQ(argsOf("DxCtrlSetSelfIndex"), (std::vector<std::string>{"28 0", "29 0"}));
    EXPECT_EQ(result.kind, 9);
    // Preset 28 did hold an applied target, but what was found before the failure is not handed
    // out.
    EXPECT_TRUE(result.results.empty());
}

TEST(SelfResultSetting, GainsAreScaledToALargestOfOneAndTheContrastTheOtherWay)
{
    // Checks the conversion alone, without a monitor, so the gains can be compared closely; the
    // test that goes through a preset allows 1e-6.
    struct Case {
        double gains[3];
        int32_t contrast;
        double expectedGains[3];
        int32_t expectedContrast;
    } cases[] = {
        {{0.5, 1.0, 0.8}, 50, {0.5, 1.0, 0.8}, 50},
        {{0.5, 0.5, 0.25}, 50, {1.0, 1.0, 0.5}, 25},
        // No gain to scale by: the values stay as read.
        {{0, 0, 0}, 50, {0, 0, 0}, 50},
    };
    for (const Case& c : cases) {
        MonitorParameter mp;
        mp.brightness = 33;
        mp.contrast = c.contrast;
        mp.redGain = c.gains[0];
        mp.greenGain = c.gains[1];
        mp.blueGain = c.gains[2];
        // An entry that shows whether scaling spills over: in the second case the gains double,
        // and a scaled emulation matrix would hold 0.25 here instead of 0.125.
        mp.emulationMatrix[1] = 0.125;
        const DxCtrlSelfCalibrationResultSetting s = TintwiseDIUtil::SelfResultSettingFromParameter(mp);
        EXPECT_EQ(s.brightness, 33);
        // With all gains 0 there is no largest gain to divide by, so the scaling is skipped and
        // the contrast stays at 50 instead of dropping to 0.
        EXPECT_EQ(s.contrast, c.expectedContrast);
        EXPECT_DOUBLE_EQ(s.gainMatrix[0], c.expectedGains[0]);
        EXPECT_DOUBLE_EQ(s.gainMatrix[4], c.expectedGains[1]);
        EXPECT_DOUBLE_EQ(s.gainMatrix[8], c.expectedGains[2]);
        EXPECT_EQ(s.gainMatrix[1], 0);
        EXPECT_EQ(s.emulationMatrix[1], 0.125);
    }
}

} // namespace
