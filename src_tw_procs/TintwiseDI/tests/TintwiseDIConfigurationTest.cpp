// Colour-mode settings, the whole configuration, schedules and the self-calibration state on simulated monitors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/ParameterSetting.h"
#include "TintwiseDI/SelfCalibrationSchedule.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "TintwiseDI/tests/HelperWorld.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

using namespace TintwiseDIUtil;

namespace {

// Adds to the shared simulated monitors two helpers that prepare self-calibration targets and
// results, and a check that library objects are given back. The helpers work through the library's
// selected target index and leave it where they put it, and their calls are recorded like any
// others, so a test starts its journal after using them.
class TintwiseDIConfigurationTest : public HelperWorld {
protected:
    ~TintwiseDIConfigurationTest() override
    {
        // Runs after the test's body, so an object kept by the code under test or by a helper
        // fails the test that caused it.
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u) << "a V5 object was left unreleased";
    }

    // Gives the colour-mode monitor's self-calibration target `slot` this identifier.
    static void setTargetID(const char* s, const char* p, int slot, uint16_t id)
    {
        // The calls below act on the selected target, so selection comes first. A slot of -1 is
        // accepted as well as the numbered ones.
        ASSERT_CODE(0, DxCtrlSetSelfTargetIndex(s, p, slot));
        if (DxCtrlSupportedSelfCalibrationV5(s, p)) {
            DxCtrlSelfCalTargetV5 t = DxCtrlCreateSelfCalTargetV5(s, p);
            ASSERT_NE(t, nullptr);
            // Between creating and releasing the object the checks are EXPECTs: a fatal one would
            // return early and leave the object unreleased.
            EXPECT_CODE(0, DxCtrlSelfCalTargetV5SetIDInt16(t, id));
            EXPECT_CODE(0, DxCtrlSetCurrentSelfCalTargetV5(s, p, t));
            DxCtrlReleaseSelfCalTargetV5(t);
            return;
        }
        DxCtrlSelfCalibrationTargetV3 t{};
        // The record is read before it is written so that its other fields keep their values.
        ASSERT_CODE(0, DxCtrlGetSelfCalibrationTargetV3(s, p, &t));
        t.targetID = id;
        ASSERT_CODE(0, DxCtrlSetSelfCalibrationTargetV3(s, p, t));
    }

    static void setV5ResultError(const char* s, const char* p, int slot, int32_t error)
    {
        ASSERT_CODE(0, DxCtrlSetSelfTargetIndex(s, p, slot));
        // Fetches the result of the selected slot as an object, changes the error in it and writes
        // it back. The object belongs to the caller until it is released, so the checks in between
        // must not return early.
        DxCtrlSelfCalResultV5 r = DxCtrlGetCurrentSelfCalResultV5(s, p);
        ASSERT_NE(r, nullptr);
        EXPECT_CODE(0, DxCtrlSelfCalResultV5SetError(r, error));
        EXPECT_CODE(0, DxCtrlSetCurrentSelfCalResultV5(s, p, r));
        DxCtrlReleaseSelfCalResultV5(r);
    }
};

double total(const std::vector<double>& waits)
{
    double sum = 0;
    for (double w : waits)
        sum += w;
    return sum;
}

} // namespace

TEST_F(TintwiseDIConfigurationTest, ReadingACalibrationModeNeutralisesItAndAStandardModeGivesItsParameters)
{
    // Preset CAL2 is a calibration mode at list position 4. The red hue is set to 20 so that the
    // neutralising has something to undo.
    ASSERT_CODE(0, DxCtrlSetPresetMode(kPresetS, kPresetP, {DXC_PRESET_CAL2}));
    ASSERT_CODE(0, DxCtrlSetRedHue2(kPresetS, kPresetP, 20));
    startJournal();
    ColorModeSetting setting;
    // Starts false, so the check below proves that a successful read sets it.
    setting.valid = false;
    EXPECT_CODE(0, GetColorModeSetting(kPresetS, kPresetP, &setting));
    EXPECT_TRUE(setting.valid);
    EXPECT_TRUE(setting.calibrationMode);
    EXPECT_EQ(setting.index, 4);
    EXPECT_EQ(setting.parameterSetting.brightness, 0) << "default parameters";
    EXPECT_EQ(argsOf("DxCtrlSetCalibrationAlertTime"), (std::vector<std::string>{"0"}));
    // 99 is a value the monitor does not hold, so a read that left the variable alone could not
    // pass for 0.
    int32_t hue = 99;
    ASSERT_CODE(0, DxCtrlGetRedHue2(kPresetS, kPresetP, &hue));
    EXPECT_EQ(hue, 0);

    // In spite of its name this preset reads as a standard mode, at index 1. Its parameters are
    // therefore reported, and the calibration alert time is not touched.
    ASSERT_CODE(0, DxCtrlSetPresetMode(kPresetS, kPresetP, {DXC_PRESET_CALIBRATION}));
    ASSERT_CODE(0, DxCtrlSetColorTemperatureIndex(kPresetS, kPresetP, DXC_CT_USER));
    startJournal();
    EXPECT_CODE(0, GetColorModeSetting(kPresetS, kPresetP, &setting));
    EXPECT_FALSE(setting.calibrationMode);
    EXPECT_EQ(setting.index, 1);
    EXPECT_FALSE(setting.parameterSetting.brightnessIsCandela);
    EXPECT_EQ(setting.parameterSetting.brightness, 100);
    EXPECT_EQ(setting.parameterSetting.whitePoint, 6500) << "a user white point is moved to 6500 K";
    EXPECT_EQ(setting.parameterSetting.gamma, DXC_GAMMA_STANDARD);
    EXPECT_EQ(argsOf("DxCtrlSetColorTemperatureIndex"), (std::vector<std::string>{"6500"}));
    EXPECT_EQ(calls("DxCtrlSetCalibrationAlertTime"), 0);

    // A failure part of the way through must leave the caller's setting as it was, and the name
    // serves as the marker.
    ColorModeSetting kept;
    kept.name = "kept";
    fault("DxCtrlGetGammaIndex", DXC_E_FAILURE);
    EXPECT_CODE(DXC_E_FAILURE, GetColorModeSetting(kPresetS, kPresetP, &kept));
    EXPECT_EQ(kept.name, "kept");
}

TEST_F(TintwiseDIConfigurationTest, ParametersAreWrittenInOrderAndHlgFollowsTheGamma)
{
    ParameterSetting hlg;
    hlg.brightness = 50;
    hlg.whitePoint = DXC_CT_D65;
    hlg.gamma = DXC_GAMMA_HLG;
    hlg.hlgSystemGamma = 3;
    hlg.hlgClipping = true;
    hlg.gamut = DXC_GAMUT_REC2020;
    hlg.clipping = true;
    startJournal();
    EXPECT_CODE(0, SetParameterSetting(kColourS, kColourP, hlg));
    // Brightness is a percentage that becomes steps of 0 to 255: 50 gives 127.5, rounded to 128.
    // The system gamma is enabled before its value and clipping are written, and the gamut
    // precedes the general clipping.
    EXPECT_TRUE(
        journal().inOrder({"DxCtrlSetBrightnessForStep 128", "DxCtrlSetColorTemperatureIndex",
                           "DxCtrlSetGammaIndex 273", "DxCtrlSetHLGSystemGammaEnable 1", "DxCtrlSetHLGSystemGamma 3",
                           "DxCtrlSetHLGSystemGammaClipping 1", "DxCtrlSetGamutIndex 9", "DxCtrlSetClipping 1"}));

    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        // {"0"} means that the enable call is made once, to switch the feature off; an empty list
        // means that it is not made at all, because the monitor lacks HLG.
        std::vector<std::string> enable;
    };
    // The HLG value and clipping stay filled in, so the zero counts below show that the gamma
    // alone decides whether they are written.
    ParameterSetting plain = hlg;
    plain.gamma = DXC_GAMMA_SRGB;
    for (const Case& c : {Case{"another gamma", kColourS, kColourP, {"0"}}, Case{"no HLG", kPresetS, kPresetP, {}}}) {
        SCOPED_TRACE(c.what);
        startJournal();
        EXPECT_CODE(0, SetParameterSetting(c.serial, c.product, plain));
        EXPECT_EQ(argsOf("DxCtrlSetHLGSystemGammaEnable"), c.enable);
        // Counts cannot be negative, so a sum of 0 proves that neither call was made.
        EXPECT_EQ(calls("DxCtrlSetHLGSystemGamma") + calls("DxCtrlSetHLGSystemGammaClipping"), 0);
    }
}

TEST_F(TintwiseDIConfigurationTest, TurningAModeIntoACalibrationModeKeepsItsBrightness)
{
    ASSERT_CODE(0, DxCtrlSetMode(kColourS, kColourP, 1));
    ASSERT_CODE(0, DxCtrlSetFlavor(kColourS, kColourP, DXC_FLAVOR_CALIBRATION));
    startJournal();
    EXPECT_CODE(0, SetColorModeType(kColourS, kColourP, kTypeCalibration));
    EXPECT_EQ(calls("DxCtrlSetFlavor"), 0) << "already a calibration mode";
    // A mode that already has the wanted type costs no wait either.
    EXPECT_TRUE(waits().empty());

    ASSERT_CODE(0, DxCtrlSetFlavor(kColourS, kColourP, DXC_FLAVOR_STANDARD));
    ASSERT_CODE(0, DxCtrlSetBrightnessForStep(kColourS, kColourP, 77));
    startJournal();
    EXPECT_CODE(0, SetColorModeType(kColourS, kColourP, kTypeCalibration));
    // The brightness is read before the flavour changes and written back after it. Reading it
    // later could pick up the value that the new flavour brings along.
    EXPECT_TRUE(
        journal().inOrder({"DxCtrlGetBrightnessForStep", "DxCtrlSetFlavor 2", "DxCtrlSetBrightnessForStep 77"}));
    EXPECT_EQ(waits(), std::vector<double>{500.0});
    // The preset monitor has no flavour to change, and the call succeeds all the same.
    EXPECT_CODE(0, SetColorModeType(kPresetS, kPresetP, kTypeStandard));

    // Back to a standard mode of a calibration preset: brightness 120 in the monitor's own unit.
    struct Case {
        const char* what;
        const char* features;
        const char* call;
    };
    for (const Case& c :
         {Case{"steps", "", "DxCtrlSetBrightnessForStep 306"}, Case{"candela", "Candela", "DxCtrlSetCandela 120"}}) {
        SCOPED_TRACE(c.what);
        twqz_test::WorldBuilder b = worldBuilder();
        // Flavour 2 is the calibration flavour, as the call journalled above shows. Making it the
        // preset's own flavour is what leads to the fixed brightness of 120.
        b.modelOf(kColourP).addFeatures(c.features).value("PresetFlavor", R"(default="2")");
        // Each case installs a fresh world, so the flavour has to be set again afterwards.
        installWorld(b);
        ASSERT_CODE(0, DxCtrlSetFlavor(kColourS, kColourP, DXC_FLAVOR_CALIBRATION));
        startJournal();
        // The test looks at the calls and their order and leaves the returned code aside. In
        // steps, 120 percent is 120 * 2.55 = 306; in candela the number goes through unchanged.
        SetColorModeType(kColourS, kColourP, kTypeStandard);
        EXPECT_TRUE(journal().inOrder({"DxCtrlGetPresetFlavor", "DxCtrlSetFlavor 1", c.call}));
    }
}

TEST_F(TintwiseDIConfigurationTest, PairingFollowsTheCalibrationModesAndNeverWritesPastTheList)
{
    // Two settings face a pairing list of three entries. Only the second is a calibration mode, so
    // entry 1 holds its own index. The others get 0xFFFFFFFF, which means unpaired, including
    // entry 2, for which there is no setting.
    std::vector<ColorModeSetting> settings(2);
    settings[1].calibrationMode = true;
    EXPECT_CODE(0, UpdateSelfTargetPairing(kV5S, kV5P, settings));
    // Starts at zero, so the unpaired marks must have come from the monitor.
    uint32_t list[3] = {};
    ASSERT_CODE(0, DxCtrlGetSelfTargetPairing(kV5S, kV5P, list, 3));
    EXPECT_EQ(std::vector<uint32_t>(list, list + 3), (std::vector<uint32_t>{0xFFFFFFFFu, 1, 0xFFFFFFFFu}));

    // Mode 1 becomes a calibration mode: its entry is paired with itself.
    ASSERT_CODE(0, DxCtrlSetMode(kV5S, kV5P, 0));
    // Mode numbers count from 0 here, so the mode just selected owns entry 0, and being paired
    // with itself means holding the value 0.
    EXPECT_CODE(0, SetColorModeType(kV5S, kV5P, kTypeCalibration));
    ASSERT_CODE(0, DxCtrlGetSelfTargetPairing(kV5S, kV5P, list, 3));
    EXPECT_EQ(list[0], 0u);
    // Mode 3 has no target of its own: the list is written back as it was.
    ASSERT_CODE(0, DxCtrlSetMode(kV5S, kV5P, 3));
    // The list has entries 0 to 2, so storing an entry for mode 3 would write past its end. The
    // list must come out as the previous step left it.
    EXPECT_CODE(0, SetColorModeType(kV5S, kV5P, kTypeCalibration));
    ASSERT_CODE(0, DxCtrlGetSelfTargetPairing(kV5S, kV5P, list, 3));
    EXPECT_EQ(std::vector<uint32_t>(list, list + 3), (std::vector<uint32_t>{0, 1, 0xFFFFFFFFu}));
}

TEST_F(TintwiseDIConfigurationTest, ReadingTheConfigurationVisitsEveryModeAndComesBack)
{
    // Any mode other than the last one visited would do; it shows that the read returns to the
    // mode it found.
    ASSERT_CODE(0, DxCtrlSetMode(kTenS, kTenP, 6));
    // The fifth name query belongs to index 4, since the modes are visited in order from 0.
    fault("DxCtrlGetModeName", DXC_E_FAILURE, 5);
    startJournal();
    // Drops the waits noted so far, so that the list compared below belongs to this read.
    waits();
    MonitorConfiguration configuration;
    EXPECT_CODE(0, GetMonitorConfiguration(kTenS, kTenP, &configuration));
    ASSERT_EQ(configuration.colorModeSettings.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const ColorModeSetting& e = configuration.colorModeSettings[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.index, i);
        // The failed mode does not end the read. It becomes an entry that is invalid, nameless and
        // marked as a calibration mode, the other nine are read normally, and the code stays 0.
        EXPECT_EQ(e.valid, i != 4);
        EXPECT_EQ(e.calibrationMode, i == 4);
    }
    EXPECT_EQ(configuration.colorModeSettings[4].name, "");
    EXPECT_EQ(calls("DxCtrlSave"), 10) << "every visit saves the mode it leaves";
    const std::vector<std::string> switches = argsOf("DxCtrlSetMode");
    // Ten switches for the visits and one for the way back. Ten saves against eleven switches show
    // that the last switch does not save.
    ASSERT_EQ(switches.size(), 11u);
    EXPECT_EQ(switches.back(), "6") << "the kept mode, without saving";
    EXPECT_EQ(waits(), std::vector<double>(11, 500.0));
    EXPECT_TRUE(journal().inOrder({"DxCtrlGetSelfCalibrationSchedule", "DxCtrlGetEnableSelfCalibrationMode"}));

    startJournal();
    MonitorConfiguration plain;
    // Filled with values that cannot come from this monitor, so the zeros below prove that the
    // fields were reset and not just left alone.
    plain.schedule.type = 5;
    plain.standardModeCalibration = 9;
    EXPECT_CODE(0, GetMonitorConfiguration(kColourS, kColourP, &plain));
    EXPECT_EQ(plain.schedule.type, 0) << "a monitor without self-calibration: the initial schedule";
    EXPECT_EQ(plain.standardModeCalibration, 0u);
    EXPECT_EQ(calls("DxCtrlGetSelfCalibrationSchedule"), 0);
    // A lower bound of 2500: at least five waits of 500, the visits and the return together.
    EXPECT_GE(total(waits()), 5 * 500.0);
}

TEST_F(TintwiseDIConfigurationTest, WrittenConfigurationReadsBackAndResultsFollowTheirTargets)
{
    MonitorConfiguration configuration;
    // Starting from what the monitor holds means that the modes not edited below are written back
    // with their own values.
    ASSERT_CODE(0, GetMonitorConfiguration(kTenS, kTenP, &configuration));
    // The number of modes is a field of its own beside the vector and has to be set along with it.
    configuration.colorModeCount = 10;
    configuration.colorModeSettings[2].name = "Proof";
    configuration.colorModeSettings[2].calibrationMode = true;
    configuration.colorModeSettings[3].name = "Office";
    configuration.colorModeSettings[3].parameterSetting.brightness = 40;
    configuration.colorModeSettings[5].name = "Dim";
    configuration.colorModeSettings[5].available = false;
    configuration.schedule.type = 2;
    configuration.schedule.intervalWeek = 3;
    configuration.keyLockState = 1;
    startJournal();
    // The empty last argument means that no calibration results come with the configuration.
    EXPECT_CODE(0, SetMonitorConfiguration(kTenS, kTenP, configuration, {}));
    EXPECT_EQ(calls("DxCtrlGetMediaEmuSelection"), 10) << "no results: every mode's emulation is reset";

    MonitorConfiguration read;
    ASSERT_CODE(0, GetMonitorConfiguration(kTenS, kTenP, &read));
    EXPECT_EQ(read.colorModeSettings[2].name, "Proof");
    EXPECT_TRUE(read.colorModeSettings[2].calibrationMode);
    EXPECT_EQ(read.colorModeSettings[3].name, "Office");
    EXPECT_EQ(read.colorModeSettings[3].parameterSetting.brightness, 40);
    EXPECT_FALSE(read.colorModeSettings[5].available);
    EXPECT_EQ(read.schedule.type, 2);
    EXPECT_EQ(read.schedule.intervalWeek, 3);
    EXPECT_EQ(read.keyLockState, 1);

    // Mode 2's result: written unless its target is the one the network agent already confirmed.
    MonitorParameter parameter;
    // The parameter is taken from the monitor and only the contrast is changed, so one contrast
    // write is the sign that the result was applied.
    ASSERT_CODE(0, TWMonitorGetMonitorParameter(kTenS, kTenP, &parameter));
    parameter.contrast = 60;
    CalibrationModeResult result;
    result.index = 2;
    result.hasMonitorParameter = true;
    result.emulationLUT = true;
    result.monitorParameter = parameter;
    struct Case {
        uint16_t id;
        int contrastWrites;
    };
    for (const Case& c : {Case{DXC_TARGET_ID_APPLIED, 0}, Case{DXC_TARGET_ID_PREPARED, 1}}) {
        SCOPED_TRACE(c.id);
        // Called before the journal starts, because this helper selects a target itself and would
        // add to the indices checked below.
        setTargetID(kTenS, kTenP, 2, c.id);
        startJournal();
        EXPECT_CODE(0, SetMonitorConfiguration(kTenS, kTenP, configuration, {result}));
        // The target is looked at in both cases, since its identifier decides whether the result
        // is written, and no mode without a result has its target selected.
        EXPECT_EQ(argsOf("DxCtrlSetSelfTargetIndex"), (std::vector<std::string>{"2"}));
        EXPECT_EQ(calls("DxCtrlSetContrastForStep"), c.contrastWrites);
        EXPECT_EQ(calls("DxCtrlGetMediaEmuSelection"), 0) << "the result carries emulation";
    }
    result.emulationLUT = false;
    startJournal();
    EXPECT_CODE(0, SetMonitorConfiguration(kTenS, kTenP, configuration, {result}));
    // With an empty list of results the ten modes were reset. As soon as a result is given, the
    // reset is confined to its mode.
    EXPECT_EQ(calls("DxCtrlGetMediaEmuSelection"), 1) << "only the mode with the result";

    // On a preset-mode monitor a result never resets the emulation.
    MonitorConfiguration presets;
    presets.colorModeCount = 1;
    presets.colorModeSettings.resize(1);
    presets.colorModeSettings[0].name = "Proof";
    // The result is reused, with emulationLUT still false, and moved to the one mode of this
    // configuration. That flag caused a reset on the colour-mode monitor, so the zero below shows
    // the difference between the kinds.
    result.index = 0;
    startJournal();
    EXPECT_CODE(0, SetMonitorConfiguration(kNetS, kNetP, presets, {result}));
    EXPECT_EQ(calls("DxCtrlSupportedMediaEmu"), 0);
}

TEST_F(TintwiseDIConfigurationTest, AShortPresetListIsRefusedBeforeTheMonitorChanges)
{
    twqz_test::WorldBuilder b = worldBuilder();
    // Four presets where the code counts on fixed positions: preset 29, looked for at position 8
    // in the full list, stands at position 2 here.
    b.modelOf(kNetP).set("presets", "7 28 29 30");
    installWorld(b);
    // The date starts at 1 so that the check after the refusal can tell untouched from cleared.
    bool missing = false, present = false;
    uint16_t date[5] = {1, 1, 1, 1, 1};
    EXPECT_CODE(vora::kErrorGeneral, GetStatusOfNetworkSetting(kNetS, kNetP, &missing, &present, &date[0], &date[1],
                                                               &date[2], &date[3], &date[4]));
    // The list is checked before a target is selected, so a refusal leaves the selection alone.
    EXPECT_EQ(calls("DxCtrlSetSelfIndex"), 0);
    EXPECT_EQ(date[0], 1);

    MonitorConfiguration configuration;
    // Six modes against four presets: positions 4 and 5 have no preset to switch to.
    configuration.colorModeCount = 6;
    configuration.colorModeSettings.resize(6);
    startJournal();
    EXPECT_CODE(vora::kErrorGeneral, SetMonitorConfiguration(kNetS, kNetP, configuration, {}));
    EXPECT_EQ(calls("DxCtrlSetPresetMode") + calls("DxCtrlSave"), 0);
}

TEST_F(TintwiseDIConfigurationTest, SchedulesMapOntoBothGenerationsOfTheLibrarysRecord)
{
    SelfCalibrationSchedule monthly;
    monthly.type = 1;
    monthly.timing = 1;
    monthly.intervalMonth = 2;
    monthly.thWeek = 3;
    monthly.weekday = 5;
    monthly.hour = 10;
    monthly.minute = 30;
    // The older record has no named fields for this type. They go in as interval in months, week,
    // weekday, hour and minute: 2, 3, 5, 10, 30.
    EXPECT_CODE(0, SetSelfCalibrationSchedule(kTenS, kTenP, monthly));
    DxCtrlSelfCalibrationSchedule v1{};
    ASSERT_CODE(0, DxCtrlGetSelfCalibrationSchedule(kTenS, kTenP, &v1));
    EXPECT_EQ(v1.timing, 1);
    // Type 1 is stored as kind 0 in the older record and must be turned back into 1 on reading.
    // The newer record takes the type as its kind directly, as 51 shows below.
    EXPECT_EQ(v1.kind, 0);
    EXPECT_EQ(std::vector<int>(v1.fields, v1.fields + 5), (std::vector<int>{2, 3, 5, 10, 30}));
    SelfCalibrationSchedule read;
    EXPECT_CODE(0, GetSelfCalibrationSchedule(kTenS, kTenP, &read));
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.thWeek, 3);
    EXPECT_EQ(read.minute, 30);

    SelfCalibrationSchedule weekly;
    weekly.type = 51;
    // In the newer record the month of the quarter shares the field `month` with an ordinary date.
    weekly.monthOfQuarter = 2;
    weekly.thWeek = 4;
    weekly.weekday = 3;
    weekly.hour = 8;
    weekly.minute = 15;
    EXPECT_CODE(0, SetSelfCalibrationSchedule(kV5S, kV5P, weekly));
    DxCtrlSelfCalibrationScheduleV2 v2{};
    ASSERT_CODE(0, DxCtrlGetSelfCalibrationScheduleV2(kV5S, kV5P, &v2));
    EXPECT_EQ(v2.kind, 51);
    EXPECT_EQ(v2.month, 2);
    EXPECT_EQ(v2.week, 4);
    EXPECT_EQ(v2.weekday, 3);
    EXPECT_EQ(v2.hour, 8);
    EXPECT_EQ(v2.minute, 15);

    // One date: read with its date, written with nothing after the kind.
    DxCtrlSelfCalibrationScheduleV2 once{};
    once.timing = 2;
    once.kind = 17;
    once.year = 2024;
    once.month = 5;
    once.day = 17;
    once.hour = 9;
    once.minute = 30;
    // Set through the library itself, because the setter under test would not store the date.
    ASSERT_CODE(0, DxCtrlSetSelfCalibrationScheduleV2(kV5S, kV5P, once));
    EXPECT_CODE(0, GetSelfCalibrationSchedule(kV5S, kV5P, &read));
    EXPECT_EQ(read.type, 17);
    EXPECT_EQ(read.year, 2024);
    EXPECT_EQ(read.day, 17);
    // Writing back what was just read keeps the timing and the kind but clears the date, so a read
    // followed by a write does not preserve a one-date schedule.
    EXPECT_CODE(0, SetSelfCalibrationSchedule(kV5S, kV5P, read));
    ASSERT_CODE(0, DxCtrlGetSelfCalibrationScheduleV2(kV5S, kV5P, &v2));
    EXPECT_EQ(v2.timing, 2);
    EXPECT_EQ(v2.kind, 17);
    EXPECT_EQ(v2.year, 0);
    EXPECT_EQ(v2.hour, 0);
}

TEST_F(TintwiseDIConfigurationTest, TheStandardModeFlagLivesWhereEachKindOfMonitorKeepsIt)
{
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        uint32_t flag;
        uint32_t reads;
    };
    // Flag 2 counts as on everywhere but on fifth-generation monitors, which want exactly 1.
    for (const Case& c :
         {Case{"fifth generation", kV5S, kV5P, 2, 0}, Case{"fifth generation", kV5S, kV5P, 1, 1},
          Case{"older colour modes", kTenS, kTenP, 2, 1}, Case{"older colour modes", kTenS, kTenP, 0, 0},
          Case{"preset modes", kNetS, kNetP, 2, 1}, Case{"preset modes", kNetS, kNetP, 0, 0}}) {
        // The flag is part of the trace because each description appears twice.
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.flag));
        EXPECT_CODE(0, SetStandardModeCalibration(c.serial, c.product, c.flag));
        // 7 is not an expected result, so a getter that leaves the flag alone fails.
        uint32_t flag = 7;
        EXPECT_CODE(0, GetStandardModeCalibration(c.serial, c.product, &flag));
        EXPECT_EQ(flag, c.reads);
    }
    int32_t mask = 0;
    ASSERT_CODE(0, DxCtrlGetSelfCalibrationTargetColorMode(kNetS, kNetP, &mask));
    // The last row switched the flag off. What is left in the mask is the part that does not
    // belong to it, so the setter has to change its own bit and not replace the whole value.
    EXPECT_EQ(mask, 1) << "the preset-mode bits stay";
}

TEST_F(TintwiseDIConfigurationTest, ResettingTheStandardModeResultClearsItsErrorAndDatesIt)
{
    // One product of the older generation and one of the fifth take the same path of calls.
    for (const char* product : {kTenP, kV5P}) {
        SCOPED_TRACE(product);
        // This compares pointers, not text. It works because the loop variable is a copy of the
        // very constant it is compared with.
        const char* serial = product == kTenP ? kTenS : kV5S;
        startJournal();
        EXPECT_CODE(0, ResetStandardModeResult(serial, product));
        // Index -1 selects the standard modes' result. Its time comes from the monitor's clock,
        // and the execution time is the usage time just read, 1000 hours in this world.
        EXPECT_TRUE(journal().inOrder({"DxCtrlSetSelfTargetIndex -1", "DxCtrlGetSelfCalibrationClockTime",
                                       "DxCtrlSetSelfCalibrationResultTime", "DxCtrlGetUsageTime",
                                       "DxCtrlSetCalibrationExecutionTime 1000"}));
    }
    // The journal was restarted in each round, so this counts the fifth-generation round alone,
    // where the result is an object whose error is set by a call.
    EXPECT_EQ(calls("DxCtrlSelfCalResultV5SetError"), 1);
    startJournal();
    // Without self-calibration there is nothing to reset: the call succeeds and changes nothing on
    // the monitor.
    EXPECT_CODE(0, ResetStandardModeResult(kColourS, kColourP));
    EXPECT_TRUE(journal().functions("DxCtrlSet").empty());
}

TEST_F(TintwiseDIConfigurationTest, TheNetworkSetTargetIsFoundAndItsStatusReported)
{
    // This date is what the "pending" row expects back. The other rows expect zeros although the
    // schedule stays the same.
    DxCtrlSelfCalibrationScheduleV2 pending{};
    pending.kind = 17;
    pending.year = 2024;
    pending.month = 5;
    pending.day = 17;
    pending.hour = 9;
    pending.minute = 30;
    ASSERT_CODE(0, DxCtrlSetSelfCalibrationScheduleV2(kV5S, kV5P, pending));
    struct Case {
        const char* what;
        // One identifier for each of the three slots. 61000 in slot 1 is the one recognised as set
        // by the network; 100, 200 and 300 are not.
        std::vector<uint16_t> ids;
        // -1 stands for a result that does not exist yet, so the calibration is still pending; 0
        // means that it has run without an error.
        int32_t error; // of the network-set target's result
        bool missing, present;
        std::vector<uint16_t> date;
    };
    const Case cases[] = {
        {"pending", {100, 61000, 200}, -1, false, false, {2024, 5, 17, 9, 30}},
        {"run", {100, 61000, 200}, 0, false, true, {0, 0, 0, 0, 0}},
        {"none", {100, 300, 200}, -1, true, true, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot = 0; slot < 3; ++slot)
            setTargetID(kV5S, kV5P, slot, c.ids[static_cast<std::size_t>(slot)]);
        // The result of a network-set target is kept under index -1, not under the slot where the
        // target was found. Both helpers run before the journal starts, so their selections are
        // not counted.
        setV5ResultError(kV5S, kV5P, -1, c.error);
        startJournal();
        bool missing = false, present = false;
        // Filled with 9 so that the zeros expected in two rows must really have been written.
        std::vector<uint16_t> date(5, 9);
        EXPECT_CODE(0, GetStatusOfNetworkSetting(kV5S, kV5P, &missing, &present, &date[0], &date[1], &date[2], &date[3],
                                                 &date[4]));
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(date, c.date);
        // The search stops at slot 1, where the identifier matches, and then selects -1 to read
        // the result. Without a match it tries the three slots and never goes on to -1.
        const std::vector<std::string> found = {"0", "1", "-1"};
        const std::vector<std::string> notFound = {"0", "1", "2"};
        EXPECT_EQ(argsOf("DxCtrlSetSelfTargetIndex"), c.missing ? notFound : found);
    }

    // Preset modes: the target at list position 8 (preset 29); position 9 is never probed.
    ASSERT_CODE(0, DxCtrlSetSelfIndex(kNetS, kNetP, {DXC_PRESET_CAL2}, 0));
    DxCtrlSelfCalibrationTargetV3 target{};
    ASSERT_CODE(0, DxCtrlGetSelfCalibrationTargetV3(kNetS, kNetP, &target));
    target.targetID = DXC_TARGET_ID_PREPARED;
    ASSERT_CODE(0, DxCtrlSetSelfCalibrationTargetV3(kNetS, kNetP, target));
    startJournal();
    // Both start true, so the two false values below must have been written.
    bool missing = true, present = true;
    uint16_t date[5] = {};
    EXPECT_CODE(0, GetStatusOfNetworkSetting(kNetS, kNetP, &missing, &present, &date[0], &date[1], &date[2], &date[3],
                                             &date[4]));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(present) << "no result yet";
    // The probing begins at preset 28, finds the marked target at 29 and then selects -1 for the
    // result, the same path as on the fifth-generation monitor.
    EXPECT_EQ(argsOf("DxCtrlSetSelfIndex"), (std::vector<std::string>{"28 0", "29 0", "-1 0"}));
}
