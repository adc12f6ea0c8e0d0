/*
 * Runs MonitorControl against simulated monitors: a test describes a monitor as a ModelSpec,
 * installs it in the fixture's DeviceWorld and asks the factory for its controller. The
 * controller's result codes and outputs are then checked together with the journal of library
 * calls made beneath it, and in places with what the library or the simctl tool reads back. Tests
 * that need several monitors, extra hooks or the standard world install it themselves instead of
 * going through controllerOf. The tests of the identity order and of CheckResult need no world at
 * all.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/MonitorControl.h"
#include "device/ResultCheck.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceNotSupported;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::kDeviceTimeout;
using tw::netagent::device::monitor_t;
using tw::netagent::device::MonitorControl;
using twqz_test::ModelSpec;
using twqz_test::WorldBuilder;

namespace {

// The serial under which controllerOf looks its monitor up; simctl addresses the same monitor by
// it.
constexpr const char* kSerial = "10000001";

// A preset-mode monitor listing presets 7, 10, 28, 29 and 30 (indices 0 to 4).
ModelSpec presetModel(const std::string& product, const std::string& features)
{
    // Five self indices is only the default: the factory cases override it with set(), where one
    // index gives SelfCalibrationG5 and three give SelfCalibrationG5Plus.
    return ModelSpec(product, R"(modes="preset" presets="7 10 28 29 30" selfTargets="10" selfIndexCount="5")")
        .features(features);
}

// Four modes addressed directly by number, with no preset list between index and mode, so the
// controllers reach them through DxCtrlSetMode and DxCtrlGetModeName rather than the preset calls.
ModelSpec colourModel(const std::string& product, const std::string& features)
{
    return ModelSpec(product, R"(modes="colour" modeCount="4" selfTargets="10" selfIndexCount="5")").features(features);
}

// Runs the simulator's command-line tool as a process of its own and returns what it printed,
// error output included. The exit status is dropped, and a failed start gives an empty text, so a
// caller has to check the text itself. Arguments are wrapped in single quotes for the shell and
// must not contain one.
std::string simctl(const std::vector<std::string>& args)
{
    std::string command = TWQZ_SIMCTL_PATH;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces, which the appending joins
        // again.
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

} // namespace

class MonitorControlTest : public ::testing::Test {
protected:
    // Replaces the fixture's world with one holding just this monitor, then asks the factory for
    // it. Values and features must be set on the model before this call. The pointer is null when
    // the factory has no controller for the model, so tests that expect one assert that first.
    Poco::SharedPtr<MonitorControl> controllerOf(const ModelSpec& model)
    {
        world_.install(device_test::oneMonitor(model));
        return MonitorControl::GetMonitorControl(kSerial, model.product());
    }

    device_test::DeviceWorld world_;
};

// The cases show the order of the choice. The V5 feature wins whatever the mode kind; plain
// self-calibration and self-correction then split by numbered or preset modes; the product counts
// only when neither capability is there, where RK119 still gets a controller and RK101 gets none.
TEST_F(MonitorControlTest, FactoryChoosesTheControllerByCapabilities)
{
    struct Case {
        const char* what;
        ModelSpec model;
        const char* kind; // nullptr: no controller
    };
    const std::vector<Case> cases = {
        {"V5 self-calibration", presetModel("RK122", "SelfCalibration SelfCalibrationV5"), "SelfCalibrationSelfV5"},
        {"V5 with numbered modes", colourModel("RK122", "SelfCalibration SelfCalibrationV5"), "SelfCalibrationSelfV5"},
        {"self-calibration, numbered modes", colourModel("RK120", "SelfCalibration"), "SelfCalibrationG5PlusFlat"},
        {"self-calibration, one self index", presetModel("RK120", "SelfCalibration").set("selfIndexCount", "1"),
         "SelfCalibrationG5"},
        {"self-calibration, three self indices", presetModel("RK120", "SelfCalibration").set("selfIndexCount", "3"),
         "SelfCalibrationG5Plus"},
        {"self-correction, numbered modes", colourModel("RK116", "SelfCorrection"), "SelfCorrectionG5PlusFlat"},
        {"self-correction, preset modes", presetModel("RK116", "SelfCorrection"), "SelfCorrectionG5Plus"},
        {"neither, RK119", presetModel("RK119", ""), "UnsupportSelf"},
        {"neither, another product", presetModel("RK101", ""), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = controllerOf(c.model);
        if (!c.kind) {
            // A null pointer is the whole expected answer here, and the checks below would
            // dereference it.
            EXPECT_TRUE(control.isNull());
            continue;
        }
        ASSERT_FALSE(control.isNull());
        // The kind's text also supplies the expected flags: SelfCalibrationG5PlusFlat means
        // self-calibration and flat but not self-correction, and UnsupportSelf means none of the
        // three. A new kind has to follow this naming or the three checks need their own columns.
        const std::string kind = c.kind;
        EXPECT_EQ(control->monitorType(), kind);
        EXPECT_EQ(control->serial(), kSerial);
        EXPECT_EQ(control->isSelfCalibration(), kind.find("SelfCalibration") != std::string::npos);
        EXPECT_EQ(control->isSelfCorrection(), kind.find("SelfCorrection") != std::string::npos);
        EXPECT_EQ(control->isModeFlat(), kind.find("Flat") != std::string::npos);

        // The V5, G5-generation and self-correction controllers' own operations have their tests
        // (SelfCalibrationSelfV5Test, SelfCalibrationG5Test, SelfCorrectionTest).
        if (kind == "SelfCalibrationSelfV5" || kind.rfind("SelfCalibrationG5", 0) == 0 || control->isSelfCorrection())
            continue;
        // Until their own operations land every controller answers as the base does.
        tw::netagent::data::SelfCalibrationResult results;
        // Of the kinds listed above only UnsupportSelf gets this far, so the result read is
        // expected to fail while the operations after it are expected to be unsupported.
        EXPECT_CODE(kind == "UnsupportSelf" ? kDeviceFailure : kDeviceNotSupported,
                    control->getSelfCalibrationResultData(results));
        // This value and the 777 below are markers: the checks at the end of the loop find them
        // unchanged, which shows that a refused operation leaves its error outputs alone.
        unsigned agentError = 12345;
        EXPECT_CODE(kDeviceNotSupported, control->executePreProcess(nullptr, &agentError));
        EXPECT_CODE(kDeviceNotSupported, control->executePostProcess(nullptr));
        EXPECT_CODE(kDeviceNotSupported, control->executeCancelProcess(nullptr, &agentError));
        tw::netagent::ResultCode result = tw::netagent::ResultSucceeded;
        unsigned selfError = 777;
        EXPECT_CODE(kDeviceNotSupported,
                    control->getStandardModeSelfCalibrationStatus(&result, &selfError, &agentError));
        EXPECT_CODE(kDeviceNotSupported, control->getSelfCalibrationStatus(&result, &selfError, &agentError));
        tw::MonitorConfiguration configuration;
        tw::CorrelationInfo correlation;
        tw::CalibrationModeResult calibration;
        EXPECT_CODE(kDeviceNotSupported,
                    control->getCalibrationModeResult(configuration, correlation, calibration, &agentError));
        EXPECT_FALSE(control->existsTargetWithIndex(60000, true));
        EXPECT_EQ(agentError, 12345u);
        EXPECT_EQ(selfError, 777u);
    }
}

// Uses the builder's standard world as it comes, so a change to that world's first monitor shows
// here. A monitor without a controller is answered with a null pointer, not with an exception.
TEST_F(MonitorControlTest, DefaultPresetMonitorGetsTheV5Controller)
{
    world_.install(WorldBuilder::standard());
    Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl("10000001", "RK122");
    ASSERT_FALSE(control.isNull());
    EXPECT_EQ(control->monitorType(), "SelfCalibrationSelfV5");
    EXPECT_TRUE(MonitorControl::GetMonitorControl("20000001", "RK111").isNull());
}

// A failed identity read drops that one monitor and the listing goes on. The time-out does not
// count as a failure, just as CheckResult lets it pass, so its entry stays in the list with an
// empty serial and keeps the positions of the others.
TEST_F(MonitorControlTest, MonitorListSkipsOnlyFailedIdentities)
{
    struct Case {
        const char* what;
        std::int32_t code;
        std::vector<std::string> serials;
    };
    // The library answered the time-out without filling the buffers, so that monitor has an empty identity.
    const std::vector<Case> cases = {
        {"failure", DXC_E_FAILURE, {"10000001", "30000001"}},
        {"time-out", kDeviceTimeout, {"10000001", "", "30000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBuilder b;
        b.model(presetModel("RK122", "")).model(presetModel("RK119", "")).model(colourModel("RK101", ""));
        b.display(1, 0, 1920, 1200, true).display(2, 1920, 1920, 1200).display(3, 3840, 1920, 1200);
        b.monitor("10000001", "RK122", 1).monitor("20000001", "RK119", 2).monitor("30000001", "RK101", 3);
        // The second identity read answers with the case's code, which hits the monitor in the
        // middle. Its neighbours on both sides must survive, so a listing that stopped at the
        // first error would lose 30000001.
        b.fault("DxCtrlGetSerialProduct", 2, c.code);
        world_.prepare(b);

        const std::vector<monitor_t> monitors = MonitorControl::GetMonitors(true);
        std::vector<std::string> serials;
        for (const monitor_t& m : monitors)
            serials.push_back(m.serial);
        EXPECT_EQ(serials, c.serials);
        EXPECT_EQ(monitors.front().product, "RK122");
        EXPECT_EQ(monitors.back().product, "RK101");
        EXPECT_EQ(world_.journal().count("DxCtrlFind"), 1);

        // Without find the library's present list is read and no search is made.
        EXPECT_EQ(MonitorControl::GetMonitors(false).size(), 3u);
        // The listing just above returns three monitors in the failure case too, because the fault
        // struck a single identity read and that was used up by the first listing.
        EXPECT_EQ(world_.journal().count("DxCtrlFind"), 1);
        MonitorControl::ReleaseMonitors();
    }
}

// Serial and product are compared as one text, without a border between them. AB with CDE and ABC
// with DE both join to ABCDE, so neither is less and an ordered container would take them for the
// same monitor. Both directions are checked because only two false answers show such equality.
TEST(MonitorIdentity, OrdersByTheJoinedTexts)
{
    struct Case {
        monitor_t a, b;
        bool aLess, bLess;
    };
    const std::vector<Case> cases = {
        {{"100", "RK119"}, {"101", "RK101"}, true, false},
        {{"AB", "CDE"}, {"ABC", "DE"}, false, false},
        {{"10000001", "RK122"}, {"10000001", "RK111"}, false, true},
        {{"1", "\x80"}, {"1", "A"}, false, true}, // byte-wise: 0x80 sorts after 'A'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.serial + "+" + c.a.product + " vs " + c.b.serial + "+" + c.b.product);
        EXPECT_EQ(c.a < c.b, c.aLess);
        EXPECT_EQ(c.b < c.a, c.bLess);
    }
    monitor_t copy;
    copy = {"AB", "CDE"};
    EXPECT_EQ(copy.serial, "AB");
    EXPECT_EQ(copy.product, "CDE");
}

// Covers both ways of switching, since preset monitors are written through DxCtrlSetPresetMode and
// numbered ones through DxCtrlSetMode. The index is read from the monitor first, so the test does
// not depend on which mode the model starts in.
TEST_F(MonitorControlTest, SwitchingToTheCurrentIndexWritesNothing)
{
    for (const ModelSpec& model : {presetModel("RK122", "SelfCorrection"), colourModel("RK119", "")}) {
        SCOPED_TRACE(model.product());
        Poco::SharedPtr<MonitorControl> control = controllerOf(model);
        ASSERT_FALSE(control.isNull());
        // 99 lies outside both models' ranges, so an index left unfilled could not pass for a real
        // mode.
        unsigned index = 99;
        ASSERT_CODE(kDeviceOk, control->getColorModeIndex(&index));
        // The journal starts after the index read, so the counts below speak of the switch alone.
        world_.journal().start();
        EXPECT_CODE(kDeviceOk, control->setColorModeIndex(index));
        EXPECT_EQ(world_.journal().count("DxCtrlSetPresetMode"), 0);
        EXPECT_EQ(world_.journal().count("DxCtrlSetMode"), 0);
    }
}

// On a self-correction monitor an index is turned into a preset and then held against the
// monitor's calibration preset. With 28 set, index 3 means preset 29 and is refused, index 2 means
// 28 itself and is accepted, and index 0 means the plain preset 7 and is accepted. With -1 even
// the plain preset fails.
TEST_F(MonitorControlTest, SelfCorrectionMonitorGuardsTheCalibrationPresets)
{
    struct Case {
        const char* what;
        std::string calibrationPreset; // the monitor's calibration preset mode
        unsigned index;                // into 7 10 28 29 30; 10 is shown first
        std::int32_t expected;
        int presetShown; // after the switch
    };
    const std::vector<Case> cases = {
        {"another calibration preset", "28", 3, kDeviceNotSupported, 10},
        {"the calibration preset", "28", 2, kDeviceOk, 28},
        {"a plain preset", "28", 0, kDeviceOk, 7},
        {"no calibration preset", "-1", 0, kDeviceFailure, 10},
        {"no calibration preset, calibration preset asked", "-1", 2, kDeviceFailure, 10},
        {"past the list", "28", 5, kDeviceOutOfRange, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSpec model = presetModel("RK116", "SelfCorrection");
        // The minimum goes down to -1 so that the value can also hold the case of no calibration
        // preset.
        model.value("CurrentCalibrationPM", {{"min", "-1"}, {"default", c.calibrationPreset}})
            .value("PresetMode", {{"default", "10"}});
        Poco::SharedPtr<MonitorControl> control = controllerOf(model);
        ASSERT_FALSE(control.isNull());
        EXPECT_CODE(c.expected, control->setColorModeIndex(c.index));
        // A refused switch must stop before the library is called, not be undone afterwards; an
        // accepted one writes exactly once.
        EXPECT_EQ(world_.journal().count("DxCtrlSetPresetMode"), c.expected == kDeviceOk ? 1 : 0);

        // A fresh read, and another process, see the mode the monitor now shows.
        DxCtrlPresetMode shown{-1};
        // Reads through the library rather than the controller, so a mode merely remembered by the
        // controller would not pass.
        ASSERT_CODE(DXC_OK, DxCtrlGetPresetMode(kSerial, "RK116", &shown));
        EXPECT_EQ(shown.number, c.presetShown);
        EXPECT_NE(simctl({"get", kSerial, "PresetMode"}).find(std::to_string(c.presetShown)), std::string::npos);
        if (c.expected == kDeviceOk) {
            unsigned index = 99;
            EXPECT_CODE(kDeviceOk, control->getColorModeIndex(&index));
            EXPECT_EQ(index, c.index);
        }
    }
}

// The list has five presets, so 5 is the first index past its end. All three calls must refuse it
// themselves, and the name given for output has to keep its earlier text.
TEST_F(MonitorControlTest, AnIndexPastThePresetListNeverReachesTheLibrary)
{
    Poco::SharedPtr<MonitorControl> control = controllerOf(presetModel("RK119", ""));
    ASSERT_FALSE(control.isNull());
    std::string name = "kept";
    EXPECT_CODE(kDeviceOutOfRange, control->setColorModeIndex(5));
    EXPECT_CODE(kDeviceOutOfRange, control->getModeNameAtIndex(name, 5));
    EXPECT_CODE(kDeviceOutOfRange, control->setColorModeName("Mine", 5));
    EXPECT_EQ(name, "kept");
    for (const char* f : {"DxCtrlSetPresetMode", "DxCtrlGetPresetModeName", "DxCtrlSetPresetModeName"})
        EXPECT_EQ(world_.journal().count(f), 0) << f;
    // These two lookups carry no result code and answer a miss by value: -1 for an index without a
    // preset, and the list's length for a preset not in the list. That length is 5 here, an index
    // the setters above refuse. A hit maps both ways, index 3 to preset 29 and back.
    EXPECT_EQ(control->getPresetModeOfIndex(5).number, -1);
    EXPECT_EQ(control->getPresetModeOfIndex(3).number, 29);
    EXPECT_EQ(control->getIndexOfPresetMode(DxCtrlPresetMode{29}), 3u);
    EXPECT_EQ(control->getIndexOfPresetMode(DxCtrlPresetMode{32}), 5u);
    EXPECT_EQ(control->getColorModeCount(), 5);
}

// Writing the exact name Adobe RGB puts the byte 1 where the blank was, and reading turns it back,
// so callers see only the blank. The longer name Adobe RGB Wide is stored as given, which shows
// that the whole name is compared and not its beginning.
TEST_F(MonitorControlTest, AdobeRGBIsStoredWithItsMarkByte)
{
    struct Case {
        ModelSpec model;
        bool numbered;
    };
    const std::vector<Case> cases = {{presetModel("RK119", ""), false}, {colourModel("RK119", ""), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbered ? "numbered modes" : "preset modes");
        Poco::SharedPtr<MonitorControl> control = controllerOf(c.model);
        ASSERT_FALSE(control.isNull());
        // Fetches the name straight from the library, since the controller's own read would turn
        // the mark byte back and hide it. The buffer is zeroed, so a failed read gives an empty
        // text instead of stray bytes.
        auto stored = [&](unsigned index) {
            char buffer[64] = {};
            if (c.numbered)
                DxCtrlGetModeName(kSerial, "RK119", static_cast<int>(index), buffer, sizeof buffer);
            else
                DxCtrlGetPresetModeName(kSerial, "RK119", control->getPresetModeOfIndex(index), buffer, sizeof buffer);
            return std::string(buffer);
        };
        // The order matters: each name overwrites the last in mode 1, and the check after the loop
        // expects the final one, sRGB. In the literal the escape ends at R, which is no
        // hexadecimal digit, so the byte is 1.
        const std::vector<std::pair<std::string, std::string>> names = {
            {"Adobe RGB", std::string("Adobe\x01RGB")},
            {"Adobe RGB Wide", "Adobe RGB Wide"},
            {"sRGB", "sRGB"},
        };
        for (const auto& [name, bytes] : names) {
            ASSERT_CODE(kDeviceOk, control->setColorModeName(name, 1));
            EXPECT_EQ(stored(1), bytes);
            std::string read;
            EXPECT_CODE(kDeviceOk, control->getModeNameAtIndex(read, 1));
            EXPECT_EQ(read, name);
        }
        // The current mode's name goes through the index read.
        ASSERT_CODE(kDeviceOk, control->setColorModeIndex(1));
        std::string current;
        EXPECT_CODE(kDeviceOk, control->getColorModeName(current));
        EXPECT_EQ(current, "sRGB");
    }
}

// The three numbers go to System, Controller and DP in that order. Five digits is a minimum width:
// 123 is padded to 00123 and 0 to 00000, while 123456 is kept whole and not cut.
TEST_F(MonitorControlTest, FirmwareNumbersAreFiveDigitTexts)
{
    ModelSpec model = presetModel("RK119", "FirmwareVersion");
    model.value("FirmwareVersion", {{"default", "123 0 123456"}});
    Poco::SharedPtr<MonitorControl> control = controllerOf(model);
    tw::netagent::data::Monitor monitor;
    EXPECT_CODE(kDeviceOk, control->getFirmwareVersion(monitor));
    EXPECT_EQ(monitor.System.value, "00123");
    EXPECT_EQ(monitor.Controller.value, "00000");
    EXPECT_EQ(monitor.DP.value, "123456");
    EXPECT_TRUE(monitor.System.present && monitor.Controller.present && monitor.DP.present);

    // Without the feature the read fails and the record keeps what it had.
    control = controllerOf(presetModel("RK119", ""));
    tw::netagent::data::Monitor untouched;
    EXPECT_CODE(DXC_E_FAILURE, control->getFirmwareVersion(untouched));
    EXPECT_FALSE(untouched.System.present);
}

// Two ports are taken in the monitor's order, 3 and then 5. A count of zero is a failure even
// though the port value itself holds an entry.
TEST_F(MonitorControlTest, InputPortsComeInOrderOrNotAtAll)
{
    struct Case {
        const char* what;
        std::string count, ports;
        std::int32_t expected;
        std::vector<unsigned> list;
    };
    const std::vector<Case> cases = {
        {"two ports", "2", "3 5", kDeviceOk, {3, 5}},
        {"no ports", "0", "1", kDeviceFailure, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSpec model = presetModel("RK119", "");
        model.value("InputPortCount", {{"default", c.count}}).value("InputPorts", {{"default", c.ports}});
        Poco::SharedPtr<MonitorControl> control = controllerOf(model);
        tw::netagent::data::Monitor monitor;
        // Filled beforehand to show that a failed read clears the field: the three nines and the
        // present mark must both be gone. This differs from the firmware read, which leaves its
        // record as it was.
        monitor.InputPort = {{9, 9, 9}, true};
        EXPECT_CODE(c.expected, control->getInputPort(monitor));
        EXPECT_EQ(monitor.InputPort.value, c.list);
        EXPECT_EQ(monitor.InputPort.present, !c.list.empty());
    }
}

// The monitor counts these settings from 1 and the record from 0, so flatfield 2 becomes 1 and
// range extension 3 becomes 2. A range extension of 4 has no counterpart and is reported as absent
// without an error. The fields are read in the order flatfield, range extension, super white, and
// a failed read ends the sequence.
TEST_F(MonitorControlTest, DetailInformationMapsAndStopsAtTheFirstFailedRead)
{
    struct Field {
        bool present;
        unsigned value;
    };
    struct Case {
        const char* what;
        ModelSpec model;
        std::string hooks;
        std::int32_t expected;
        Field flatfield, range, superWhite;
    };
    const std::string all = "SelfCalibration FlatfieldPriority RangeExtension RangeExtensionSetting";
    // Builds the model's value elements as text, each setting given by its default in the
    // monitor's own numbering.
    auto values = [](const std::string& flatfield, const std::string& range, const std::string& superWhite) {
        return R"(<value name="FlatfieldPriority" default=")" + flatfield +
               R"("/><value name="RangeExtension" default=")" + range +
               R"("/><value name="RangeExtensionSetting" default=")" + superWhite + R"("/>)";
    };
    const std::string failRange =
        R"(<fault function="DxCtrlGetRangeExtension" call="1" code=")" + twqz_test::hexCode(DXC_E_FAILURE) + R"("/>)";
    // Value and present mark are both compared, so an absent field must also be reset to 0, not
    // merely marked as missing.
    const Field absent{false, 0};
    // Equal to what the record is filled with before each call, and so stands for a field the call
    // did not touch.
    const Field kept{true, 7};
    const std::vector<Case> cases = {
        {"lowest values",
         presetModel("RK120", all).values(values("1", "1", "1")),
         "",
         kDeviceOk,
         {true, 0},
         {true, 0},
         {true, 0}},
        {"highest values",
         presetModel("RK120", all).values(values("2", "3", "2")),
         "",
         kDeviceOk,
         {true, 1},
         {true, 2},
         {true, 1}},
        {"range extension 4",
         presetModel("RK120", all).values(values("2", "4", "2")),
         "",
         kDeviceOk,
         {true, 1},
         absent,
         {true, 1}},
        {"no support", presetModel("RK120", "SelfCalibration"), "", kDeviceOk, absent, absent, absent},
        {"G5 controller",
         presetModel("RK120", all).set("selfIndexCount", "1").values(values("1", "2", "1")),
         "",
         kDeviceOk,
         {true, 0},
         absent,
         {true, 0}},
        {"range extension read fails",
         presetModel("RK120", all).values(values("2", "2", "2")),
         failRange,
         DXC_E_FAILURE,
         {true, 1},
         kept,
         kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The world is built here rather than by controllerOf because the hooks must be in the
        // builder before it is installed.
        WorldBuilder b = device_test::oneMonitor(c.model);
        b.hooks(c.hooks);
        world_.install(b);
        Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl(kSerial, "RK120");
        ASSERT_FALSE(control.isNull());
        tw::netagent::data::Monitor monitor;
        monitor.FlatfieldPriority = monitor.RangeExtension = monitor.SuperWhite = {7, true};
        EXPECT_CODE(c.expected, control->getDetailMonitorInfo(monitor));
        EXPECT_EQ(monitor.FlatfieldPriority.present, c.flatfield.present);
        EXPECT_EQ(monitor.FlatfieldPriority.value, c.flatfield.value);
        EXPECT_EQ(monitor.RangeExtension.present, c.range.present);
        EXPECT_EQ(monitor.RangeExtension.value, c.range.value);
        EXPECT_EQ(monitor.SuperWhite.present, c.superWhite.present);
        EXPECT_EQ(monitor.SuperWhite.value, c.superWhite.value);
        if (c.expected != kDeviceOk) {
            EXPECT_EQ(world_.journal().count("DxCtrlGetRangeExtensionSetting"), 0);
        }
    }
}

// Goes through the simple operations on a self-calibration monitor, checking for each the code
// and, where it matters, whether the library was called.
TEST_F(MonitorControlTest, PlainReadsAndWrites)
{
    Poco::SharedPtr<MonitorControl> control = controllerOf(presetModel("RK120", "SelfCalibration"));
    bool on = false;
    EXPECT_CODE(kDeviceOk, control->getPower(&on));
    EXPECT_TRUE(on);
    unsigned hours = 0;
    EXPECT_CODE(kDeviceOk, control->getUsageTimeHours(&hours));
    EXPECT_EQ(hours, 1000u);
    EXPECT_CODE(kDeviceOk, control->setSelfCalibrationClockTimeNow());
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationClockTime"), 1);
    EXPECT_CODE(kDeviceOk, control->lockSelfCalibration());
    EXPECT_TRUE(world_.journal().inOrder({"DxCtrlLockSelfCalibration 2 2"}));
    EXPECT_CODE(kDeviceOk, control->unlockSelfCalibration());
    EXPECT_CODE(kDeviceOk, control->disableAutoGlimmer());
    // Succeeds without writing the regulator on this model, so the result code alone does not tell
    // that anything was changed.
    EXPECT_EQ(world_.journal().count("DxCtrlSetBrightRegulator"), 0);

    // A monitor without self-calibration has no clock to set.
    control = controllerOf(presetModel("RK119", ""));
    EXPECT_CODE(kDeviceFailure, control->setSelfCalibrationClockTimeNow());
    // Zero although the first half of the test made one such call, because installing the second
    // monitor begins with a fresh journal.
    EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationClockTime"), 0);
}

// CheckResult hands a passing code back unchanged and silently; a failing one is logged together
// with the caller's place number and then thrown as an exception that carries the code.
TEST(ResultCheck, FailuresAreLoggedWithTheirPlaceAndRaised)
{
    device_test::LogCapture log;
    // A positive code and the time-out pass as well as 0, so callers must look at the returned
    // code if they need to tell them apart.
    for (std::int32_t success : {0, 5, kDeviceTimeout})
        EXPECT_EQ(tw::netagent::device::CheckResult(success, 10), success);
    EXPECT_TRUE(log.lines().empty());

    try {
        tw::netagent::device::CheckResult(kDeviceOutOfRange, 42);
        FAIL() << "no exception";
    } catch (const tw::netagent::DxErrorException& e) {
        // The code is printed as an unsigned number: 2147483649 is 0x80000001, which would read
        // -2147483647 if signed.
        EXPECT_EQ(e.message(), "Error: 2147483649.");
        EXPECT_CODE(kDeviceOutOfRange, e.code());
        EXPECT_STREQ(e.name(), "Monitor Exception");
        // clone() returns a new object that the caller owns. Rethrowing the copy must raise the
        // derived type, otherwise handlers for DxErrorException would miss an exception carried
        // over from another thread.
        std::unique_ptr<Poco::Exception> copy(e.clone());
        EXPECT_THROW(copy->rethrow(), tw::netagent::DxErrorException);
        EXPECT_NE(std::string(e.className()).find("DxErrorException"), std::string::npos);
    }
    // Exactly one line, from the throwing call, which also guarantees that front() below has an
    // element.
    ASSERT_EQ(log.lines(), std::vector<std::string>{"<Monitor> Error at: 42"});
    EXPECT_EQ(log.priorities().front(), Poco::Message::PRIO_DEBUG);
}
