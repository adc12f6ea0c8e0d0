/*
 * Checks the steps that prepare the monitor and later put its settings back, for calibration and
 * for standard mode. The fake monitor control writes calls to a journal, can be told to fail a
 * named call, and notes the waits. Preparation reads settings into a record while switching them
 * off, registers the record with the calibrator and goes on to neutral values; the finishing step
 * fetches the record, writes the values back and clears it. The tests therefore look at the
 * journal order, the record and the result code. A finishing step has to succeed whatever the
 * monitor answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMonitorControl.h"
#include "StepTestSupport.h"
#include "logic/cal/MCCalFinishMonitor.h"
#include "logic/cal/MCCalInitMonitor.h"
#include "logic/cal/MCCalRestorable.h"
#include "logic/std/MCStdFinishMonitor.h"
#include "logic/std/MCStdInitMonitor.h"
#include "logic/std/MCStdRestorable.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// An arbitrary failure that no layer defines: the code under test only passes it on.
const DxError kInjectedCode = MCCode::Unexpected + 0x5555;

using Feature = MCMonitorControl::Feature;

// Table tests put a fresh fake in front of dx with a nested scope, so faults and journal entries
// do not carry over from case to case. The calibrator c is usually shared between cases, so state
// left in it has to be reset.
class MonitorStepsTest : public ::testing::Test {
protected:
    MonitorStepsTest() { c.setBaseCallback(logPatch, logMeasure, logProgress, &log); }

    // Everything the preparation can switch off.
    void fullMonitor()
    {
        dx.features = {Feature::MediaEmu,           Feature::ThreeDLUT,      Feature::BlackInsertion,
                       Feature::LuminanceWarning,   Feature::HLGSystemGamma, Feature::Contrast,
                       Feature::SixColorsLightness, Feature::PresetMode,     Feature::SixColorsHue,
                       Feature::SixColorsSaturation};
        // The step asks for function 5 before it writes the hue and for function 4 before it
        // writes the saturation.
        dx.pmFunctions = {4, 5};
        dx.blackLevelKinds = {0, 3};
    }
    std::vector<std::string> from(const std::string& first) const
    {
        auto it = std::find(dx.journal.begin(), dx.journal.end(), first);
        return std::vector<std::string>(it, dx.journal.end());
    }

    FakeMonitorControl dx;
    ScopedMonitorControl scope{&dx};
    CallbackLog log;
    StepCalibrator c{"RK112"}; // a model that needs the uniformity compensation off
};

TEST_F(MonitorStepsTest, CalibrationPreparationSavesThenNeutralises)
{
    fullMonitor();
    // 3 differs from the 0 that the step writes, so the record shows whether the value was read
    // first.
    dx.flatfieldTCStatus = 3;
    Logic::MCCalInitMonitor step;
    ASSERT_EQ(runStep(c, step), 0);
    ASSERT_EQ(log.patches.size(), 1u);
    EXPECT_EQ(rgbOf(log.patches[0]), "1 1 1");

    // For the saved settings the get comes directly before the set, because a value read after the
    // write would be the neutral one. The 5 in the colour calls is the midpoint of the range read
    // beforehand.
    const std::vector<std::string> expected = {"getMediaEmuSelection",
                                               "setMediaEmuSelection FFFFFFFF FFFFFFFF",
                                               "reset 3",
                                               "getFlatfieldTCStatus",
                                               "setFlatfieldTCStatus 0",
                                               "getBlackInsertion",
                                               "setBlackInsertion 0",
                                               "getLuminanceWarning",
                                               "setLuminanceWarning 0",
                                               "getHLGSystemGammaEnable",
                                               "setHLGSystemGammaEnable 0",
                                               "setContrastForPercentage 1",
                                               "getColorMatrixCount",
                                               "setColorMatrix 0",
                                               "setColorMatrix 1",
                                               "setColorMatrix 2",
                                               "setFrontLUT 8 256",
                                               "getRange6ColorsHue 1",
                                               "getPresetMode",
                                               "supportedPMFunction 7 5",
                                               "set6ColorsHue 5 6",
                                               "getRange6ColorsSaturation 1",
                                               "getPresetMode",
                                               "supportedPMFunction 7 4",
                                               "set6ColorsSaturation 5 6",
                                               "setBlackLevel 0 0",
                                               "setBlackLevel 0 1",
                                               "setBlackLevel 0 2",
                                               "getRange6ColorsHue2",
                                               "set6ColorsAllHue2 5,5,5,5,5,5",
                                               "getRange6ColorsSaturation2",
                                               "set6ColorsAllSaturation2 5,5,5,5,5,5",
                                               "getRange6ColorsLightness",
                                               "set6ColorsAllLightness 5,5,5,5,5,5"};
    EXPECT_EQ(dx.journal, expected);
    EXPECT_EQ(dx.waits, (std::vector<unsigned>{200, 1000}));
    // The LUT is a power curve with exponent 2.2, not a linear ramp: entry 128 of 256 is about
    // 0.22 instead of 0.50.
    EXPECT_NEAR(dx.lutR[128], std::pow(128.0 / 255.0, 2.2), 1e-12);

    const auto* saved = dynamic_cast<const MCCalRestorable*>(c.restorable());
    ASSERT_NE(saved, nullptr);
    // These are the values from before the run; the step itself wrote 0, or FFFFFFFF twice for the
    // media emulation.
    EXPECT_EQ(saved->flatfieldTCStatus, 3);
    EXPECT_EQ(saved->luminanceWarning, 1);
    EXPECT_TRUE(saved->hlgSystemGammaEnable);
    EXPECT_TRUE(saved->blackInsertion);
    EXPECT_EQ(saved->mediaEmulation.first, 1u);
    EXPECT_EQ(saved->mediaEmulation.second, 2u);
}

TEST_F(MonitorStepsTest, CalibrationPreparationOnAPlainMonitor)
{
    // This calibrator gets a 10-bit LUT of 1024 entries, and no uniformity compensation calls are
    // made for it.
    StepCalibrator plain("RK120", reinterpret_cast<void*>(0x5E), MCCalibrator::kFlag10BitLUT);
    plain.setBaseCallback(logPatch, logMeasure, logProgress, &log);
    dx.rangeLow = -7; // the midpoint truncates toward zero: (-7 + 0) / 2 = -3
    dx.rangeHigh = 0;
    Logic::MCCalInitMonitor step;
    ASSERT_EQ(runStep(plain, step), 0);
    // No 6-colour settings: none of their calls, which would fail.
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"getColorMatrixCount", "setColorMatrix 0", "setColorMatrix 1",
                                                    "setColorMatrix 2", "setFrontLUT 10 1024"}));

    // 6-colour settings but neither hue nor saturation adjustable in this mode: ranges read, only the
    // second generation written.
    dx.journal.clear();
    // Without the preset mode the step asks for the mode and its supported features instead, and
    // what the fake answers permits no first-generation write.
    dx.features = {Feature::SixColorsHue, Feature::SixColorsSaturation};
    Logic::MCCalInitMonitor again;
    ASSERT_EQ(runStep(plain, again), 0);
    const std::vector<std::string> expected = {"getColorMatrixCount",
                                               "setColorMatrix 0",
                                               "setColorMatrix 1",
                                               "setColorMatrix 2",
                                               "setFrontLUT 10 1024",
                                               "getRange6ColorsHue 1",
                                               "getMode",
                                               "getSupportedFeature 0",
                                               "getRange6ColorsSaturation 1",
                                               "getMode",
                                               "getSupportedFeature 0",
                                               "getRange6ColorsHue2",
                                               "set6ColorsAllHue2 -3,-3,-3,-3,-3,-3",
                                               "getRange6ColorsSaturation2",
                                               "set6ColorsAllSaturation2 -3,-3,-3,-3,-3,-3"};
    EXPECT_EQ(dx.journal, expected);
    const auto* saved = dynamic_cast<const MCCalRestorable*>(plain.restorable());
    ASSERT_NE(saved, nullptr);
    // 255 and FFFFFFFF remain in the record when a setting was never read. The finishing step
    // relies on the 255 to leave the compensation alone.
    EXPECT_EQ(saved->flatfieldTCStatus, 255);
    EXPECT_EQ(saved->mediaEmulation.first, 0xFFFFFFFFu);
    EXPECT_EQ(saved->mediaEmulation.second, 0xFFFFFFFFu);
}

TEST_F(MonitorStepsTest, CalibrationPreparationFailures)
{
    const struct {
        const char* what;
        const char* fault;
        // Unexpected from a monitor call comes out as MonitorFailed, while TimedOut and
        // NotConnected count as done and the step goes on.
        int32_t answer;
        DxError result;
        // Tells whether a record exists after the run. Up to the HLG setting, a failure that
        // counts hits while values are still being collected, so nothing is registered. From the
        // contrast on, the record is already in place, and a failed preparation can still be
        // undone by the finishing step.
        bool registered;
    } cases[] = {
        {"media emulation", "setMediaEmuSelection", MCCode::Unexpected, MCCode::MonitorFailed, false},
        {"uniformity compensation is never a failure", "setFlatfieldTCStatus", MCCode::Unexpected, 0, true},
        {"black insertion", "getBlackInsertion", MCCode::Unexpected, MCCode::MonitorFailed, false},
        {"luminance warning", "setLuminanceWarning", MCCode::Unexpected, MCCode::MonitorFailed, false},
        {"HLG", "getHLGSystemGammaEnable", MCCode::Unexpected, MCCode::MonitorFailed, false},
        {"contrast", "setContrastForPercentage", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"colour matrix", "setColorMatrix", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"first-generation hue range", "getRange6ColorsHue", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"black level", "setBlackLevel", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"second-generation hue", "set6ColorsAllHue2", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"lightness", "getRange6ColorsLightness", MCCode::Unexpected, MCCode::MonitorFailed, true},
        {"timed out is success", "getRange6ColorsHue2", MCCode::TimedOut, 0, true},
        {"not connected is success", "set6ColorsAllSaturation2", MCCode::NotConnected, 0, true},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s(&m);
        dx.features.clear();
        m.features = {Feature::MediaEmu,       Feature::BlackInsertion,     Feature::LuminanceWarning,
                      Feature::HLGSystemGamma, Feature::Contrast,           Feature::SixColorsLightness,
                      Feature::SixColorsHue,   Feature::SixColorsSaturation};
        m.blackLevelKinds = {0};
        // The key is the bare call name, without arguments, so the fault hits whatever value the
        // step passes.
        m.faults[k.fault] = k.answer;
        // Removes the record of the case before, which would otherwise pass for one registered by
        // this run.
        c.setRestorable(nullptr);
        Logic::MCCalInitMonitor step;
        EXPECT_EQ(runStep(c, step), k.result) << k.what;
        EXPECT_EQ(c.restorable() != nullptr, k.registered) << k.what;
    }

    // A code from the patch callback is passed on unchanged, not turned into MonitorFailed. The
    // patch comes before any saving, so no record exists yet.
    log.patchAnswer = kInjectedCode;
    Logic::MCCalInitMonitor step;
    c.setRestorable(nullptr);
    EXPECT_EQ(runStep(c, step), kInjectedCode);
    EXPECT_EQ(c.restorable(), nullptr);
}

TEST_F(MonitorStepsTest, CalibrationRestorePutsTheSavedSettingsBack)
{
    fullMonitor();
    // The record is handed over as a raw pointer and not deleted here; once the step is done, the
    // calibrator no longer holds it.
    auto* saved = new MCCalRestorable;
    saved->flatfieldTCStatus = 3;
    saved->luminanceWarning = 2;
    saved->hlgSystemGammaEnable = true;
    saved->blackInsertion = true;
    saved->mediaEmulation = MCMediaEmulation{4, 5};
    c.setRestorable(saved);
    // With the backlight off, the step has to switch it on and wait 1000 before it writes the
    // first setting.
    dx.backLight = false;
    // Puts the waits among the calls, so their place in the sequence is checked and not just their
    // lengths.
    dx.journalWaits = true;
    Logic::MCCalFinishMonitor step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(log.hides, 1);
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"wait 2000", "wait 500", "getBackLightState", "setBackLightState 1",
                                                    "wait 1000", "setFlatfieldTCStatus 3", "setBlackInsertion 1",
                                                    "setLuminanceWarning 2", "setHLGSystemGammaEnable 1",
                                                    "setMediaEmuSelection 4 5", "wait 200"}));
    EXPECT_EQ(c.restorable(), nullptr);
}

TEST_F(MonitorStepsTest, CalibrationRestoreRules)
{
    const struct {
        const char* what;
        // The preparation leaves the compensation at 0, so a saved 0 needs no write, and 255 holds
        // no value that could be written.
        int32_t flatfield;
        // The HLG write is dropped only when the target has a value and that value has been
        // applied; the saved state would overwrite it otherwise.
        bool hlgValue, hlgApplied;
        bool mediaEmu;
        bool writesFlatfield, writesHLG;
    } cases[] = {
        {"compensation was off", 0, false, false, true, false, true},
        {"compensation never read", 255, false, false, true, false, true},
        {"compensation was on", 1, false, false, true, true, true},
        {"HLG applied by the final step stays", 1, true, true, true, true, false},
        {"HLG value not applied is restored", 1, true, false, true, true, true},
        {"no media emulation", 1, false, false, false, true, true},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s(&m);
        m.features = {Feature::HLGSystemGamma};
        if (k.mediaEmu)
            m.features.insert(Feature::MediaEmu);
        auto* saved = new MCCalRestorable;
        saved->flatfieldTCStatus = k.flatfield;
        c.setRestorable(saved);
        // The calibrator is shared by the cases, so a value set by the case before has to be
        // removed.
        c.target().hlgSystemGamma.value.reset();
        if (k.hlgValue)
            c.target().hlgSystemGamma.value = 2;
        c.target().hlgSystemGamma.applied = k.hlgApplied;
        Logic::MCCalFinishMonitor step;
        ASSERT_EQ(runStep(c, step), 0) << k.what;
        EXPECT_EQ(m.called("setFlatfieldTCStatus"), k.writesFlatfield) << k.what;
        EXPECT_EQ(m.called("setHLGSystemGammaEnable"), k.writesHLG) << k.what;
        EXPECT_EQ(m.called("setMediaEmuSelection"), k.mediaEmu) << k.what;
        // The step begins with this wait in each of the cases, whatever it writes later.
        EXPECT_EQ(m.waits.front(), 2000u);
    }
}

TEST_F(MonitorStepsTest, RestoreWithoutItsRecordOnlyWaitsHidesAndChecksTheBacklight)
{
    dx.features = {Feature::ColorDisable, Feature::LuminanceWarning};
    dx.backLight = false;
    dx.journalWaits = true;
    // A record of the wrong type is not applied, so the luminance warning is not written although
    // the monitor has it, but the record is still cleared.
    c.setRestorable(new MCStdRestorable); // the other mode's record
    Logic::MCCalFinishMonitor cal;
    ASSERT_EQ(runStep(c, cal), 0);
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"wait 2000", "wait 500", "getBackLightState", "setBackLightState 1",
                                                    "wait 1000"}));
    EXPECT_EQ(c.restorable(), nullptr);

    dx.journal.clear();
    dx.faults["getBackLightState"] = MCCode::Unexpected; // an unreadable backlight is left alone
    Logic::MCStdFinishMonitor std;
    ASSERT_EQ(runStep(c, std), 0);
    // The wait of 1000 stays even when the backlight is not touched. The colour disable is lifted
    // without a record, because the monitor has that feature.
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"wait 2000", "wait 500", "getBackLightState", "wait 1000",
                                                    "setColorDisable 0"}));
    // One hide from each of the two steps; the log is not reset between them.
    EXPECT_EQ(log.hides, 2);
}

TEST_F(MonitorStepsTest, RestoreIgnoresEveryFailure)
{
    fullMonitor();
    // The faults cover the monitor writes, the patch answer covers the hiding, and the progress
    // answers refuse both reports. None of them may stop the step, or the monitor would be left
    // partly in its neutral state.
    for (const char* call : {"setBlackInsertion", "setLuminanceWarning", "setHLGSystemGammaEnable",
                             "setMediaEmuSelection", "setFlatfieldTCStatus", "setBackLightState"})
        dx.faults[call] = MCCode::Unexpected;
    log.patchAnswer = MCCode::Unexpected;
    dx.backLight = false;
    auto* saved = new MCCalRestorable;
    // With 1 the compensation write is attempted at all; 0 or 255 would skip it and leave its
    // fault untested.
    saved->flatfieldTCStatus = 1;
    c.setRestorable(saved);
    Logic::MCCalFinishMonitor step;
    log.progressAnswers = {false, false};
    EXPECT_EQ(runStep(c, step), 0);
    EXPECT_TRUE(dx.called("setMediaEmuSelection")); // went on to the end
    EXPECT_EQ(c.restorable(), nullptr);
}

TEST_F(MonitorStepsTest, StandardPreparationSavesBrightnessAndContrast)
{
    const struct {
        const char* what;
        bool candela;
        int32_t kind;
    } cases[] = {{"candela mode", true, 2}, {"brightness steps", false, 1}};
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s(&m);
        m.features = {Feature::Contrast, Feature::Mode, Feature::LuminanceWarning, Feature::ColorDisable,
                      Feature::FlatfieldTCStatus};
        // These two features decide how the brightness is saved: as a luminance, kind 2, or as a
        // step, kind 1.
        if (k.candela)
            m.features.insert({Feature::Candela, Feature::Flavor});
        m.flavor = k.candela ? 1 : 2; // flavor 2: the contrast is adjustable
        m.candela = 140.0;
        m.brightness = 77;
        m.contrast = 60;
        Logic::MCStdInitMonitor step;
        ASSERT_EQ(runStep(c, step), 0) << k.what;
        const auto* saved = dynamic_cast<const MCStdRestorable*>(c.restorable());
        ASSERT_NE(saved, nullptr) << k.what;
        EXPECT_EQ(saved->brightnessKind, k.kind) << k.what;
        // The brightness field that does not belong to the kind is zero, and a contrast that
        // cannot be adjusted is saved as -1. The kind is needed to tell such a zero from a real
        // value.
        EXPECT_EQ(saved->candela, k.candela ? 140.0 : 0.0);
        EXPECT_EQ(saved->brightnessStep, k.candela ? 0 : 77);
        EXPECT_EQ(saved->contrastStep, k.candela ? -1 : 60);
        EXPECT_EQ(saved->flatfieldTCStatus, 1);
        EXPECT_TRUE(m.has("setLuminanceWarning 0"));
        // Colour is disabled last, after the settings have been read. If this call fails, the
        // record is already registered and the earlier changes can be undone.
        EXPECT_EQ(m.journal.back(), "setColorDisable 1");
        EXPECT_TRUE(log.patches.empty());
    }

    dx.features = {Feature::ColorDisable};
    dx.faults["setColorDisable"] = MCCode::Unexpected;
    Logic::MCStdInitMonitor step;
    EXPECT_CODE(MCCode::MonitorFailed, runStep(c, step));
    EXPECT_NE(c.restorable(), nullptr); // registered before the colour disable
}

TEST_F(MonitorStepsTest, StandardRestoreRules)
{
    const struct {
        const char* what;
        unsigned flags;
        int32_t kind;
        bool candelaNow;
        // Journal entries that must occur with exactly these arguments; their order is not
        // checked.
        std::vector<std::string> writes;
        // Call names that must not occur, whatever their arguments.
        std::vector<std::string> absent;
    } cases[] = {
        {"candela",
         0,
         2,
         true,
         {"setCandela 140", "setLuminanceWarning 2", "setHLGSystemGammaEnable 1", "setFlatfieldTCStatus 3",
          "restoreDisableColorForCandelaUpdate 99", "setColorDisable 0"},
         {"setBrightnessForStep"}},
        {"candela control gone at restore", 0, 2, false, {"setColorDisable 0"}, {"setCandela", "setBrightnessForStep"}},
        {"brightness step", 0, 1, false, {"setBrightnessForStep 77", "setContrastForStep 60"}, {"setCandela"}},
        {"nothing saved", 0, 0, true, {"setColorDisable 0"}, {"setCandela", "setBrightnessForStep"}},
        {"keep the adjusted settings",
         MCCalibrator::kFlagKeepStandardSettings,
         1,
         false,
         {"setFlatfieldTCStatus 3", "restoreDisableColorForCandelaUpdate 99", "setColorDisable 0"},
         {"setBrightnessForStep", "setContrastForStep", "setLuminanceWarning", "setHLGSystemGammaEnable"}},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s(&m);
        m.features = {Feature::LuminanceWarning, Feature::HLGSystemGamma, Feature::ColorDisable, Feature::Contrast,
                      Feature::Mode};
        // The controls present at restore can differ from those at saving. A saved candela value
        // is dropped when its control is gone, and the brightness step is not written in its
        // place.
        if (k.candelaNow)
            m.features.insert({Feature::Candela, Feature::Flavor});
        m.flavor = k.candelaNow ? 1 : 2;
        StepCalibrator cal("RK115", reinterpret_cast<void*>(0x5E), k.flags);
        cal.setBaseCallback(logPatch, logMeasure, logProgress, &log);
        auto* saved = new MCStdRestorable;
        // Apart from the kind, the record is filled the same way in each case, so the kind decides
        // between candela and step and not the presence of a value.
        saved->brightnessKind = k.kind;
        saved->candela = 140.0;
        saved->brightnessStep = 77;
        saved->contrastStep = 60;
        saved->luminanceWarning = 2;
        saved->hlgSystemGammaEnable = true;
        saved->flatfieldTCStatus = 3;
        // A distinctive number that has to come back as the argument of
        // restoreDisableColorForCandelaUpdate.
        saved->candelaUpdateColorState = 99;
        cal.setRestorable(saved);
        cal.target().hlgSystemGamma.value = 1;
        cal.target().hlgSystemGamma.applied = true; // standard mode writes it back all the same
        Logic::MCStdFinishMonitor step;
        ASSERT_EQ(runStep(cal, step), 0) << k.what;
        for (const auto& w : k.writes)
            EXPECT_TRUE(m.has(w)) << k.what << ": " << w;
        for (const auto& a : k.absent)
            EXPECT_FALSE(m.called(a)) << k.what << ": " << a;
        EXPECT_EQ(cal.restorable(), nullptr);
        // No further waits, because the candela update restore succeeds at its first try.
        EXPECT_EQ(m.waits, (std::vector<unsigned>{2000, 500, 1000})) << k.what;
    }
}

TEST_F(MonitorStepsTest, CandelaUpdateRestoreTriesSixTimes)
{
    const struct {
        // TimedOut ends the tries at the first one, just as 0 does; Unexpected leads to another
        // try.
        int32_t answer;
        size_t calls;
        // The first three waits belong to the start of the step. Six failed tries add five waits
        // of 1000, one between each two tries and none after the last.
        std::vector<unsigned> waits;
    } cases[] = {
        {MCCode::Unexpected, 6, {2000, 500, 1000, 1000, 1000, 1000, 1000, 1000}},
        {MCCode::TimedOut, 1, {2000, 500, 1000}},
        {0, 1, {2000, 500, 1000}},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s(&m);
        m.faults["restoreDisableColorForCandelaUpdate"] = k.answer;
        auto* saved = new MCStdRestorable;
        saved->candelaUpdateColorState = 7;
        c.setRestorable(saved);
        Logic::MCStdFinishMonitor step;
        // Even six failed tries leave the result of the step at 0.
        ASSERT_EQ(runStep(c, step), 0);
        EXPECT_EQ(static_cast<size_t>(
                      std::count(m.journal.begin(), m.journal.end(), "restoreDisableColorForCandelaUpdate 7")),
                  k.calls);
        EXPECT_EQ(m.waits, k.waits);
    }
}

TEST_F(MonitorStepsTest, ACancelAtTheFirstReportLeavesNothingToRestore)
{
    fullMonitor();
    // The start report is refused, so the work does not begin: no patch, no monitor call and no
    // record.
    log.progressAnswers = {false};
    Logic::MCCalInitMonitor step;
    EXPECT_CODE(MCCode::Cancelled, runStep(c, step));
    EXPECT_TRUE(dx.journal.empty());
    EXPECT_TRUE(log.patches.empty());
    EXPECT_EQ(c.restorable(), nullptr);

    dx.features.insert(Feature::ColorDisable);
    Logic::MCStdFinishMonitor restore;
    ASSERT_EQ(runStep(c, restore), 0);
    // The monitor offers many settings, but without a record none of them is written. The waits do
    // not appear because journalWaits is not set here.
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"getBackLightState", "setColorDisable 0"}));
    EXPECT_EQ(log.hides, 1);
}

TEST_F(MonitorStepsTest, CancelChecksOfTheCalibrationPreparation)
{
    fullMonitor();
    // A cancel request while the white patch goes up is seen before anything is saved.
    struct Canceller {
        // Reaches the callback through its user pointer, since a lambda with captures could not be
        // converted to a plain function pointer.
        StepCalibrator* c;
    } canceller{&c};
    c.setBaseCallback(
        [](DxBool show, const char*, const char*, void*, const colour*, void* user) -> DxError {
            // The callback still returns 0, so the patch counts as shown and the step has to look
            // for the request itself afterwards.
            if (show)
                static_cast<Canceller*>(user)->c->cancel();
            return 0;
        },
        logMeasure, nullptr, &canceller);
    Logic::MCCalInitMonitor step;
    EXPECT_CODE(MCCode::Cancelled, runStep(c, step));
    // An empty journal shows that the check comes before the first monitor call, so no setting was
    // changed without a record to undo it.
    EXPECT_TRUE(dx.journal.empty());
    EXPECT_EQ(c.restorable(), nullptr);
}

} // namespace
