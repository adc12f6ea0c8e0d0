// The G5-family controllers rebuilding calibration-mode results from what calibrated monitors hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>
#include <huecalc/huecalc.h>

#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestMonitors.h"
#include "tw/CalibrationModeResult.h"
#include "tw/CorrelationInfo.h"
#include "tw/MonitorConfiguration.h"
#include "twcommon/ProfileNames.h"
#include "twqz_test/ResultCodeAssert.h"
#include "utils/DateTimeText.h"

using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceTimeout;
using tw::netagent::device::MonitorControl;
using namespace device_test::g5;

namespace {

// A library code the agent passes on as it came.
constexpr std::int32_t kLibraryFailure = DXC_E_TOO_SMALL;
// A marker for an error output that the call is expected to leave alone.
constexpr unsigned kUntouched = 12345;

// Converts to millionths with rounding, so 0.3127 becomes 312700. Negative components are cut to 0
// first, because converting a negative floating-point value to unsigned is undefined in C++.
std::vector<unsigned> positiveMillionths(const colour& c)
{
    auto scale = [](double v) { return v < 0 ? 0u : static_cast<unsigned>(v * 1e6 + 0.5); };
    return {scale(c.X), scale(c.Y), scale(c.Z)};
}

// Derives the expected profile description from the profile's file name. The first call, without a
// buffer, only asks for the length; the second fills the text.
std::string descriptionOf(const Monitor& m, const std::string& name)
{
    unsigned long length = 0;
    tw::profile::GetProfileNameString(m.product.c_str(), m.serial.c_str(), name.c_str(), nullptr, &length);
    std::string text(length, '\0');
    tw::profile::GetProfileNameString(m.product.c_str(), m.serial.c_str(), name.c_str(), text.data(), &length);
    // Drops the terminator and whatever follows it, then the extension from the last dot on. A
    // name without a dot is kept whole, but the text must contain a terminator for the resize to
    // work.
    text.resize(text.find('\0'));
    return text.substr(0, text.rfind('.'));
}

// Adds a target gamut to a copy of the entry. Coordinates are in ten-thousandths, so a greenX of
// 3000 with 6000 is x 0.30 and y 0.60. A greenX of 0 is how the clipping test expresses a native
// gamut.
tw::ColorModeSettingsObject withGamut(tw::ColorModeSettingsObject e, unsigned clipping, unsigned greenX)
{
    auto& gamut = e.TargetSetting.value.Gamut.value;
    gamut.Red = {6400, 3300};
    gamut.Green = {greenX, 6000};
    gamut.Blue = {1500, 600};
    gamut.GamutClipping = clipping;
    e.TargetSetting.present = true;
    return e;
}

} // namespace

class SelfCalibrationG5ModeResultTest : public ::testing::Test {
protected:
    // Sets monitor_ as well as returning the controller, so it has to run before anything that
    // writes targets or calibrates. Calling it again within a test starts over with a new monitor.
    Poco::SharedPtr<MonitorControl> install(const twqz_test::ModelSpec& model, const std::string& hooks = "")
    {
        return installG5(world_, model, hooks, monitor_);
    }

    // The colour-mode monitor with slots 0 and 2 applied and calibrated; slot 1 holds another target.
    Poco::SharedPtr<MonitorControl> calibratedFlat(const twqz_test::ModelSpec& model, Target first = {},
                                                   const std::string& hooks = "")
    {
        // The steps build on each other: the targets must be written and the slots enabled before
        // calibrate() measures them, since the tests compare against the results it leaves. Slot 2
        // asks for 240, which leads to the L* curve, while slot 0 takes the caller's target.
        auto control = install(model, hooks);
        monitor_->writeFlatTarget(0, first);
        monitor_->writeFlatTarget(1, Target{62000});
        monitor_->writeFlatTarget(2, Target{60000, 1, 100, 0.3127, 0.3290, 0, 240});
        monitor_->enableFlatSlots({0, 1, 2});
        monitor_->calibrate();
        return control;
    }

    // Presets 28 and 29 applied and calibrated; 30 holds another target.
    Poco::SharedPtr<MonitorControl> calibratedPreset(const twqz_test::ModelSpec& model, const std::string& hooks = "")
    {
        // The same sequence for preset monitors, with each target at self index 0. Preset 29
        // carries the 240 that gives the L* curve.
        auto control = install(model, hooks);
        monitor_->writePresetTarget(28, 0, Target{});
        monitor_->writePresetTarget(29, 0, Target{60000, 1, 100, 0.3127, 0.3290, 0, 240});
        monitor_->writePresetTarget(30, 0, Target{61000});
        monitor_->enablePresets({28, 29, 30});
        monitor_->calibrate();
        return control;
    }

    // Members are destroyed in reverse order, so the monitor goes before the world it was
    // installed in.
    device_test::DeviceWorld world_;
    std::unique_ptr<G5Monitor> monitor_;
};

// With a mode count of 0 the call succeeds with an empty list even though the configuration names
// a mode. It must return before selecting a self target and without writing the agent error.
TEST_F(SelfCalibrationG5ModeResultTest, ColourModeMonitorWithoutModesGivesNothing)
{
    auto control = install(g5PlusFlatModel(), device_test::fault("DxCtrlGetModeCount", 0));
    // Started after the installation, so that calls made while setting up do not count.
    world_.journal().start();
    tw::MonitorConfiguration configuration = modeConfiguration({modeEntry("Calibration", 0, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = kUntouched;
    EXPECT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_TRUE(result.items.value.empty());
    EXPECT_EQ(agentError, kUntouched);
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfTargetIndex"), 0);
}

// Follows one complete result from the stored panel measurement to the record. Mode 1 holds a
// target other than the configured one, so it is left out and noted in the agent error while the
// call as a whole still succeeds. Callers therefore have to look at both.
TEST_F(SelfCalibrationG5ModeResultTest, ColourModeMonitorReportsWhatThePanelMeasured)
{
    auto control = calibratedFlat(g5PlusFlatModel());
    // Reading results may switch the monitor through the modes, so the mode shown before has to be
    // shown again at the end.
    const unsigned start = monitor_->currentMode();
    tw::MonitorConfiguration configuration = modeConfiguration(
        {modeEntry("Calibration", 0, 1), modeEntry("Calibration", 1, 1), modeEntry("Calibration", 2, 1)});
    tw::CorrelationInfo correlation; // without a reference sensor
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    // Empties the list of waits left by the calibration, so that the two found later belong to the
    // call under test.
    world_.sim().takeWaits();
    ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_EQ(agentError, tw::netagent::AgentErrorTargetNotApplied);
    ASSERT_EQ(result.items.value.size(), 2u);
    EXPECT_EQ(result.items.value[0].Index.value, 0u);
    EXPECT_EQ(result.items.value[1].Index.value, 2u);
    EXPECT_EQ(monitor_->currentMode(), start);
    // One settle wait per mode that reported a result.
    EXPECT_EQ(world_.sim().takeWaits(), (std::vector<double>{500, 500}));

    const Monitor& m = monitor_->monitor();
    const tw::CalibrationModeResultObject& first = result.items.value[0];
    // The expected figures come from the result the library holds for the slot, not from
    // constants, so the test follows the simulated panel if its values change.
    const DxCtrlSelfCalibrationResultV4 stored = monitor_->flatResult(0);
    DxCtrlSelfCalibrationClockTime time{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultTime(m.serial.c_str(), m.product.c_str(), &time), 0);
    EXPECT_EQ(first.Type.value, "Calibration");
    EXPECT_EQ(first.CalibratedTime.value, tw::netagent::GetSelfCalibrationTimeString(time));
    std::string name;
    ASSERT_CODE(kDeviceOk, control->getModeNameAtIndex(name, 0));
    EXPECT_EQ(first.Name.value, name);

    const tw::BasicData& basic = first.BasicData.value;
    EXPECT_EQ(basic.ColorSensorID.value, 301u);
    EXPECT_EQ(basic.ColorSensorSerial.value, m.serial);
    // Without a reference sensor both reference fields are still written, the ID as 0, rather than
    // left absent.
    EXPECT_TRUE(basic.ReferenceColorSensorID.present);
    EXPECT_EQ(basic.ReferenceColorSensorID.value, 0u);
    EXPECT_TRUE(basic.ReferenceColorSensorSerial.present);
    EXPECT_EQ(basic.ReferenceColorSensorSerial.value, "");
    EXPECT_EQ(basic.JustCalibratedWhite.value, positiveMillionths(stored.white));

    // Black, red, green, blue, white, as the built-in sensor measured them.
    const auto& measured = first.MeasurementData.value.items.value;
    ASSERT_EQ(measured.size(), 5u);
    const std::vector<std::vector<unsigned>> levels = {
        {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const std::vector<colour> colours = {stored.black, stored.red, stored.green, stored.blue, stored.white};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(measured[i].RGB, levels[i]) << i;
        // The measurements go through millionths(), not the clipping helper used for the
        // calibrated white, because these fields hold signed numbers.
        EXPECT_EQ(measured[i].XYZ, millionths(colours[i])) << i;
    }
    EXPECT_NEAR(stored.white.Y, 120, 6);
    EXPECT_TRUE(first.MonitorParameter.present);

    // Gamma 9 is 2.2 on all three curves; 240 an L* table of 256 values.
    const tw::ProfileData& profile = first.ProfileData.value;
    EXPECT_EQ(profile.Description.value, descriptionOf(m, name));
    for (const auto* curve : {&profile.RedTargetCurve, &profile.GreenTargetCurve, &profile.BlueTargetCurve}) {
        EXPECT_EQ(curve->value.Type, "Formula");
        EXPECT_EQ(curve->value.Formula, 2200000u);
    }
    // Item 1 is mode 2, since mode 1 produced no entry; position in the list and mode index are
    // not the same thing.
    const tw::ProfileData& lstar = result.items.value[1].ProfileData.value;
    const DxCtrlSelfCalibrationResultV4 third = monitor_->flatResult(2);
    // The L* table depends on the measured white and black luminance, so it is computed from this
    // slot's result and cannot be shared between modes.
    double table[256] = {};
    ASSERT_EQ(Colour_getLSTARLutValue(table, third.white.Y, third.black.Y), 0);
    for (const auto* curve : {&lstar.RedTargetCurve, &lstar.GreenTargetCurve, &lstar.BlueTargetCurve}) {
        EXPECT_EQ(curve->value.Type, "LStar");
        ASSERT_EQ(curve->value.Lut.size(), 256u);
        // One level in the middle stands for the table. It is stored in rounded millionths, as
        // 2200000 stores the formula gamma of 2.2.
        EXPECT_EQ(curve->value.Lut[128], static_cast<unsigned>(table[128] * 1e6 + 0.5));
    }
    // A native gamut: the measured primaries and black.
    const PrimaryColours primaries = profile.measuredXYZ_x();
    // Rounding to millionths moves a value by at most 0.0000005, well inside this tolerance.
    EXPECT_NEAR(primaries.red.Y, stored.red.Y, 1e-5);
    EXPECT_NEAR(primaries.black.Y, stored.black.Y, 1e-5);
}

// Two independent choices are checked on mode 0. The target white comes from the target's own x
// and y unless a real colour temperature is given. The primaries are the measured ones unless
// clipping is asked for and the target gamut is not native.
TEST_F(SelfCalibrationG5ModeResultTest, TargetWhiteTemperatureAndGamutClipping)
{
    // The expectation for 6500 K is taken from the colour library's conversion, as a temperature
    // need not give exactly the 0.3127 and 0.3290 of the other cases.
    colour d65{};
    d65.colourTemperature = 6500;
    d65 = Colour_tmp2xy(d65);
    struct Case {
        const char* what;
        std::int32_t temperature;
        double x, y; // the target white's chromaticity expected
        unsigned clipping, greenX;
        bool clipped;
    };
    const std::vector<Case> cases = {
        {"no temperature", 0, 0.3127, 0.3290, 0, 3000, false},
        {"the user's white", DXC_CT_USER, 0.3127, 0.3290, 0, 3000, false},
        {"6500 K", 6500, d65.x, d65.y, 0, 3000, false},
        {"clipping a native gamut", 0, 0.3127, 0.3290, 1, 0, false},
        {"clipping to Rec. 709", 0, 0.3127, 0.3290, 1, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target first;
        first.temperature = c.temperature;
        auto control = calibratedFlat(g5PlusFlatModel(), first);
        tw::MonitorConfiguration configuration =
            modeConfiguration({withGamut(modeEntry("Calibration", 0, 1), c.clipping, c.greenX)});
        tw::CorrelationInfo correlation;
        tw::CalibrationModeResult result;
        unsigned agentError = 0;
        ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
        ASSERT_EQ(result.items.value.size(), 1u);
        const colour white = result.items.value[0].BasicData.value.correlationTargetWhite_x();
        EXPECT_NEAR(white.Y, 120, 1e-5);
        // X follows from the chromaticity at the target's luminance of 120: 0.3127 / 0.3290 * 120
        // is about 114.05.
        EXPECT_NEAR(white.X, c.x / c.y * 120, 1e-4);
        const PrimaryColours primaries = result.items.value[0].ProfileData.value.measuredXYZ_x();
        const colour green = monitor_->flatResult(0).green;
        EXPECT_NEAR(primaries.green.Y, green.Y, 1e-5);
        // Clipping moves the chromaticity and keeps the measured luminance. A green of Y 80 would
        // thus get X 40 from 0.30 / 0.60, whereas without clipping the measured X stays.
        EXPECT_NEAR(primaries.green.X, c.clipped ? 0.30 / 0.60 * green.Y : green.X, 1e-5);
    }
}

// The built-in sensor's ID follows the kind the monitor reports. The reference ID arrives as text
// and is read as far as it is a number: 204 SN gives 204, and X7 gives 0 without failing the call.
// The reference serial is passed on in each case, even beside an ID of 0.
TEST_F(SelfCalibrationG5ModeResultTest, SensorKindAndReferenceSensor)
{
    struct Case {
        const char* what;
        const char* kind;
        unsigned sensorId;
        const char* referenceId;
        unsigned expectedReference;
    };
    const std::vector<Case> cases = {
        {"front sensor", "1", 301, "17", 17},
        {"third-generation sensor", "33", 304, "204 SN", 204},
        {"reference that is no number", "1", 301, "X7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = calibratedFlat(g5PlusFlatModel().set("sensorKind", c.kind));
        tw::MonitorConfiguration configuration = modeConfiguration({modeEntry("Calibration", 0, 1)});
        tw::CorrelationInfo correlation;
        correlation.ReferenceSensorID = {c.referenceId, true};
        correlation.ReferenceSensorSerial = {"R-1", true};
        tw::CalibrationModeResult result;
        unsigned agentError = 0;
        ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
        ASSERT_EQ(result.items.value.size(), 1u);
        const tw::BasicData& basic = result.items.value[0].BasicData.value;
        EXPECT_EQ(basic.ColorSensorID.value, c.sensorId);
        EXPECT_EQ(basic.ReferenceColorSensorID.value, c.expectedReference);
        EXPECT_EQ(basic.ReferenceColorSensorSerial.value, "R-1");
    }
}

// When the configuration names an index twice, the colour-mode controller goes by the last entry
// and the preset controllers by the first. The two entries differ only in being available or not,
// so whether a result appears tells which one was used.
TEST_F(SelfCalibrationG5ModeResultTest, DuplicateIndicesByGeneration)
{
    struct Case {
        const char* what;
        twqz_test::ModelSpec model;
        unsigned index;
        bool lastCounts;
    };
    const std::vector<Case> cases = {
        {"colour modes", g5PlusFlatModel(), 0, true},
        {"G5Plus", g5PlusModel(), 2, false},
        {"G5", g5Model(), 2, false},
    };
    for (const Case& c : cases) {
        for (const bool availableFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (availableFirst ? ", available first" : ", available last"));
            // The index must be one that was calibrated with its target applied, so that a missing
            // result can only come from the entry's availability. That is slot 0 for colour modes
            // and index 2, preset 28, for preset monitors.
            auto control = c.lastCounts ? calibratedFlat(c.model) : calibratedPreset(c.model);
            const auto a = modeEntry("Calibration", c.index, availableFirst ? 1 : 0);
            const auto b = modeEntry("Calibration", c.index, availableFirst ? 0 : 1);
            tw::MonitorConfiguration configuration = modeConfiguration({a, b});
            tw::CorrelationInfo correlation;
            tw::CalibrationModeResult result;
            unsigned agentError = 0;
            ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
            // With the available entry first, colour modes see the unavailable one last and report
            // nothing, while the preset generations report one result; with the order turned round
            // it is the opposite.
            const bool reported = c.lastCounts ? !availableFirst : availableFirst;
            EXPECT_EQ(result.items.value.size(), reported ? 1u : 0u);
        }
    }
}

// Entries are handled in order. Mode 0 is a standard mode and is added without the sensor, mode 1
// drops out for its target, and mode 2 passes that check and fails for want of a sensor. The
// failure code does not empty the list, so a caller can receive results along with an error.
TEST_F(SelfCalibrationG5ModeResultTest, NoBuiltInSensorKeepsTheEarlierStandardModes)
{
    auto control = calibratedFlat(g5PlusFlatModel(), Target{}, device_test::fault("DxCtrlHasSensor", 0));
    tw::MonitorConfiguration configuration = modeConfiguration(
        {modeEntry("Standard", 0, 1), modeEntry("Calibration", 1, 1), modeEntry("Calibration", 2, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    EXPECT_CODE(kDeviceFailure, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    ASSERT_EQ(result.items.value.size(), 1u);
    EXPECT_EQ(result.items.value[0].Type.value, "Standard");
    // Mode 1 was left out for its target first.
    EXPECT_EQ(agentError, tw::netagent::AgentErrorTargetNotApplied);
}

// The third name read fails, which falls on the third entry. The library's code comes back
// unchanged, the two entries already built stay in the list, and the start mode is restored on
// this failing path too.
TEST_F(SelfCalibrationG5ModeResultTest, AFailingNameReadKeepsTheEarlierEntriesAndTheStartMode)
{
    auto control =
        calibratedFlat(g5PlusFlatModel(), Target{}, device_test::fault("DxCtrlGetModeName", kLibraryFailure, 3));
    const unsigned start = monitor_->currentMode();
    tw::MonitorConfiguration configuration =
        modeConfiguration({modeEntry("Calibration", 0, 1), modeEntry("Standard", 1, 1), modeEntry("Standard", 2, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    EXPECT_CODE(kLibraryFailure, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_EQ(result.items.value.size(), 2u);
    EXPECT_EQ(monitor_->currentMode(), start);
}

// The configuration lists the standard positions first, yet the result has the calibration presets
// in front and the standard ones after them. Code that pairs entries with results by position
// would therefore mix them up; the index has to be used.
TEST_F(SelfCalibrationG5ModeResultTest, PresetMonitorsReportCalibrationPresetsThenStandardPositions)
{
    struct Case {
        const char* what;
        twqz_test::ModelSpec model;
        std::vector<unsigned> standard;
    };
    const std::vector<Case> cases = {
        {"G5Plus, three presets", g5PlusModel().set("presets", "28 29 30").value("PresetMode", R"(default="30")"), {}},
        {"G5Plus, eight presets", g5PlusModel().set("presets", "1 2 3 4 7 28 29 30"), {0, 1, 2, 3, 4}},
        {"G5, eight presets", g5Model().set("presets", "1 2 3 4 7 28 29 30"), {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = calibratedPreset(c.model);
        const unsigned start = monitor_->currentMode();
        // The position of preset 28 divides the list: 0 with three presets, so no standard entries
        // exist, and 5 with eight, leaving 0 to 4 as standard.
        const unsigned first = control->getIndexOfPresetMode(DxCtrlPresetMode{28});
        std::vector<tw::ColorModeSettingsObject> entries;
        // One entry for each preset in the list: those below the border are standard, and the last
        // three are 28, 29 and 30.
        for (unsigned i = 0; i < first + 3; ++i)
            entries.push_back(modeEntry(i < first ? "Standard" : "Calibration", i, 1));
        tw::MonitorConfiguration configuration = modeConfiguration(entries);
        tw::CorrelationInfo correlation;
        tw::CalibrationModeResult result;
        unsigned agentError = 0;
        world_.sim().takeWaits();
        ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
        // Presets 28 and 29 hold the applied target, 30 does not.
        EXPECT_EQ(agentError, tw::netagent::AgentErrorTargetNotApplied);
        // Preset 30 is missing for its target, so eight presets give 2 + 5 = 7 results. The check
        // also guards the indexing below.
        ASSERT_EQ(result.items.value.size(), 2 + c.standard.size());
        EXPECT_EQ(result.items.value[0].Index.value, first);
        EXPECT_EQ(result.items.value[1].Index.value, first + 1);
        for (std::size_t i = 0; i < c.standard.size(); ++i) {
            EXPECT_EQ(result.items.value[2 + i].Type.value, "Standard");
            EXPECT_EQ(result.items.value[2 + i].Index.value, c.standard[i]);
        }
        // Only the two calibration results cost a settle wait; the five standard entries add none.
        EXPECT_EQ(world_.sim().takeWaits(), (std::vector<double>{500, 500}));
        EXPECT_EQ(monitor_->currentMode(), start);

        const tw::CalibrationModeResultObject& gamma9 = result.items.value[0];
        EXPECT_EQ(gamma9.BasicData.value.ColorSensorID.value, 301u);
        EXPECT_EQ(gamma9.ProfileData.value.RedTargetCurve.value.Formula, 2200000u);
        // Black is not reported by these generations.
        EXPECT_EQ(gamma9.MeasurementData.value.items.value[0].XYZ, (std::vector<int>{0, 0, 0}));
        // A result gamma of 240 gives the L* table here too, never a gamma of 0.
        const tw::ProfileData& lstar = result.items.value[1].ProfileData.value;
        EXPECT_EQ(lstar.GreenTargetCurve.value.Type, "LStar");
        EXPECT_EQ(lstar.GreenTargetCurve.value.Lut.size(), 256u);
    }
}

// The entries run black, red, green, blue, white, and element 1 of each is Y. White must have the
// stored luminance, and the luminances of the three primaries must add up to it, which would fail
// if a primary were computed with the wrong scale.
TEST_F(SelfCalibrationG5ModeResultTest, G5EntryCarriesTheComputedXYZ)
{
    auto control = calibratedPreset(g5Model());
    tw::MonitorConfiguration configuration = modeConfiguration({modeEntry("Calibration", 2, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    ASSERT_EQ(result.items.value.size(), 1u);
    const auto& m = result.items.value[0].MeasurementData.value.items.value;
    const double whiteY = monitor_->presetResult(28, 0).whiteLuminance;
    EXPECT_NEAR(m[4].XYZ[1] / 1e6, whiteY, 1e-5);
    EXPECT_NEAR((m[1].XYZ[1] + m[2].XYZ[1] + m[3].XYZ[1]) / 1e6, whiteY, 1e-4);
}

// The time-out is not treated as a failure here either: the entry is still reported, with the time
// left at zeros instead of a date.
TEST_F(SelfCalibrationG5ModeResultTest, ATimeReadAnsweringTheTimeOutGivesTheZeroTime)
{
    auto control = calibratedFlat(g5PlusFlatModel(), Target{},
                                  device_test::fault("DxCtrlGetSelfCalibrationResultTime", kDeviceTimeout));
    tw::MonitorConfiguration configuration = modeConfiguration({modeEntry("Calibration", 0, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    ASSERT_EQ(result.items.value.size(), 1u);
    EXPECT_EQ(result.items.value[0].CalibratedTime.value, "0000-00-00 00:00:00");
}

// XYZ is computed from chromaticity by dividing by y, so a y of 0 has no usable result. The call
// must answer with a code and leave the list empty rather than pass on a value that is not a
// number.
TEST_F(SelfCalibrationG5ModeResultTest, G5ResultWithoutXYZFailsRatherThanStoreNaN)
{
    auto control = calibratedPreset(g5Model());
    DxCtrlSelfCalibrationResultV4 r = monitor_->presetResult(28, 0);
    // Changed after the calibration and written back, so the target still counts as applied and
    // only the blue primary is unusable.
    r.blue.y = 0;
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(monitor_->s(), monitor_->p(), r), 0);
    tw::MonitorConfiguration configuration = modeConfiguration({modeEntry("Calibration", 2, 1)});
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    EXPECT_CODE(tw::netagent::device::kDeviceOutOfRange,
                control->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_TRUE(result.items.value.empty());
}
