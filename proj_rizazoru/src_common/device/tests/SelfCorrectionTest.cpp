/*
 * Drives the self-correction controller against a simulated monitor and checks the result codes,
 * the state left in the monitor and the library calls made on the way. A test describes a model,
 * hands it to install() with optional fault hooks, prepares the monitor through the DxCtrl
 * library, runs the controller and reads the outcome back through the same library, the call
 * journal and the recorded waits. Two model kinds run through it, colour modes numbered by index
 * and presets addressed by their list position. Target, self index and mode are selections held by
 * the monitor, so a read or write acts on what was selected last, and install() has to come before
 * any of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "data/RemoteCommand.h"
#include "data/SelfCalibrationResult.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "device/MonitorControlSelfCorrection.h"
#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"
#include "sim/World.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "tw/CalibrationModeResult.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/CorrelationInfo.h"
#include "tw/MonitorConfiguration.h"
#include "tw/ProfileData.h"
#include "twcommon/StandardModeProfileData.h"
#include "twqz_test/ResultCodeAssert.h"

using device_test::modeConfiguration;
using device_test::modeEntry;
using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::MonitorControl;
using tw::netagent::device::MonitorControlSelfCorrection;
using twqz_test::ModelSpec;
using Response = tw::netagent::data::RemoteCommand::Response;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The expected log lines below spell out this serial and the product as "RK116(10000001)", so a
// change here has to be made there too.
constexpr const char* kSerial = "10000001";
constexpr const char* kProduct = "RK116";
// Passed to selectTarget() in place of a mode index to select the standard mode's own values.
constexpr std::int32_t kStandardTarget = -1;

// A built-in sensor that reads a ten-thousandth of the light, so the stored P, Q, R stay near the white's XYZ.
const char* kSensor = R"(device="304" mismatch="0.0001 0 0 0 0.0001 0 0 0 0.0001")";
const char* kFeatures = "Brightness Flavor SelfCorrection SelfCalibrationSchedule";

// A self-correction monitor whose run ends at once, with a built-in sensor.
ModelSpec correctionModel(const std::string& attributes)
{
    // The raw string starts with a space because the caller's attributes end in a closing quote;
    // without it two attributes would run together. The zero duration lets a test start a run and
    // read its results on the next line.
    return ModelSpec(kProduct, attributes + R"( selfCalDurationMs="0")")
        .luminance("0 100", "20 120")
        .features(kFeatures)
        .sensor(kSensor);
}

// Three numbered colour modes and five correction targets.
ModelSpec colourModel(const std::string& targets = "5")
{
    // The raw strings open and close the quotes around the count, so "17" becomes
    // selfTargets="17". The mode count stays 3, which leaves the targets from 3 up without a mode.
    return correctionModel(R"(modes="colour" modeCount="3" selfTargets=")" + targets + R"(")");
}

// Preset modes with the three correction presets last, five self indices each.
ModelSpec presetModel(const std::string& presets = "3 4 7 28 29 30")
{
    // The order of the list matters, since entries and results name a preset by its position: in
    // the default list position 1 is preset 4, position 4 is preset 29, and 28, 29 and 30 fill
    // positions 3 to 5.
    return correctionModel(R"(modes="preset" selfIndexCount="5" presets=")" + presets + R"(")");
}

// Takes the entry by value and returns the changed copy, so it can wrap modeEntry() inside an
// initialiser list. The brightness and the parameter setting around it each have a presence flag,
// and both are set.
tw::ColorModeSettingsObject withBrightness(tw::ColorModeSettingsObject e, unsigned percent)
{
    e.ParameterSetting.value.Brightness.value = {"Percent", percent};
    e.ParameterSetting.value.Brightness.present = true;
    e.ParameterSetting.present = true;
    return e;
}

Response command(const tw::MonitorConfiguration& c)
{
    Response r;
    r.MonitorConfiguration = {c, true};
    return r;
}

// Copies the raw memory, padding included, so a comparison also notices a changed pad byte. Record
// must be trivially copyable.
template <typename Record>
Bytes bytesOf(const Record& record)
{
    Bytes b(sizeof record);
    std::memcpy(b.data(), &record, sizeof record);
    return b;
}

// A target whose every byte is known: flag 1, pad 0xAB, identifier 1234, P, Q, R 1.5, 2.5, 3.5.
Bytes knownTarget()
{
    // 28 bytes are a 4-byte head and three 8-byte doubles. The identifier is stored low byte
    // first: 1234 is 0x04D2, so byte 2 is 0xD2 and byte 3 is 0x04. The doubles start at offset 4,
    // which is not a multiple of 8, hence the memcpy.
    Bytes b(28, 0);
    b[0] = 1;
    b[1] = 0xAB;
    b[2] = 1234 & 0xFF;
    b[3] = 1234 >> 8;
    const double pqr[3] = {1.5, 2.5, 3.5};
    std::memcpy(b.data() + 4, pqr, sizeof pqr);
    return b;
}

// The same target after the post-process touched it: flag byte 0 and identifier 60000 (0xEA60), the rest kept.
Bytes appliedTarget(Bytes b)
{
    b[0] = 0;
    b[2] = 0x60;
    b[3] = 0xEA;
    return b;
}

// A result record: status in bytes 0-1, P, Q, R at 4, 12 and 20.
Bytes resultRecord(std::uint16_t status, double p, double q, double r)
{
    // Bytes 2 and 3 get a non-zero filler to prove that the status is read from two bytes only.
    // With status 3, a four-byte little-endian read would give 0xA55A0003 instead of 3.
    Bytes b(28, 0);
    b[0] = status & 0xFF;
    b[1] = status >> 8;
    b[2] = 0x5A;
    b[3] = 0xA5;
    std::memcpy(b.data() + 4, &p, 8);
    std::memcpy(b.data() + 12, &q, 8);
    std::memcpy(b.data() + 20, &r, 8);
    return b;
}

} // namespace

// Holds the simulated world and the helpers that talk to the library for the one monitor in it. A
// helper that uses ASSERT returns from itself only, so the test body goes on after a failure
// there.
class SelfCorrectionTest : public ::testing::Test {
protected:
    // Builds a fresh world with one monitor and returns its controller. Tests call it again for
    // each case, which gives every case a monitor untouched by the one before. The hooks have to
    // be set before the world is installed.
    Poco::SharedPtr<MonitorControl> install(const ModelSpec& model, const std::string& hooks = "")
    {
        twqz_test::WorldBuilder b = device_test::oneMonitor(model, kSerial);
        b.hooks(hooks);
        world_.install(b);
        Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl(kSerial, kProduct);
        EXPECT_FALSE(control.isNull());
        // Drops the waits made while the controller was created and restarts the journal, so that
        // later counts cover only what the test itself causes.
        world_.sim().takeWaits();
        world_.journal().start();
        return control;
    }

    // Looks the monitor up on each call instead of keeping a reference, because a later install()
    // puts another world in place.
    twqz::sim::MonitorState& monitor() { return *world_.sim().world()->monitor(kSerial); }

    void selectTarget(std::int32_t index) { ASSERT_EQ(DxCtrlSetSelfTargetIndex(kSerial, kProduct, index), DXC_OK); }
    void selectSelf(int preset, int self)
    {
        ASSERT_EQ(DxCtrlSetSelfIndex(kSerial, kProduct, DxCtrlPresetMode{preset}, self), DXC_OK);
    }

    // Reads the target of the current selection; call selectTarget() or selectSelf() first.
    Bytes target()
    {
        DxCtrlSelfCorrectionTarget t{};
        EXPECT_EQ(DxCtrlGetSelfCorrectionTarget(kSerial, kProduct, &t), DXC_OK);
        return bytesOf(t);
    }
    // Writes to the current selection. The vector must hold at least as many bytes as the
    // library's record, which the 28-byte helpers above provide.
    void setTarget(const Bytes& bytes)
    {
        DxCtrlSelfCorrectionTarget t{};
        std::memcpy(&t, bytes.data(), sizeof t);
        ASSERT_EQ(DxCtrlSetSelfCorrectionTarget(kSerial, kProduct, t), DXC_OK);
    }

    // The list has 16 flags. The last, index 15, belongs to the standard mode; the first ones
    // belong to the colour modes by index, or to the correction presets in order, so that flag 1
    // is preset 29.
    std::vector<signed char> enableFlags()
    {
        std::vector<signed char> flags(16, 0);
        EXPECT_EQ(DxCtrlGetEnableSelfCalibrationMode(kSerial, kProduct, flags.data(), 16), DXC_OK);
        return flags;
    }
    // The library is told 16 whatever the vector's size, so the caller must pass at least 16
    // flags.
    void setEnableFlags(const std::vector<signed char>& flags)
    {
        ASSERT_EQ(DxCtrlSetEnableSelfCalibrationMode(kSerial, kProduct, flags.data(), 16), DXC_OK);
    }

    // Reads a single row whose length is the number of modes: 3 for the colour model and 6 for the
    // default preset model. A 1 marks a mode that is skipped.
    std::vector<signed char> skipRow(int length)
    {
        std::vector<signed char> row(static_cast<std::size_t>(length), 0);
        signed char* rows[] = {row.data()};
        EXPECT_EQ(DxCtrlGetModeSkipAll(kSerial, kProduct, rows, 1, length), DXC_OK);
        return row;
    }

    // The library reports the flavour of the mode being shown, so this switches to the mode first
    // and leaves the monitor there. Check the current mode before calling it.
    std::int32_t flavourOfMode(std::int32_t mode)
    {
        EXPECT_EQ(DxCtrlSetMode(kSerial, kProduct, mode), DXC_OK);
        std::int32_t flavour = 0;
        EXPECT_EQ(DxCtrlGetFlavor(kSerial, kProduct, &flavour), DXC_OK);
        return flavour;
    }

    // How many settle waits of 500 ms the code under test made.
    long settleWaits()
    {
        // Compares doubles for exact equality, so only waits of precisely the controller's own
        // pause length are counted.
        const std::vector<double> waits = world_.sim().takeWaits();
        return std::count(waits.begin(), waits.end(), MonitorControlSelfCorrection::kSwitchPauseMs);
    }

    // Library calls that change the monitor.
    std::vector<std::string> writes()
    {
        // rfind with position 0 is a prefix test. DxCtrlSave is named separately because it
        // changes the monitor without having the Set prefix.
        std::vector<std::string> out;
        for (const std::string& f : world_.journal().functions("DxCtrl"))
            if (f.rfind("DxCtrlSet", 0) == 0 || f == "DxCtrlSave")
                out.push_back(f);
        return out;
    }

    device_test::DeviceWorld world_;
};

TEST_F(SelfCorrectionTest, FactoryGivesEachKindItsController)
{
    EXPECT_EQ(install(colourModel())->monitorType(), "SelfCorrectionG5PlusFlat");
    EXPECT_EQ(install(presetModel())->monitorType(), "SelfCorrectionG5Plus");
}

TEST_F(SelfCorrectionTest, ColourModeResultsListTheModesThenTheStandardMode)
{
    // Both values are tried to show that the standard mode's availability follows flag 15 and is
    // not a constant.
    for (const signed char standardFlag : {0, 1}) {
        SCOPED_TRACE(int(standardFlag));
        Poco::SharedPtr<MonitorControl> control = install(colourModel());
        std::vector<signed char> flags(16, 0);
        flags[15] = standardFlag;
        setEnableFlags(flags);
        // Only target 1 is filled, and all enable flags but the last are 0. The availability of 1
        // expected for item 1 therefore comes from the target's own flag byte, not from the enable
        // list.
        selectTarget(1);
        setTarget(knownTarget());

        tw::netagent::data::SelfCalibrationResult result;
        ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
        const auto& items = result.items.value;
        ASSERT_EQ(items.size(), 4u);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_FALSE(items[i].StandardMode);
            EXPECT_EQ(items[i].Index, i);
        }
        EXPECT_EQ(items[1].TargetID, 1234u);
        EXPECT_EQ(items[1].Availability, 1u);
        EXPECT_EQ(items[0].Availability, 0u);
        EXPECT_TRUE(items[3].StandardMode);
        EXPECT_EQ(items[3].Availability, unsigned(standardFlag));
        for (const auto& item : items) {
            // Nothing has run yet: every status is the monitor's "no result" and nothing is measured.
            EXPECT_EQ(item.ResultCode, 0xFFFFu);
            EXPECT_TRUE(item.MeasurementData.items.value.empty());
            EXPECT_EQ(item.Date, "");
        }
    }
}

TEST_F(SelfCorrectionTest, ResultRecordIsReadByItsLayout)
{
    struct Case {
        const char* what;
        std::uint16_t status;
        bool measured;
    };
    const std::vector<Case> cases = {{"a valid correction", 0, true}, {"status 3", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(colourModel());
        // Puts the record straight into the monitor's state, without a run, under the key of
        // target 2. That is why item 2 is the one examined below.
        monitor().setBytes("SelfCorrectionResult", resultRecord(c.status, 12.25, 13.5, 14.75), 0, "t2");
        monitor().setNumber("CalibrationExecutionTime", 777, 0, 0, "t2");

        tw::netagent::data::SelfCalibrationResult result;
        ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
        ASSERT_EQ(result.items.value.size(), 4u);
        const auto& item = result.items.value[2];
        EXPECT_EQ(item.ResultCode, c.status);
        EXPECT_EQ(item.UsageTime, 777u);
        ASSERT_EQ(item.MeasurementData.items.value.size(), c.measured ? 1u : 0u);
        if (c.measured) {
            const tw::MeasurementDataObject& m = item.MeasurementData.items.value[0];
            EXPECT_EQ(m.RGB, (std::vector<unsigned>{255, 255, 255}));
            // P, Q and R are reported as whole millionths: 12.25 becomes 12250000.
            EXPECT_EQ(m.PQR, (std::vector<int>{12250000, 13500000, 14750000}));
        }
    }
}

TEST_F(SelfCorrectionTest, ARunInTheWorldGivesTheStoredPQR)
{
    struct Case {
        const char* what;
        std::string hooks;
        unsigned status;
    };
    const std::vector<Case> cases = {
        {"the run succeeds", "", 0},
        {"the run fails with 3", device_test::fault("SelfCalibration", 3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(colourModel(), c.hooks);
        // The three colour modes and the standard mode all take part in the run.
        setEnableFlags({1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        ASSERT_EQ(DxCtrlSetSelfCalibrationState(kSerial, kProduct, 1), DXC_OK);

        tw::netagent::data::SelfCalibrationResult result;
        ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
        ASSERT_EQ(result.items.value.size(), 4u);
        for (unsigned i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& item = result.items.value[i];
            // The selection decides which stored result the library returns, so each mode is
            // selected before its values are compared with the item of the same index.
            selectTarget(static_cast<std::int32_t>(i));
            DxCtrlSelfCorrectionResult stored{};
            ASSERT_EQ(DxCtrlGetSelfCorrectionResult(kSerial, kProduct, &stored), DXC_OK);
            EXPECT_EQ(item.ResultCode, c.status);
            EXPECT_EQ(item.UsageTime, 1000u); // the run's usage hours
            if (c.status != 0) {
                EXPECT_TRUE(item.MeasurementData.items.value.empty());
                continue;
            }
            ASSERT_EQ(item.MeasurementData.items.value.size(), 1u);
            const tw::MeasurementDataObject& m = item.MeasurementData.items.value[0];
            EXPECT_EQ(m.RGB, (std::vector<unsigned>{255, 255, 255}));
            // Guards the comparisons below: without it a run that stored only zeros would pass
            // them.
            EXPECT_GT(stored.Q, 10.0);
            EXPECT_NEAR(m.PQR_x().X, stored.P, 1e-6);
            EXPECT_NEAR(m.PQR_x().Y, stored.Q, 1e-6);
            EXPECT_NEAR(m.PQR_x().Z, stored.R, 1e-6);
        }
        // The standard mode is listed but carries no measurement, even though its enable flag was
        // set and the run succeeded.
        EXPECT_TRUE(result.items.value[3].StandardMode);
        EXPECT_TRUE(result.items.value[3].MeasurementData.items.value.empty());
    }
}

TEST_F(SelfCorrectionTest, PostProcessAppliesTheColourModes)
{
    Poco::SharedPtr<MonitorControl> control = install(colourModel());
    // The flags expected to be 0 at the end start at 1, so the test notices if one of them is not
    // written.
    setEnableFlags({1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // These are the targets the command has to rewrite: 0 belongs to the calibration mode, 3 and 4
    // have no mode.
    for (std::int32_t t : {0, 3, 4}) {
        selectTarget(t);
        setTarget(knownTarget());
    }
    // The set-up itself selected and wrote targets, so the selection goes back to 0 and the
    // journal starts afresh before the command runs.
    selectTarget(0);
    world_.journal().start();

    // Three different kinds of entry: a calibration mode, an unavailable standard mode with a
    // brightness and an available standard mode. The trailing 0 and 1 are the standard mode
    // calibration and the key lock, both checked below.
    const tw::MonitorConfiguration c = modeConfiguration(
        {modeEntry("Calibration", 0, 1), withBrightness(modeEntry("Standard", 1, 0), 50), modeEntry("Standard", 2, 1)},
        0, 1);
    Response r = command(c);
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&r));

    // Mode switches of both passes (3 + 2) and the one flavour change, each followed by its settle wait.
    EXPECT_EQ(settleWaits(), 6);

    // Filled with 7 so that an element the library leaves alone shows up. Targets 0 to 2 are
    // paired with the mode of the same number; 0xFFFFFFFF marks a target without a mode.
    std::vector<std::uint32_t> pairing(5, 7);
    ASSERT_EQ(DxCtrlGetSelfTargetPairing(kSerial, kProduct, pairing.data(), 5), DXC_OK);
    EXPECT_EQ(pairing, (std::vector<std::uint32_t>{0, 1, 2, 0xFFFFFFFFu, 0xFFFFFFFFu}));

    const std::vector<signed char> flags = enableFlags();
    EXPECT_EQ(flags[0], 0); // calibration mode
    EXPECT_EQ(flags[1], 0); // not available
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[3], 0); // targets without a mode
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(flags[15], 0); // StandardModeCalibration 0
    // Skipping follows availability alone: mode 1 is skipped, while mode 0 is not, although its
    // enable flag was cleared.
    EXPECT_EQ(skipRow(3), (std::vector<signed char>{0, 1, 0}));

    for (std::int32_t t : {0, 3, 4}) {
        SCOPED_TRACE(t);
        selectTarget(t);
        EXPECT_EQ(target(), appliedTarget(knownTarget()));
    }

    // Only the standard mode with a parameter setting is written and saved.
    EXPECT_EQ(world_.journal().count("DxCtrlSetBrightnessForStep"), 1);
    EXPECT_EQ(world_.journal().count("DxCtrlSave"), 1);
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationSchedule"), 1);

    unsigned executionTime = 0;
    selectTarget(kStandardTarget);
    ASSERT_EQ(DxCtrlGetCalibrationExecutionTime(kSerial, kProduct, &executionTime), DXC_OK);
    EXPECT_EQ(executionTime, 1000u);
    DxCtrlKeyLockState lock = 0;
    ASSERT_EQ(DxCtrlGetKeyLockState(kSerial, kProduct, &lock), DXC_OK);
    EXPECT_EQ(lock, 1);

    // The monitor is back in the mode it showed.
    std::int32_t mode = -1;
    ASSERT_EQ(DxCtrlGetMode(kSerial, kProduct, &mode), DXC_OK);
    EXPECT_EQ(mode, 0);
    // These come last because each call switches the mode. The calibration mode ends with flavour
    // 2 and the standard modes with 1.
    EXPECT_EQ(flavourOfMode(0), 2);
    EXPECT_EQ(flavourOfMode(1), 1);
    EXPECT_EQ(flavourOfMode(2), 1);
}

TEST_F(SelfCorrectionTest, StandardModeCalibrationSetsTheLastEnableFlag)
{
    struct Case {
        unsigned value;
        signed char flag;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {7, 1}}) {
        SCOPED_TRACE(c.value);
        for (const ModelSpec& model : {colourModel(), presetModel()}) {
            Poco::SharedPtr<MonitorControl> control = install(model);
            // The last flag starts at the opposite of what is expected, so it passes only if the
            // command writes it. For value 7 it starts at 0 and must become 1, which shows that
            // the number is reduced to on or off.
            setEnableFlags({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<signed char>(1 - c.flag)});
            Response r = command(modeConfiguration({}, c.value));
            ASSERT_CODE(kDeviceOk, control->executePostProcess(&r));
            EXPECT_EQ(enableFlags()[15], c.flag);
        }
    }
}

// The skip table has to be read before the first write, so that a failed read leaves the monitor
// as it was.
TEST_F(SelfCorrectionTest, AnEmptySkipTableFailsBeforeAnyWrite)
{
    for (const ModelSpec& model : {colourModel(), presetModel()}) {
        SCOPED_TRACE(model.element().get("modes"));
        Poco::SharedPtr<MonitorControl> control =
            install(model, device_test::fault("DxCtrlGetModeSkipAll", DXC_E_FAILURE));
        device_test::LogCapture log;
        Response r = command(modeConfiguration({modeEntry("Standard", 0, 1)}, 1, 1));
        EXPECT_CODE(kDeviceFailure, control->executePostProcess(&r));
        EXPECT_TRUE(writes().empty());
        const std::vector<std::string> lines = log.lines();
        const std::string expected = "<Monitor> RK116(10000001) Failed to execute post process -2147483648.";
        const auto at = std::find(lines.begin(), lines.end(), expected);
        // Has to stop the test when the line is missing, because the position found is used as an
        // index into the priorities next.
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(log.priorities()[static_cast<std::size_t>(at - lines.begin())], Poco::Message::PRIO_ERROR);
    }
}

TEST_F(SelfCorrectionTest, IndicesOutsideTheListsRefuseTheCommandBeforeAnyWrite)
{
    struct Case {
        const char* what;
        ModelSpec model;
        unsigned index;
    };
    // Each case breaks one limit. The enable list has 16 places, so index 16 is just past it;
    // index 3 fits there but not in the row of three modes; with 17 targets the entry's index 1 is
    // fine and the target count alone is too large.
    const std::vector<Case> cases = {
        {"an index past the enable list", colourModel(), 16},
        {"an index past the skip row", colourModel(), 3},
        {"more targets than enable flags", colourModel("17"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(c.model);
        device_test::LogCapture log;
        // The valid entry comes first on purpose: a controller that checked and wrote entry by
        // entry would have written it before reaching the bad one.
        Response r = command(modeConfiguration({modeEntry("Standard", 0, 1), modeEntry("Standard", c.index, 1)}, 1));
        EXPECT_CODE(kDeviceOutOfRange, control->executePostProcess(&r));
        EXPECT_TRUE(writes().empty());
        const std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "<Monitor> RK116(10000001) Failed to execute post process -2147483647."),
                  lines.end());
    }
}

TEST_F(SelfCorrectionTest, CalibrationModeResultsReportTheAvailableStandardModes)
{
    struct Case {
        const char* what;
        ModelSpec model;
        std::vector<tw::ColorModeSettingsObject> entries;
        std::vector<unsigned> reported;
    };
    // The two kinds differ when an index appears twice: for an available entry 1 followed by an
    // unavailable one, colour modes report nothing and preset modes report 1. In the default
    // preset list the correction presets start at position 3, so only positions 0 to 2 can be
    // reported.
    const std::vector<Case> cases = {
        {"colour modes: calibration and unavailable modes give nothing",
         colourModel(),
         {modeEntry("Calibration", 0, 1), modeEntry("Standard", 1, 1), modeEntry("Standard", 2, 0)},
         {1}},
        {"colour modes: the last entry of an index counts",
         colourModel(),
         {modeEntry("Standard", 1, 1), modeEntry("Standard", 1, 0)},
         {}},
        {"preset modes: the first entry of an index counts",
         presetModel(),
         {modeEntry("Standard", 1, 1), modeEntry("Standard", 1, 0)},
         {1}},
        {"preset modes: only the positions before the correction presets, whatever the type",
         presetModel(),
         {modeEntry("Standard", 0, 1), modeEntry("Calibration", 1, 1), modeEntry("Standard", 2, 1),
          modeEntry("Standard", 3, 1), modeEntry("Standard", 4, 1), modeEntry("Standard", 5, 1)},
         {0, 1, 2}},
        {"preset modes: none with only the correction presets",
         presetModel("28 29 30"),
         {modeEntry("Standard", 0, 1), modeEntry("Standard", 1, 1), modeEntry("Standard", 2, 1)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(c.model);
        tw::MonitorConfiguration config = modeConfiguration(c.entries);
        tw::CorrelationInfo correlation;
        tw::CalibrationModeResult result;
        // An arbitrary value that must survive, since a successful call leaves the agent error
        // alone.
        unsigned agentError = 12345;
        ASSERT_CODE(kDeviceOk, control->getCalibrationModeResult(config, correlation, result, &agentError));
        EXPECT_EQ(agentError, 12345u);
        std::vector<unsigned> reported;
        for (const tw::CalibrationModeResultObject& object : result.items.value) {
            reported.push_back(object.Index.value);
            // Holds for the preset case with a calibration entry at position 1 as well: it is
            // reported as a standard mode.
            EXPECT_EQ(object.Type.value, "Standard");
            std::string name;
            ASSERT_CODE(kDeviceOk, control->getModeNameAtIndex(name, object.Index.value));
            EXPECT_EQ(object.Name.value, name);

            // The profile data is the profile library's, when it has any for the mode.
            const std::string settings = config.ColorModeSettings.value.toXMLString(true, true);
            // With a null buffer the library only gives the length. A length of 1 or less counts
            // as no data, and the object must then have no profile data either.
            unsigned long length = 0;
            const int code = tw::profile::CreateProfileDataForStandardMode(kSerial, kProduct, settings.c_str(),
                                                                           object.Index.value, nullptr, &length, false);
            EXPECT_EQ(object.ProfileData.present, code == 0 && length > 1);
        }
        EXPECT_EQ(reported, c.reported);
    }
}

TEST_F(SelfCorrectionTest, PresetModeResultsCoverTheCorrectionPresets)
{
    Poco::SharedPtr<MonitorControl> control = install(presetModel());
    // The identifier is written to self index 0 of preset 29, the second correction preset, and so
    // has to appear in item 1.
    selectSelf(29, 0);
    setTarget(knownTarget());
    world_.journal().start();
    tw::netagent::data::SelfCalibrationResult result;
    ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
    ASSERT_EQ(result.items.value.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(result.items.value[i].StandardMode);
        EXPECT_EQ(result.items.value[i].Index, 3 + i); // list positions of 28, 29 and 30
    }
    EXPECT_EQ(result.items.value[1].TargetID, 1234u);
    // Each string holds the arguments after serial and product. Of the five self indices only 0 is
    // read for each preset, in list order.
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetSelfIndex", 2), (std::vector<std::string>{"28 0", "29 0", "30 0"}));
}

TEST_F(SelfCorrectionTest, PresetModeCalibrationEntryRewritesItsPresetsTargets)
{
    Poco::SharedPtr<MonitorControl> control = install(presetModel());
    setEnableFlags({1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Preset 28 gets the same targets as a control: the command names only preset 29, so these
    // must come back unchanged.
    for (int preset : {28, 29})
        for (int self = 0; self < 5; ++self) {
            selectSelf(preset, self);
            setTarget(knownTarget());
        }
    world_.journal().start();

    Response r = command(modeConfiguration({modeEntry("Calibration", 4, 1)})); // position 4 is preset 29
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&r));
    EXPECT_EQ(enableFlags(), (std::vector<signed char>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int self = 0; self < 5; ++self) {
        SCOPED_TRACE(self);
        selectSelf(29, self);
        EXPECT_EQ(target(), appliedTarget(knownTarget()));
        selectSelf(28, self);
        EXPECT_EQ(target(), knownTarget());
    }
    // The entry is saved once, yet with no parameter setting to apply it causes no preset switch,
    // and the flavour and pairing calls seen with colour modes do not occur.
    EXPECT_EQ(world_.journal().count("DxCtrlSave"), 1);
    EXPECT_EQ(world_.journal().count("DxCtrlSetPresetMode"), 0);
    EXPECT_EQ(world_.journal().count("DxCtrlSetFlavor"), 0);
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfTargetPairing"), 0);
}

TEST_F(SelfCorrectionTest, PresetModeStandardEntryAppliesItsSettingAfterTheSwitch)
{
    Poco::SharedPtr<MonitorControl> control = install(presetModel());
    Response r = command(modeConfiguration({withBrightness(modeEntry("Standard", 1, 0), 40)}));
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&r));
    // The first switch goes to preset 4, which is position 1. The monitor returns to preset 7
    // afterwards, but only one settle wait is expected for the whole command.
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetPresetMode", 2).front(), "4");
    EXPECT_EQ(settleWaits(), 1);
    EXPECT_EQ(world_.journal().count("DxCtrlSetBrightnessForStep"), 1);
    EXPECT_EQ(world_.journal().count("DxCtrlSave"), 1);
    EXPECT_EQ(skipRow(6), (std::vector<signed char>{0, 1, 0, 0, 0, 0}));
    DxCtrlPresetMode shown{-1};
    ASSERT_EQ(DxCtrlGetPresetMode(kSerial, kProduct, &shown), DXC_OK);
    EXPECT_EQ(shown.number, 7); // back where it was
}

TEST_F(SelfCorrectionTest, PresetModeEntryWithoutAPresetChangesNothing)
{
    Poco::SharedPtr<MonitorControl> control = install(presetModel());
    const std::vector<signed char> before = skipRow(6);
    // Position 9 lies outside the six presets. Unlike the colour modes, where such an index
    // refuses the command, the entry is ignored and the call succeeds. The brightness and the
    // availability of 0 are there so that handling it would leave a trace.
    Response r = command(modeConfiguration({withBrightness(modeEntry("Calibration", 9, 0), 40)}));
    ASSERT_CODE(kDeviceOk, control->executePostProcess(&r));
    EXPECT_EQ(skipRow(6), before);
    for (const char* f : {"DxCtrlSetPresetModeName", "DxCtrlSetSelfIndex", "DxCtrlSetSelfCorrectionTarget",
                          "DxCtrlSetPresetMode", "DxCtrlSave"})
        EXPECT_EQ(world_.journal().count(f), 0) << f;
    EXPECT_EQ(settleWaits(), 0);
}

TEST_F(SelfCorrectionTest, PresetModeRunGivesTheStoredPQR)
{
    Poco::SharedPtr<MonitorControl> control = install(presetModel());
    // All three correction presets take part.
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetColorMode(kSerial, kProduct, 7), DXC_OK);
    // The presets taking part have to be chosen before the run is started.
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kSerial, kProduct, 1), DXC_OK);

    tw::netagent::data::SelfCalibrationResult result;
    ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
    ASSERT_EQ(result.items.value.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Result item i belongs to preset 28 + i; its self index 0 is selected so that the library
        // returns the same record.
        selectSelf(28 + i, 0);
        DxCtrlSelfCorrectionResult stored{};
        ASSERT_EQ(DxCtrlGetSelfCorrectionResult(kSerial, kProduct, &stored), DXC_OK);
        const auto& item = result.items.value[static_cast<std::size_t>(i)];
        EXPECT_EQ(item.ResultCode, 0u);
        ASSERT_EQ(item.MeasurementData.items.value.size(), 1u);
        EXPECT_GT(stored.Q, 10.0);
        EXPECT_NEAR(item.MeasurementData.items.value[0].PQR_x().Y, stored.Q, 1e-6);
    }
}

TEST_F(SelfCorrectionTest, ALibraryFailureKeepsWhatWasDoneAndRestoresTheMode)
{
    // Differs from the controller's own failure and out-of-range codes, so finding it in the
    // return value proves that it was not translated.
    const std::int32_t code = DXC_E_TOO_SMALL; // a library code passed on as it came
    {
        SCOPED_TRACE("result read-back");
        Poco::SharedPtr<MonitorControl> control =
            install(colourModel(), device_test::fault("DxCtrlGetSelfCorrectionResult", code, 2));
        device_test::LogCapture log;
        tw::netagent::data::SelfCalibrationResult result;
        EXPECT_CODE(code, control->getSelfCalibrationResultData(result));
        // The second read fails, and the item gathered before it stays in the result.
        EXPECT_EQ(result.items.value.size(), 1u);
        const std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "<Monitor> RK116(10000001) Cannot get SelfCorrection result -2147483645."),
                  lines.end());
    }
    {
        SCOPED_TRACE("post-process");
        Poco::SharedPtr<MonitorControl> control =
            install(colourModel(), device_test::fault("DxCtrlSetSelfCorrectionTarget", code, 2));
        // The fault hits the second target write, which belongs to mode 2. Both mode names are
        // written by then; the pairing and the skip table come later and are never reached.
        Response r = command(modeConfiguration({modeEntry("Standard", 0, 1), modeEntry("Standard", 2, 1)}));
        EXPECT_CODE(code, control->executePostProcess(&r));
        // What was written before the failure stays, nothing after it is written, and the mode is back.
        EXPECT_EQ(world_.journal().argsOf("DxCtrlSetModeName", 2), (std::vector<std::string>{"0", "2"}));
        EXPECT_EQ(world_.journal().count("DxCtrlSetSelfTargetPairing"), 0);
        EXPECT_EQ(world_.journal().count("DxCtrlSetModeSkipAll"), 0);
        std::int32_t mode = -1;
        ASSERT_EQ(DxCtrlGetMode(kSerial, kProduct, &mode), DXC_OK);
        EXPECT_EQ(mode, 0);
    }
}
