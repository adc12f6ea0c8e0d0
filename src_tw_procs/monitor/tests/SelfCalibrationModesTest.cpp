// Preset-mode choices, self-calibration colour modes, self-target enable bits and the result reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

} // namespace

// Runs the monitor and self-target calls against two simulated monitors. kFullS has the
// calibration presets from 28 up and fifth-generation self-calibration, while kColourS has neither
// preset 28 nor that generation and so takes the fallback and refusal paths. The tests plant
// monitor state or faults, start the journal where the library calls matter, then check return
// codes, outputs and call order.
class SelfCalibrationModes : public MonitorWorld {
protected:
    void setCalibrationPM(const char* serial, int preset)
    {
        world_->monitor(serial)->setNumber("CurrentCalibrationPM", preset);
    }
    // Reads through the library, so with the journal running it adds one DxCtrlGetSelfTargetEnable
    // of its own.
    uint16_t enableMask()
    {
        uint16_t mask = 0;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_EQ(DxCtrlGetSelfTargetEnable(kFullS, kFullP, &mask), DXC_OK);
        return mask;
    }
};

TEST_F(SelfCalibrationModes, UsagePresetComesFromTheCurrentInputOrTheDefaults)
{
    setCalibrationPM(kFullS, 29);
    // No call below is expected to give -5, so an output left unwritten shows up.
    DxCtrlPresetMode preset{-5};
    EXPECT_EQ(TWMonitorGetUsagePresetModeFromCurrentInput(kFullS, kFullP, &preset, false), 0);
    EXPECT_EQ(preset.number, 29);

    // Without preset 28 the monitor is not asked.
    startJournal();
    // The last argument picks the fallback for a monitor without preset 28: true gives 10, false
    // gives 7.
    EXPECT_EQ(TWMonitorGetUsagePresetModeFromCurrentInput(kColourS, kColourP, &preset, true), 0);
    EXPECT_EQ(preset.number, 10);
    EXPECT_EQ(TWMonitorGetUsagePresetModeFromCurrentInput(kColourS, kColourP, &preset, false), 0);
    EXPECT_EQ(preset.number, 7);
    EXPECT_TRUE(callsOf("DxCtrlGetCurrentCalibrationPM").empty());

    EXPECT_EQ(TWMonitorGetPresetModeForApplyTarget(kFullS, kFullP, true, &preset), 0);
    EXPECT_EQ(preset.number, 29);
    EXPECT_EQ(TWMonitorGetPresetModeForApplyTarget(kColourS, kColourP, true, &preset), 0);
    EXPECT_EQ(preset.number, 7); // no preset 10 either

    // The fault names a library call, which call of it is to fail, counted from 1, and the code it
    // then returns.
    world_->addFault({"DxCtrlGetCurrentCalibrationPM", 1, DXC_E_NO_DATA});
    // Set back to -5, so the 7 found afterwards must come from the failing call itself.
    preset.number = -5;
    EXPECT_CODE(vora::kErrorNoData, TWMonitorGetPresetModeForApplyTarget(kFullS, kFullP, true, &preset));
    EXPECT_EQ(preset.number, 7); // set before the read
}

TEST_F(SelfCalibrationModes, CalibrationPresetsMapToModeBits)
{
    const struct {
        int preset;
        // The modes are single bits counted from preset 28, 1 << (preset - 28): preset 30 gives 1
        // << 2 = 4.
        unsigned mode;
    } cases[] = {{28, 1}, {29, 2}, {30, 4}};
    for (const auto& c : cases) {
        setCalibrationPM(kFullS, c.preset);
        unsigned mode = 0, colourMode = 0;
        EXPECT_EQ(TWMonitorGetSelfCalibrationModeFromCurrentInput(kFullS, kFullP, &mode), 0);
        EXPECT_EQ(mode, c.mode) << c.preset;
        EXPECT_EQ(TWMonitorGetSelfCalibrationColorMode(kFullS, kFullP, &colourMode), 0);
        EXPECT_EQ(colourMode, c.mode) << c.preset;
    }

    // 9 is none of the mode bits; finding it again shows that a failed read leaves the output
    // alone.
    unsigned mode = 9;
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetSelfCalibrationModeFromCurrentInput(kColourS, kColourP, &mode));
    EXPECT_EQ(mode, 9u);
    // The two functions report the same failure differently: the one above returns the code, this
    // one throws it inside a dxerror_exception. Callers of this one need a handler as well as a
    // check of the return value.
    try {
        TWMonitorGetSelfCalibrationColorMode(kColourS, kColourP, &mode);
        ADD_FAILURE() << "a failing read is thrown";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(vora::kErrorGeneral, e.code);
    }
}

TEST_F(SelfCalibrationModes, ColourModeByCurrentInputChangesTheTargetModesOnlyWhenNeeded)
{
    // The older self-calibration: the target colour-mode bits.
    // (Fault counts restart whenever the fault list changes.)
    for (long call = 1; call <= 3; ++call)
        world_->addFault({"DxCtrlSupportedSelfCalibrationV5", call, 0});
    // The starting state for the sums below: only bit 1, the bit of preset 28, is on.
    int32_t bits = 0;
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetColorMode(kFullS, kFullP, &bits), DXC_OK);
    ASSERT_EQ(bits, 1);

    startJournal();
    // Starts as true, so the false expected below must have been written by the call.
    bool changed = true;
    // The bit to switch on is on already, so the call reports no change and spares the monitor a
    // write.
    EXPECT_EQ(TWMonitorSetSelfCalibrationColorModeByCurrentInput(kFullS, kFullP, true, changed), 0);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(callsOf("DxCtrlSetSelfCalibrationTargetColorMode").empty());

    // Preset 29 stands for bit 2, and switching it on keeps the other bit: 1 | 2 = 3.
    setCalibrationPM(kFullS, 29);
    EXPECT_EQ(TWMonitorSetSelfCalibrationColorModeByCurrentInput(kFullS, kFullP, true, changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetColorMode(kFullS, kFullP, &bits), DXC_OK);
    EXPECT_EQ(bits, 3);

    // Switching off takes away only the current preset's bit: 3 without bit 1 leaves 2.
    setCalibrationPM(kFullS, 28);
    changed = false;
    EXPECT_EQ(TWMonitorSetSelfCalibrationColorModeByCurrentInput(kFullS, kFullP, false, changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetColorMode(kFullS, kFullP, &bits), DXC_OK);
    EXPECT_EQ(bits, 2);

    // The fifth generation: the enable bit of target 0; changed is not written.
    world_->clearFaults();
    changed = true;
    EXPECT_EQ(TWMonitorSetSelfCalibrationColorModeByCurrentInput(kFullS, kFullP, false, changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(enableMask(), 0);

    // An unreachable monitor: the colour-mode read fails and its code comes back.
    changed = false;
    // No monitor has this serial number, so even the first read cannot succeed.
    EXPECT_CODE(vora::kErrorGeneral,
                TWMonitorSetSelfCalibrationColorModeByCurrentInput("99999999", "RK119", true, changed));
    EXPECT_FALSE(changed);
}

// The bit for a target index depends on the current calibration preset. The values here fit five
// bits to a preset: index 2 is bit 2 under preset 28 and bit 5 + 2 = 7 under preset 29.
TEST_F(SelfCalibrationModes, TargetEnableBitsFollowTheCalibrationPreset)
{
    // Starting from an empty mask lets the checks below compare the whole mask, not just the bit
    // that was set.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kFullS, kFullP, 0), DXC_OK);
    setCalibrationPM(kFullS, 29);
    EXPECT_EQ(TWSetSelfTargetV5Enable(kFullS, kFullP, 2, 1), 0);
    EXPECT_EQ(enableMask(), 1 << 7);
    // The preset changes but the mask stays, so bit 7 from the step before must survive the
    // setting of bit 2.
    setCalibrationPM(kFullS, 28);
    EXPECT_EQ(TWSetSelfTargetV5Enable(kFullS, kFullP, 2, 1), 0);
    EXPECT_EQ(enableMask(), (1 << 7) | (1 << 2));

    // -1 is neither on nor off, so it shows whether the getter wrote its output.
    signed char on = -1;
    EXPECT_EQ(TWGetSelfTargetV5Enable(kFullS, kFullP, 2, &on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(TWSetSelfTargetV5Enable(kFullS, kFullP, 2, 0), 0);
    EXPECT_EQ(TWGetSelfTargetV5Enable(kFullS, kFullP, 2, &on), 0);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(enableMask(), 1 << 7);

    // A bit outside the 16-bit mask is refused.
    setCalibrationPM(kFullS, 29);
    // Under preset 29 index 11 would be bit 5 + 11 = 16, one past the last. A negative index is
    // refused too, and the mask stays as it was.
    EXPECT_CODE(vora::kErrorInvalidArgument, TWSetSelfTargetV5Enable(kFullS, kFullP, 11, 1));
    EXPECT_CODE(vora::kErrorInvalidArgument, TWGetSelfTargetV5Enable(kFullS, kFullP, -1, &on));
    EXPECT_EQ(enableMask(), 1 << 7);

    // Without the enable mask: the setter has read it by then, the getter has not.
    world_->addFault({"DxCtrlSupportedSelfTargetEnable", 1, 0});
    // One fault for each call below: the setter uses up the first support check and the getter the
    // second.
    world_->addFault({"DxCtrlSupportedSelfTargetEnable", 2, 0});
    startJournal();
    EXPECT_CODE(vora::kErrorInvalidArgument, TWSetSelfTargetV5Enable(kFullS, kFullP, 0, 1));
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlGetCurrentCalibrationPM", "DxCtrlGetSelfTargetEnable",
                                                 "DxCtrlSupportedSelfTargetEnable"}));
    startJournal();
    EXPECT_CODE(vora::kErrorInvalidArgument, TWGetSelfTargetV5Enable(kFullS, kFullP, 0, &on));
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlGetCurrentCalibrationPM", "DxCtrlSupportedSelfTargetEnable"}));
}

TEST_F(SelfCalibrationModes, DefaultTargetFlagsAreClearedOnlyForTheDefaultPairing)
{
    // With all 16 bits on, any bit the call clears is visible.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kFullS, kFullP, 0xFFFF), DXC_OK);
    int n = DxCtrlGetSelfTargetCount(kFullS, kFullP);
    // The test writes entries 8 and 9 of the pairing, so the list needs at least ten.
    ASSERT_GE(n, 10);
    // No target is paired with its own index here, which does not count as the default pairing, so
    // the mask must stay whole.
    std::vector<uint32_t> pairing(static_cast<std::size_t>(n), 0xFFFFFFFFu);
    ASSERT_EQ(DxCtrlSetSelfTargetPairing(kFullS, kFullP, pairing.data(), n), DXC_OK);
    EXPECT_EQ(TWClearDefaultTargetFlag(kFullS, kFullP), 0);
    EXPECT_EQ(enableMask(), 0xFFFF);

    // Targets 8 and 9 paired with themselves are the default pairing. Their two bits go and the
    // others stay: 0xFFFF without 0x0300 is 0xFCFF.
    pairing[8] = 8;
    pairing[9] = 9;
    ASSERT_EQ(DxCtrlSetSelfTargetPairing(kFullS, kFullP, pairing.data(), n), DXC_OK);
    startJournal();
    EXPECT_EQ(TWClearDefaultTargetFlag(kFullS, kFullP), 0);
    EXPECT_EQ(enableMask(), 0xFCFF);
    EXPECT_EQ(callsOf("DxCtrlGetSelfTargetEnable").size(), 3u); // two here and one by the check above

    // Nothing happens without the fifth generation.
    startJournal();
    EXPECT_EQ(TWClearDefaultTargetFlag(kColourS, kColourP), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"DxCtrlSupportedSelfCalibrationV5"});
}

TEST_F(SelfCalibrationModes, ResultReadsWriteTheirOutputsOnlyAfterEveryStep)
{
    DxCtrlSelfCalibrationTargetV3 target = {};
    // 61000 fits the unsigned 16-bit id read back below, but would turn negative in a signed one.
    target.targetID = 61000;
    // The colour mode is chosen before the target is stored, and it is the same mode 1 that the
    // reads below pass.
    ASSERT_EQ(DxCtrlSetSelfCalibrationControlColorMode(kFullS, kFullP, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(kFullS, kFullP, target), DXC_OK);

    DxCtrlSelfCalibrationResultV4 result;
    // Filled with a pattern, so the 0xFFFF expected in error cannot be left over from before.
    std::memset(&result, 0x5A, sizeof result);
    DxCtrlSelfCalibrationClockTime time = {};
    MonitorParameter parameter;
    parameter.brightness = -1;
    unsigned short id = 0;
    startJournal();
    ASSERT_EQ(TWMonitorGetSelfCalibrationResult(kFullS, kFullP, 1, &result, &time, &parameter, &id), 0);
    auto c = calls();
    // Guards the indexing below. Only the first four calls and the last are pinned; the reads
    // between them are left open.
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0], "DxCtrlSetSelfCalibrationControlColorMode");
    EXPECT_EQ(c[1], "DxCtrlGetSelfCalibrationResultV4");
    EXPECT_EQ(c[2], "DxCtrlGetSelfCalibrationResultTime");
    EXPECT_EQ(c[3], "DxCtrlGetBrightnessForStep");
    EXPECT_EQ(c.back(), "DxCtrlGetSelfCalibrationTargetV3");
    EXPECT_EQ(id, 61000);
    EXPECT_EQ(result.error, 0xFFFF); // nothing run yet
    EXPECT_EQ(parameter.brightness, 100);

    // A failure in the middle leaves every output as it was.
    world_->addFault({"DxCtrlGetContrastForStep", 1, static_cast<int>(vora::kErrorGeneral)});
    // Both outputs still hold good values from the first read, so they are reset to tell an
    // untouched output from a rewritten one.
    parameter.brightness = -1;
    id = 1;
    EXPECT_CODE(vora::kErrorGeneral,
                TWMonitorGetSelfCalibrationResult(kFullS, kFullP, 1, &result, &time, &parameter, &id));
    EXPECT_EQ(parameter.brightness, -1);
    EXPECT_EQ(id, 1);

    DxCtrlSelfCalibrationResultSetting setting;
    std::memset(&setting, 0x11, sizeof setting);
    unsigned long execution = 77;
    DxCtrlPresetMode preset{28};
    startJournal();
    // This variant also selects an index after the colour mode, and reads the execution time and
    // the setting instead of the brightness and contrast steps.
    ASSERT_EQ(TWMonitorGetSelfCalibrationResultV2(kFullS, kFullP, 1, preset, 0, &result, &time, &execution, &setting,
                                                  &target),
              0);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"DxCtrlSetSelfCalibrationControlColorMode", "DxCtrlSetSelfIndex",
                                        "DxCtrlGetSelfCalibrationResultV4", "DxCtrlGetSelfCalibrationResultTime",
                                        "DxCtrlGetCalibrationExecutionTime", "DxCtrlGetSelfCalibrationResultSetting",
                                        "DxCtrlGetSelfCalibrationTargetV3"}));
    EXPECT_NE(execution, 77u);

    // The setting is the sixth of the seven calls, so the execution time has been read by then.
    // That execution still holds 77 afterwards shows the outputs are filled only once all the
    // reads are done.
    world_->addFault({"DxCtrlGetSelfCalibrationResultSetting", 1, static_cast<int>(vora::kErrorGeneral)});
    execution = 77;
    std::memset(&setting, 0x11, sizeof setting);
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetSelfCalibrationResultV2(kFullS, kFullP, 1, preset, 0, &result, &time,
                                                                         &execution, &setting, &target));
    EXPECT_EQ(execution, 77u);
    // Four bytes of the 0x11 fill: the setting was not touched.
    EXPECT_EQ(setting.brightness, 0x11111111);

    DxCtrlSelfCorrectionResult correction;
    DxCtrlSelfCorrectionTarget correctionTarget = {};
    startJournal();
    // The fault above hits only the first setting read. This is the second, so it succeeds;
    // changing the fault list in between would restart the count and make it fail.
    ASSERT_EQ(TWMonitorGetSelfCorrectionResult(kFullS, kFullP, 1, preset, 0, &correction, &setting, &correctionTarget),
              0);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"DxCtrlSetSelfCalibrationControlColorMode", "DxCtrlSetSelfIndex",
                                        "DxCtrlGetSelfCorrectionResult", "DxCtrlGetSelfCalibrationResultSetting",
                                        "DxCtrlGetSelfCorrectionTarget"}));
}

TEST_F(SelfCalibrationModes, FifthGenerationResultHandsOutTheLibrarysObjectsOrNone)
{
    // Objects are counted against this starting number, so ones that were alive before do not
    // disturb the test.
    std::size_t live = twqz::dxc::liveSelfCalObjects();
    DxCtrlSelfCalResultV5 result = nullptr;
    DxCtrlSelfCalResultSettingV5 setting = nullptr;
    DxCtrlSelfCalTargetV5 target = nullptr;
    DxCtrlSelfCalibrationClockTime time = {};
    unsigned long execution = 0;
    DxCtrlPresetMode preset{28};
    startJournal();
    ASSERT_EQ(TWMonitorGetSelfCalibrationResultV5(kFullS, kFullP, 1, preset, 0, &result, &time, &execution, &setting,
                                                  &target),
              0);
    auto c = calls();
    // The default-target check puts its own calls in front, so only the last seven are compared in
    // full.
    std::vector<std::string> tail(c.end() - 7, c.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"DxCtrlSetSelfCalibrationControlColorMode", "DxCtrlSetSelfIndex",
                                        "DxCtrlGetCurrentSelfCalResultV5", "DxCtrlGetSelfCalibrationResultTime",
                                        "DxCtrlGetCalibrationExecutionTime", "DxCtrlGetCurrentSelfCalResultSettingV5",
                                        "DxCtrlGetCurrentSelfCalTargetV5"}));
    EXPECT_EQ(c.front(), "DxCtrlSupportedSelfCalibrationV5"); // the default-target check first
    ASSERT_NE(result, nullptr);
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(target, nullptr);
    // The result, the setting and the target now belong to the caller, who gives each back through
    // its own release function.
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live + 3);
    DxCtrlReleaseSelfCalResultV5(result);
    DxCtrlReleaseSelfCalResultSettingV5(setting);
    DxCtrlReleaseSelfCalTargetV5(target);

    // A failure after the result was obtained releases it and hands out nothing.
    world_->addFault({"DxCtrlGetCalibrationExecutionTime", 1, static_cast<int>(vora::kErrorGeneral)});
    // The released handles are cleared first; otherwise the null checks below would meet the old
    // pointers.
    result = nullptr;
    setting = nullptr;
    target = nullptr;
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetSelfCalibrationResultV5(kFullS, kFullP, 1, preset, 0, &result, &time,
                                                                         &execution, &setting, &target));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(setting, nullptr);
    EXPECT_EQ(target, nullptr);
    // Back at the starting number: the three releases above worked, and the failed call kept no
    // result alive.
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live);
}
