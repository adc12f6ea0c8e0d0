// The patch-display delegate: the choice of patch, hardware rectangles, front-end requests, the standard-mode state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "caljob/ConnectionRegistry.h"
#include "dxc/DxCtrl.h"
#include "patch/CommonDoerDelegate.h"
#include "patch/TWPatchWindows.h"
#include "patch/tests/PatchWorld.h"
#include "sim/Hooks.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "tests/FrameRecorder.h"
#include "vora/ErrorCode.h"

namespace {

// Stands for a connection but points at no object: the tests compare it with the address the
// recorder noted, so nothing may dereference it.
void* const kMediator = reinterpret_cast<void*>(0x1234);

colour rgb(double r, double g, double b)
{
    // Value-initialised, so any member besides the three channels starts at zero.
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Builds the expected message body: each value becomes four bytes, lowest first. 250000 is
// 0x0003D090 and gives 90 D0 03 00. The cast to unsigned before the shift keeps negative values
// well defined too.
std::vector<unsigned char> ints(std::initializer_list<int32_t> values)
{
    std::vector<unsigned char> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

} // namespace

// Fixture for a delegate that talks to simulated monitors, simulated windows and a recorder in
// place of the front end. The recorder and the patch window outlive a single test, so they are
// reset here; the destructor body runs before the base class gives up its simulated world, which
// the window release still needs.
class Delegate : public PatchWorld {
protected:
    Delegate() { FrameRecorder::clear(); }
    ~Delegate() override
    {
        // A test may install its own answer function; left in place, it would decide the results
        // of the tests after it.
        FrameRecorder::setSyncAnswer(nullptr);
        FrameRecorder::clear();
        // A test that stops at a failed assertion can leave its window open, and the window id is
        // global to the process.
        TW_ReleaseNativeColorPatch();
    }

    // The waits asked of the simulated clock, in order. They add up over a test until startJournal
    // empties the list.
    std::vector<double> waits() { return world_->clock().waits(); }

    CommonDoerDelegate delegate_{kMediator};
};

// Takes one delegate per sensor arrangement, because the rectangle and the hardware flag stay in
// the delegate after set-up. The centred square follows from (1920 - 480) / 2 = 720 and (1200 -
// 480) / 2 = 360.
TEST_F(Delegate, HardwareRectangleForEachKindOfSensor)
{
    // A 1920 x 1200 monitor with an external sensor: a centred 480 square.
    ASSERT_TRUE(delegate_.setupHardwarePatch(kPositionS, kPositionP, referenceSensor(), false));
    EXPECT_TRUE(delegate_.useHardwarePatch());
    auto r = delegate_.patchRect();
    EXPECT_EQ(r.x, 720);
    EXPECT_EQ(r.y, 360);
    EXPECT_EQ(r.width, 480);
    EXPECT_EQ(r.height, 480);

    // The built-in sensor at (1700, 100), no measurement rectangle: the band around it.
    CommonDoerDelegate builtIn(kMediator);
    // The left edge is 1700 - 480 = 1220, and 1220 + 700 = 1920 ends the band at the right edge of
    // the screen. The top is held at 0, as 100 - 480 would lie above the screen.
    ASSERT_TRUE(builtIn.setupHardwarePatch(kPositionS, kPositionP, builtInSensor(kPositionS, kPositionP), false));
    r = builtIn.patchRect();
    EXPECT_EQ(r.x, 1220);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 700);
    EXPECT_EQ(r.height, 480);

    // A monitor that gives its measurement rectangle.
    CommonDoerDelegate withRect(kMediator);
    // Here the monitor's own rectangle becomes the patch, with no square or band worked out from
    // the sensor's position.
    ASSERT_TRUE(withRect.setupHardwarePatch(kRectS, kRectP, builtInSensor(kRectS, kRectP), false));
    r = withRect.patchRect();
    EXPECT_EQ(r.x, 1800);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(r.height, 120);

    // Three successful set-ups leave three log lines; the text is checked on the first.
    auto log = measureLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Measure Log\tUse Hardware Patch");
}

TEST_F(Delegate, HardwarePatchIsShownWhereTheRectangleSays)
{
    ASSERT_TRUE(delegate_.setupHardwarePatch(kPositionS, kPositionP, referenceSensor(), true));
    // Started after the set-up, so that the first journal entry is the show itself.
    startJournal();
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.25, 0.5, 1)));
    auto m = world_->monitor(kPositionS);
    EXPECT_EQ(m->get("ColorPatchRect"), (std::vector<double>{720, 360, 480, 480}));
    EXPECT_EQ(m->get("ColorPatchColor"), (std::vector<double>{0.25, 0.5, 1}));
    EXPECT_EQ(m->getNumber("ColorPatchShown"), 1);

    // With true, a save call reaches the monitor just before the hide. The journal below checks
    // that order.
    ASSERT_TRUE(delegate_.hideColorPatch(true));
    EXPECT_EQ(m->getNumber("ColorPatchShown"), 0);
    auto seen = calls();
    // Guards the indexes that follow: seen[0] and seen[size - 2] need entries to be there.
    ASSERT_GE(seen.size(), 3u);
    // A journal line is the call's name, a tab and its arguments, so the name is cut off at the
    // tab.
    EXPECT_EQ(seen[0].substr(0, seen[0].find('\t')), "DxCtrlShowColorPatch");
    // Compares ten characters, which accepts any call whose name begins with DxCtrlSave.
    EXPECT_EQ(seen[seen.size() - 2].substr(0, 10), "DxCtrlSave");
    EXPECT_EQ(seen.back().substr(0, seen.back().find('\t')), "DxCtrlHideColorPatch");
    // Show and hide together ask for one wait of 300.
    EXPECT_EQ(waits(), (std::vector<double>{300}));
    EXPECT_TRUE(FrameRecorder::messages().empty()) << "nothing goes to the front end";
}

// Makes the monitor calls fail with one code after another. A general error or an invalid
// connection turns the result to false; an invalid argument or a time-out still counts as shown,
// or as hidden, so a job would go on after them.
TEST_F(Delegate, OnlyTwoMonitorCodesCountAsNotShown)
{
    ASSERT_TRUE(delegate_.setupHardwarePatch(kPositionS, kPositionP, referenceSensor(), false));
    const struct {
        uint32_t code;
        bool shown;
    } cases[] = {{vora::kErrorGeneral, false},
                 {vora::kErrorInvalidConnection, false},
                 {vora::kErrorInvalidArgument, true},
                 {vora::kErrorTimeout, true}};
    for (const auto& c : cases) {
        // Drops the faults of the previous round, so that the code of this round alone decides the
        // result.
        world_->clearFaults();
        world_->addFault({"DxCtrlShowColorPatch", 1, static_cast<int32_t>(c.code)});
        world_->addFault({"DxCtrlHideColorPatch", 1, static_cast<int32_t>(c.code)});
        EXPECT_EQ(delegate_.showColorPatch(rgb(1, 1, 1)), c.shown) << std::hex << c.code;
        EXPECT_EQ(delegate_.hideColorPatch(false), c.shown) << std::hex << c.code;
    }
}

TEST_F(Delegate, SwingSensorUsesTheFixedPatch)
{
    ASSERT_TRUE(delegate_.setupHardwarePatch(kFixedS, kFixedP, builtInSensor(kFixedS, kFixedP), false));
    startJournal();
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.5, 0.5, 0.5)));
    // The filter matches by the beginning of the name, so it finds the plain call as well as the
    // fixed one. A single entry therefore proves that the plain call was not made in addition.
    auto seen = calls("DxCtrlShowColorPatch");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].substr(0, seen[0].find('\t')), "DxCtrlShowColorPatchFixed");
}

TEST_F(Delegate, FailedSetUpLeavesNoHardwarePatch)
{
    // No hardware patch at all: refused, flag as it was.
    EXPECT_FALSE(delegate_.setupHardwarePatch(kPlainS, kPlainP, referenceSensor(), false));
    // The flag must stay false after a refusal, or a later show would go to a monitor that has no
    // patch.
    EXPECT_FALSE(delegate_.useHardwarePatch());

    // An unusable measurement rectangle: refused, and the delegate does not go on with a hardware patch.
    world_->addFault({"DxCtrlGetSensorMeasurementRect", 1, DXC_E_FAILURE});
    void* sensor = builtInSensor(kRectS, kRectP);
    EXPECT_FALSE(delegate_.setupHardwarePatch(kRectS, kRectP, sensor, false));
    EXPECT_FALSE(delegate_.useHardwarePatch());

    // With the fault gone the rectangle can be read again, so the next refusal comes from its
    // width of 0. A fresh delegate keeps the earlier failure out of the result.
    world_->clearFaults();
    world_->monitor(kRectS)->set("SensorMeasurementRect", {1800, 0, 0, 120});
    CommonDoerDelegate zeroWidth(kMediator);
    EXPECT_FALSE(zeroWidth.setupHardwarePatch(kRectS, kRectP, sensor, false));
    EXPECT_FALSE(zeroWidth.useHardwarePatch());
}

// With the software setting on, set-up still returns true: the result says that a way to show
// patches was found, not that it is the monitor's. Callers have to ask useHardwarePatch for that.
TEST_F(Delegate, SoftwarePatchSettingWinsOverTheMonitorsPatch)
{
    configure(true);
    ASSERT_TRUE(delegate_.setupHardwarePatch(kPositionS, kPositionP, referenceSensor(), false));
    EXPECT_FALSE(delegate_.useHardwarePatch());
    EXPECT_EQ(measureLog(), (std::vector<std::string>{"Measure Log\tUse Software Patch"}));

    delegate_.setScreenName("1");
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.5, 0.5, 0.5)));
    // The monitor's own patch stays off while the window's colour appears at the centre pixel of
    // the 1920 x 1200 display.
    EXPECT_EQ(world_->monitor(kPositionS)->getNumber("ColorPatchShown"), 0);
    EXPECT_EQ(windows_->readDisplay(1).at(960, 600), (twqz::appkit::RGB{0.5, 0.5, 0.5}));
}

// Follows a colour from the window through the display and the monitor's pipeline to the sensor.
// The expected XYZ comes from evaluating the pipeline directly, so a wrong colour, a covered
// sensor or a skipped gamma table shows up as a difference.
TEST_F(Delegate, NativeWindowIsWhatTheSensorMeasures)
{
    delegate_.setScreenName("1");
    auto display = world_->display(1);
    auto pipeline = world_->pipeline(kPlainS);
    auto sensor = world_->sensor("SIM000001");

    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.25, 0.5, 0.75)));
    // The second colour differs from the first, so the reading below also proves that the existing
    // window was repainted.
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.75, 0.5, 0.25)));
    EXPECT_EQ(windows_->windows().size(), 1u) << "two shows make one window";
    auto expected = pipeline->evaluate({0.75, 0.5, 0.25});
    auto seen = sensor->trueXYZ();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9);

    // Through the display's video-card gamma table.
    std::vector<float> red(1024), ramp(1024);
    // Green and blue get a straight ramp from 0 to 1 and red gets half of it, so a table that is
    // ignored or applied to the wrong channel changes the reading.
    for (int i = 0; i < 1024; ++i) {
        ramp[i] = i / 1023.0f;
        red[i] = 0.5f * ramp[i];
    }
    display->setGammaTable(red, ramp, ramp);
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.75, 0.5, 0.25)));
    expected = pipeline->evaluate(display->applyGamma({0.75, 0.5, 0.25}));
    seen = sensor->trueXYZ();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9);

    ASSERT_TRUE(delegate_.hideColorPatch(false));
    EXPECT_TRUE(windows_->windows().empty());
    // Hiding closes the window and also takes its patch off the display.
    EXPECT_TRUE(display->patches().empty());
    EXPECT_TRUE(FrameRecorder::messages().empty());

    // Shown again after a hide: a new window.
    ASSERT_TRUE(delegate_.showColorPatch(rgb(1, 1, 1)));
    EXPECT_EQ(windows_->windows().size(), 1u);
    ASSERT_TRUE(delegate_.hideColorPatch(false));
}

TEST_F(Delegate, NativeWindowWithoutScreenNameOrOnAnUnknownScreen)
{
    // No screen name: the main screen.
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.5, 0.5, 0.5)));
    EXPECT_EQ(windows_->readDisplay(1).at(960, 600), (twqz::appkit::RGB{0.5, 0.5, 0.5}));
    ASSERT_TRUE(delegate_.hideColorPatch(false));

    // A screen that is not there: nothing is shown, and the job is told.
    CommonDoerDelegate elsewhere(kMediator);
    // No display has this number, so the show must fail without leaving a window behind.
    elsewhere.setScreenName("77");
    EXPECT_FALSE(elsewhere.showColorPatch(rgb(0.5, 0.5, 0.5)));
    EXPECT_TRUE(windows_->windows().empty());
}

TEST_F(Delegate, FrontEndRequestsAndProgressBytes)
{
    twqz_test::ScopedEnv olderSystem("TWQZ_SYSTEM_VERSION", "0x1075");
    ASSERT_TRUE(delegate_.showColorPatch(rgb(0.25, 0.9999999, 1)));
    ASSERT_TRUE(delegate_.hideColorPatch(false));
    delegate_.progress(2, 5);

    auto sent = FrameRecorder::messages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, FrameRecorder::BytesSync);
    EXPECT_EQ(sent[0].mediator, kMediator);
    EXPECT_EQ(sent[0].name, "FlexTWShowColorPatch");
    EXPECT_EQ(sent[0].bytes, ints({6, 250000, 6, 999999, 6, 1000000}));
    EXPECT_EQ(sent[1].kind, FrameRecorder::BytesSync);
    EXPECT_EQ(sent[1].name, "FlexTWHideColorPatch");
    // Hide carries no body; its name is the whole request.
    EXPECT_TRUE(sent[1].bytes.empty());
    EXPECT_EQ(sent[2].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(sent[2].name, "FlexTWProgress");
    EXPECT_EQ(sent[2].bytes, ints({2, 5}));
    EXPECT_TRUE(windows_->windows().empty());
}

// An answer of 0 means the synchronous send failed, and the delegate has to pass that on for show
// and for hide.
TEST_F(Delegate, UnansweredFrontEndRequestFails)
{
    twqz_test::ScopedEnv olderSystem("TWQZ_SYSTEM_VERSION", "0x1075");
    FrameRecorder::setSyncAnswer([](const FrameRecorder::Message&) { return 0; });
    EXPECT_FALSE(delegate_.showColorPatch(rgb(1, 1, 1)));
    EXPECT_FALSE(delegate_.hideColorPatch(false));
}

// Both delegates work while the connection lives and must fall silent once the registry is told
// that it ended, since the mediator's address may by then be freed or used again.
TEST_F(Delegate, AfterTheConnectionEndedRequestsFailAndNothingIsSent)
{
    twqz_test::ScopedEnv olderSystem("TWQZ_SYSTEM_VERSION", "0x1075");
    void* const gone = reinterpret_cast<void*>(0x4545);
    // The job's delegate on its handle, and one made from the raw mediator: both are checked.
    CommonDoerDelegate onHandle(ConnectionRegistry::handleFor(gone));
    CommonDoerDelegate onMediator(gone);
    ASSERT_TRUE(onHandle.showColorPatch(rgb(1, 1, 1)));
    ASSERT_TRUE(onMediator.showColorPatch(rgb(1, 1, 1)));
    ConnectionRegistry::connectionEnded(gone);
    // Drops the two shows sent while the connection was alive, so that the final check sees
    // nothing but later traffic.
    FrameRecorder::clear();
    for (CommonDoerDelegate* d : {&onHandle, &onMediator}) {
        EXPECT_FALSE(d->showColorPatch(rgb(0.5, 0.5, 0.5)));
        EXPECT_FALSE(d->hideColorPatch(false));
        // Progress returns no result, so its silence can be seen only in the recorder.
        d->progress(1, 2);
    }
    EXPECT_TRUE(FrameRecorder::messages().empty());

    // A delegate of a later connection at the same address asks again.
    CommonDoerDelegate next(gone);
    EXPECT_TRUE(next.showColorPatch(rgb(1, 1, 1)));
    ASSERT_EQ(FrameRecorder::messages().size(), 1u);
    EXPECT_EQ(FrameRecorder::messages()[0].mediator, gone);
    // Ends the second connection too, because the registry is reached through static calls and
    // would carry it into later tests.
    ConnectionRegistry::connectionEnded(gone);
}

// The initial step switches the monitor to preset 3 and the restore writes back 7, the mode read
// beforehand. The waits are 1000 for the first step and 2500 for the second.
TEST_F(Delegate, StandardModeStateWithPresetThree)
{
    startJournal();
    delegate_.initMonitorStateForStdCal(kPositionS, kPositionP, false);
    delegate_.restoreMonitorStateForStdCal(kPositionS, kPositionP, nullptr, false);
    EXPECT_EQ(calls("DxCtrlSetPresetMode"),
              (std::vector<std::string>{"DxCtrlSetPresetMode\t" + std::string(kPositionS) + " " + kPositionP + " 3",
                                        "DxCtrlSetPresetMode\t" + std::string(kPositionS) + " " + kPositionP + " 7"}));
    EXPECT_EQ(waits(), (std::vector<double>{1000, 2500}));
}

TEST_F(Delegate, StandardModeStateWithUsagePresetAndFlavour)
{
    // Preset 10 and the standard flavour differ from what calibration needs, so both have to be
    // written. This happens before the journal starts, which keeps these two calls out of the
    // comparison.
    ASSERT_EQ(DxCtrlSetPresetMode(kRectS, kRectP, DxCtrlPresetMode{10}), DXC_OK);
    ASSERT_EQ(DxCtrlSetFlavor(kRectS, kRectP, DXC_FLAVOR_STANDARD), DXC_OK);
    startJournal();
    delegate_.initMonitorStateForStdCal(kRectS, kRectP, false);
    const std::string who = std::string(kRectS) + " " + kRectP;
    EXPECT_EQ(calls("DxCtrlSet"),
              (std::vector<std::string>{"DxCtrlSetPresetMode\t" + who + " 7", "DxCtrlSetFlavor\t" + who + " 2"}));
    EXPECT_EQ(waits(), (std::vector<double>{1000, 3000}));

    delegate_.restoreMonitorStateForStdCal(kRectS, kRectP, nullptr, false);
    // Reads the monitor itself rather than the journal, so the mode must really have been
    // restored.
    DxCtrlPresetMode now{0};
    ASSERT_EQ(DxCtrlGetPresetMode(kRectS, kRectP, &now), DXC_OK);
    EXPECT_EQ(now.number, 10);
    // The journal was not restarted in between, so the restore's 2500 follows the two earlier
    // waits.
    EXPECT_EQ(waits(), (std::vector<double>{1000, 3000, 2500}));

    // Already in the usage preset and the calibration flavour: nothing to change, nothing to wait for.
    CommonDoerDelegate again(kMediator);
    ASSERT_EQ(DxCtrlSetPresetMode(kRectS, kRectP, DxCtrlPresetMode{7}), DXC_OK);
    ASSERT_EQ(DxCtrlSetFlavor(kRectS, kRectP, DXC_FLAVOR_CALIBRATION), DXC_OK);
    // Clears the two preparing calls and the earlier waits; without it both checks below would
    // fail.
    startJournal();
    again.initMonitorStateForStdCal(kRectS, kRectP, false);
    EXPECT_TRUE(calls("DxCtrlSet").empty());
    EXPECT_TRUE(waits().empty());
}

// Restoring must not write a mode that was never read, since that would put the monitor in an
// arbitrary preset. The test reaches this once through a monitor without preset modes and once
// through a failed read. The wait of 2500 takes place even when no preset is written.
TEST_F(Delegate, AnUnreadPresetModeIsNotWrittenBack)
{
    // A colour-mode monitor has no preset mode to read.
    delegate_.initMonitorStateForStdCal(kFixedS, kFixedP, false);
    startJournal();
    delegate_.restoreMonitorStateForStdCal(kFixedS, kFixedP, nullptr, false);
    EXPECT_TRUE(calls("DxCtrlSetPresetMode").empty());
    EXPECT_EQ(waits(), (std::vector<double>{2500}));

    // A read that fails leaves the mode unread too.
    world_->addFault({"DxCtrlGetPresetMode", 1, DXC_E_FAILURE});
    CommonDoerDelegate failedRead(kMediator);
    failedRead.initMonitorStateForStdCal(kPositionS, kPositionP, false);
    startJournal();
    failedRead.restoreMonitorStateForStdCal(kPositionS, kPositionP, nullptr, false);
    EXPECT_TRUE(calls("DxCtrlSetPresetMode").empty());
}

// With true as the last argument, the saved state is the luminance warning and the preset mode is
// left alone.
TEST_F(Delegate, LuminanceWarningOnlyIsSavedAndRestored)
{
    ASSERT_EQ(DxCtrlSetLuminanceWarning(kPositionS, kPositionP, 1), DXC_OK);
    delegate_.initMonitorStateForStdCal(kPositionS, kPositionP, true);
    // Changes the setting between saving and restoring, as a calibration might; otherwise the
    // restore could do nothing and still pass.
    ASSERT_EQ(DxCtrlSetLuminanceWarning(kPositionS, kPositionP, 0), DXC_OK);
    startJournal();
    delegate_.restoreMonitorStateForStdCal(kPositionS, kPositionP, nullptr, true);
    // Starts at a value the warning is never set to here, so a read that stores nothing is
    // noticed.
    int32_t value = -1;
    ASSERT_EQ(DxCtrlGetLuminanceWarning(kPositionS, kPositionP, &value), DXC_OK);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(calls("DxCtrlSetPresetMode").empty());
    EXPECT_EQ(waits(), (std::vector<double>{2500}));

    // Without the feature nothing is read or written.
    CommonDoerDelegate without(kMediator);
    without.initMonitorStateForStdCal(kRectS, kRectP, true);
    startJournal();
    without.restoreMonitorStateForStdCal(kRectS, kRectP, nullptr, true);
    EXPECT_TRUE(calls("DxCtrlSet").empty());
}
