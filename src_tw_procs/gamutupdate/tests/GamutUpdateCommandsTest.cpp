/*
 * Drives the gamut update and its rollback through their commands against a simulated monitor and
 * sensor, then checks what the frame was sent and what the monitor holds. An update is set up,
 * begun and ended under a handle, reports progress and one completion, and stays registered until
 * its clean-up. It runs on a worker thread, so tests that must act in the middle of a run hook the
 * request for a software patch and cancel, wait or end the connection from there. A clean-up with
 * 0 writes the measured values to the monitor, and one with 1 leaves the monitor alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "ConnectionJobs.h"
#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "dxc/DxCtrl.h"
#include "gamutupdate/FlexTWGamutUpdateRollback.h"
#include "gamutupdate/GamutUpdateProc.h"
#include "gamutupdate/tests/GamutWorld.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Uses EXPECT because ASSERT needs a function that returns void; a failed read is recorded and the
// caller goes on with whatever c holds.
PrimaryColours chromaticity(const char* s, const char* p)
{
    PrimaryColours c{};
    EXPECT_EQ(DxCtrlGetSystemChromaticity(s, p, &c), 0);
    return c;
}

// Waits on the worker, for what another thread does to the job; the time-out is only a safety net.
void awaitCancel(GamutUpdateProc* job)
{
    // The steady clock cannot be set back or forward, so the limit is a true 60 seconds. Running
    // out of time returns just like a cancel does, so callers have to check the outcome
    // themselves.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!job->cancelRequested() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace

class GamutCommands : public GamutWorld {};

// Follows one successful update from the user's settings through search, restore and clean-up. The
// state is compared twice: after the run, when it must equal the start, and after the clean-up,
// when the measured values must have arrived.
TEST_F(GamutCommands, AnUpdateMeasuresThePrimariesAtTheTargetLuminanceAndRestoresTheMonitor)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    long brightness = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &brightness), 0);
    DxCtrlPresetMode preset{};
    ASSERT_EQ(DxCtrlGetPresetMode(s, p, &preset), 0);
    const PrimaryColours factory = chromaticity(s, p);

    // Has to start before the run, since the step the search found is read back from the
    // brightness calls recorded here.
    startJournal();
    const int32_t handle = run(beginFor(kRK120));
    EXPECT_NE(handle, 0);
    // The step the search settled on is the last before the restore's.
    const std::vector<double> steps = valuesOf("DxCtrlSetBrightnessForStep");
    // The index size() - 2 below is unsigned: with a single recorded step it would wrap to a huge
    // number instead of failing cleanly.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back(), double(brightness));
    const long found = static_cast<long>(steps[steps.size() - 2]);
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(done[0].result, 0);
    // A reference into done, which therefore has to live on until the comparisons after the
    // clean-up.
    const std::vector<double>& v = done[0].values;
    EXPECT_NEAR(v[0], 0.680, 0.01); // red x, y
    EXPECT_NEAR(v[1], 0.315, 0.01);
    EXPECT_NEAR(v[2], 0.265, 0.01); // green
    EXPECT_NEAR(v[3], 0.690, 0.01);
    EXPECT_NEAR(v[4], 0.150, 0.01); // blue
    EXPECT_NEAR(v[5], 0.055, 0.01);
    EXPECT_NEAR(v[6], 0.300, 0.01); // white
    EXPECT_NEAR(v[7], 0.315, 0.01);
    // 300 is twice the luminance of 150 the search aims at, so a white measured at the step the
    // search found would fail here.
    EXPECT_GT(v[9], 300.0) << "the maximum white at full brightness";
    EXPECT_EQ(v[11], 0.0) << "no built-in sensor";

    // Progress: 0 of 10 (maximum luminance, no correlation matrix) up to 10 of 10, step by step.
    const auto reported = progress();
    // Counting from 0 to 10 inclusive gives 11 reports. The ASSERT also keeps the index in the
    // loop below within the vector.
    ASSERT_EQ(reported.size(), 11u);
    for (int32_t i = 0; i <= 10; ++i)
        EXPECT_EQ(reported[static_cast<size_t>(i)], std::make_pair(i, 10));

    // The monitor is back as it was; nothing is written before the clean-up.
    long after = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &after), 0);
    EXPECT_EQ(after, brightness);
    DxCtrlPresetMode presetAfter{};
    ASSERT_EQ(DxCtrlGetPresetMode(s, p, &presetAfter), 0);
    EXPECT_EQ(presetAfter.number, preset.number);
    // Compared exactly, without a tolerance: the run must not have written the chromaticity at
    // all, so the same number has to come back.
    EXPECT_EQ(chromaticity(s, p).red.x, factory.red.x);

    // The 0 asks for the results to be written, which is why the chromaticity and the maximum
    // luminance are read again only after this call.
    cleanup(handle, 0);
    const PrimaryColours written = chromaticity(s, p);
    EXPECT_NEAR(written.red.x, v[0], 1e-5);
    EXPECT_NEAR(written.white.y, v[7], 1e-5);
    double max = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &max), 0);
    EXPECT_NEAR(max, v[9], 1e-3);
    // The clean-up also takes the job out of the registry, so its handle finds nothing from here
    // on.
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), nullptr);

    // At the step the search found, the white is within the unstable panel's band of the target.
    ASSERT_EQ(DxCtrlSetBrightnessForStep(s, p, found), 0);
    // Comes last because it moves the brightness away from the restored value that the checks
    // above rely on. Anything from 149 to 151 passes.
    EXPECT_NEAR(whiteY(kRK120), 150.0, 1.0) << found;
}

// Puts the monitor into a known user state, lets the update end in a different way each round, and
// compares the whole state before and after. The second reading is taken before the clean-up, so
// the restore has to come from the run itself.
TEST_F(GamutCommands, EveryOutcomeRestoresTheMonitor)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    struct State {
        int32_t preset, flavour, warning, colourDisable, patchShown;
        long brightness, contrast;
        bool hlg;
        // Exact comparison is right here, as the fields are integers and a bool. A field added to
        // State must be added here too, or a difference in it goes unnoticed.
        bool operator==(const State& o) const
        {
            return preset == o.preset && flavour == o.flavour && warning == o.warning &&
                   colourDisable == o.colourDisable && patchShown == o.patchShown && brightness == o.brightness &&
                   contrast == o.contrast && hlg == o.hlg;
        }
    };
    // Collects the state from two places: the settings come through the DxCtrl calls, while the
    // colour disable and the shown patch are read straight from the simulated monitor.
    auto read = [&]() {
        State st{};
        DxCtrlPresetMode mode{};
        EXPECT_EQ(DxCtrlGetPresetMode(s, p, &mode), 0);
        st.preset = mode.number;
        EXPECT_EQ(DxCtrlGetFlavor(s, p, &st.flavour), 0);
        EXPECT_EQ(DxCtrlGetLuminanceWarning(s, p, &st.warning), 0);
        EXPECT_EQ(DxCtrlGetBrightnessForStep(s, p, &st.brightness), 0);
        EXPECT_EQ(DxCtrlGetContrastForStep(s, p, &st.contrast), 0);
        EXPECT_EQ(DxCtrlGetHLGSystemGammaEnable(s, p, &st.hlg), 0);
        st.colourDisable = static_cast<int32_t>(world_->monitor(s)->get("ColorDisable").at(0));
        st.patchShown = static_cast<int32_t>(world_->monitor(s)->get("ColorPatchShown").at(0));
        return st;
    };
    enum Outcome { Success, SensorAside, Cancelled, MonitorFailure, LateFailure };
    const struct {
        Outcome outcome;
        int32_t result;
    } cases[] = {
        {Success, 0},
        {SensorAside, static_cast<int32_t>(TWCode::kWhiteBlackTooClose)},
        {MonitorFailure, static_cast<int32_t>(vora::kErrorGeneral)}, // a brightness step refused in the search
        {LateFailure, static_cast<int32_t>(vora::kErrorGeneral)},    // the maximum luminance cannot be measured
        {Cancelled, static_cast<int32_t>(TWCode::kCancelled)},       // last: it leaves the software patch on
    };
    for (const auto& c : cases) {
        // The user's state: the calibration mode itself, in its other flavour.
        ASSERT_EQ(DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{28}), 0);
        // The values from here to the HLG switch are set again in each round, so a setting that
        // one outcome failed to restore cannot pass as the next round's starting point.
        ASSERT_EQ(DxCtrlSetFlavor(s, p, 1), 0);
        ASSERT_EQ(DxCtrlSetLuminanceWarning(s, p, 1), 0);
        ASSERT_EQ(DxCtrlSetBrightnessForStep(s, p, 60), 0);
        ASSERT_EQ(DxCtrlSetContrastForStep(s, p, 90), 0);
        ASSERT_EQ(DxCtrlSetHLGSystemGammaEnable(s, p, true), 0);
        const State before = read();
        FrameRecorder::clear();
        // Placed anew for every case; otherwise the position of SensorAside would carry over and
        // the cases after it would fail the position check as well.
        world_->placeSensor("SIM000001", 1, c.outcome == SensorAside ? 20 : -1, c.outcome == SensorAside ? 20 : -1);
        // Added only after the user's state is set, because that set-up calls
        // DxCtrlSetBrightnessForStep too and could run into the fault itself.
        if (c.outcome == MonitorFailure)
            world_->addFault({"DxCtrlSetBrightnessForStep", 2, DXC_E_FAILURE});
        // Strikes later than the brightness fault, after the search has already moved the monitor,
        // so the restore has more to undo.
        if (c.outcome == LateFailure)
            world_->addFault({"DxCtrlDisableColorForCandelaUpdate", 1, DXC_E_FAILURE});
        const int32_t handle = setup();
        bool first = true;
        if (c.outcome == Cancelled) {
            // With a software patch the update asks the frame to show it, which gives the test a
            // fixed point inside the run from which to cancel.
            useSoftwarePatch();
            onPatchRequest = [&](const FrameRecorder::Message&) {
                // Further requests may follow the first, and the cancel is meant to be sent once.
                if (first) {
                    first = false;
                    cancel(handle);
                }
            };
        }
        begin(handle, beginFor(kRK120));
        // The completion and the restored state are checked right after this call, so the test
        // depends on end returning only when the update has finished.
        end(handle);
        // Cleared before the next round, whose own set-up calls could otherwise meet a fault that
        // is left over.
        world_->clearFaults();
        // The callback refers to first and handle of this round, so it is dropped before they go
        // out of scope.
        onPatchRequest = nullptr;
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u) << c.outcome;
        EXPECT_EQ(done[0].result, c.result) << c.outcome;
        EXPECT_TRUE(read() == before) << c.outcome;
        // Uses 1 so that the successful round does not write its measured values into the monitor
        // the later rounds use.
        cleanup(handle, 1);
    }
}

// The counterpart of a clean-up with 0: the update succeeds and has results to write, yet none may
// reach the monitor.
TEST_F(GamutCommands, CleanupKeepingTheMonitorWritesNothing)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    const PrimaryColours factory = chromaticity(s, p);
    double factoryMax = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &factoryMax), 0);
    const int32_t handle = run(beginFor(kRK120));
    // Success matters here: after a failed update the empty journal below would prove nothing.
    // Using at() makes a missing completion throw instead of reading past the end.
    ASSERT_EQ(completions().at(0).result, 0);
    // Started after the run, so that only calls made by the clean-up can show up in the checks
    // below.
    startJournal();
    cleanup(handle, 1);
    EXPECT_TRUE(argsOf("DxCtrlSetSystemChromaticity").empty());
    EXPECT_TRUE(argsOf("DxCtrlSetMaxCandela").empty());
    EXPECT_EQ(chromaticity(s, p).green.y, factory.green.y);
    double max = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &max), 0);
    EXPECT_EQ(max, factoryMax);
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), nullptr);
}

// Checks the total announced in the first report against the steps really counted. With the
// correlation matrix the RK120 needs 9 steps instead of 10, as the second correlation falls away;
// the RK111 has 8 either way.
TEST_F(GamutCommands, TheStepsCountTheMaximumLuminanceAndTheCorrelationWithoutAMatrix)
{
    const struct {
        const Monitor* monitor;
        bool useMatrix;
        int32_t total;
    } cases[] = {
        {&kRK120, false, 10}, // maximum luminance, correlation again before it
        {&kRK120, true, 9},   // maximum luminance with the correlation matrix
        {&kRK111, false, 8},  // no maximum luminance
        {&kRK111, true, 8},
    };
    for (const auto& c : cases) {
        FrameRecorder::clear();
        world_->placeSensor("SIM000001", c.monitor->display, -1, -1);
        Begin args = beginFor(*c.monitor);
        args.useMatrix = c.useMatrix;
        const int32_t handle = run(args);
        const auto steps = progress();
        ASSERT_FALSE(steps.empty()) << c.monitor->product;
        EXPECT_EQ(steps.front(), std::make_pair(0, c.total)) << c.monitor->product << " " << c.useMatrix;
        ASSERT_EQ(completions().size(), 1u);
        // A failed update stops before its last step, so the final report equals the total only on
        // success.
        if (completions()[0].result == 0) {
            EXPECT_EQ(steps.back(), std::make_pair(c.total, c.total)) << c.monitor->product << " " << c.useMatrix;
        }
        cleanup(handle, 1);
    }
}

// checkSensorPosition counts a step after its white reading and another after its black one, and
// only then compares the difference in Y with the threshold. With the sensor aside both readings
// are made and the comparison fails, so progress ends at 2 of 10.
TEST_F(GamutCommands, ASensorThatDoesNotSeeThePatchIsReportedAsSuch)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    long brightness = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &brightness), 0);
    world_->placeSensor("SIM000001", 1, 20, 20); // far from the patch in the middle
    const int32_t handle = run(beginFor(kRK120));
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, done[0].result);
    // Two steps of the check, then nothing more.
    EXPECT_EQ(progress().back(), std::make_pair(2, 10));
    long after = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &after), 0);
    EXPECT_EQ(after, brightness);
    cleanup(handle, 1);
}

// Cancels from inside the first patch request, when the update is certain to be running and has
// already reported a patch to the frame.
TEST_F(GamutCommands, ACancelEndsTheUpdateAsCancelledAndRestoresTheMonitor)
{
    useSoftwarePatch();
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    long brightness = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &brightness), 0);
    const int32_t handle = setup();
    bool first = true;
    onPatchRequest = [&](const FrameRecorder::Message&) {
        if (first) {
            first = false;
            cancel(handle);
        }
    };
    begin(handle, beginFor(kRK120));
    end(handle);
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_CODE(TWCode::kCancelled, done[0].result);
    long after = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(s, p, &after), 0);
    EXPECT_EQ(after, brightness);
    // The patch is taken away at the end.
    const auto messages = FrameRecorder::messages();
    ASSERT_FALSE(messages.empty());
    // Looks through all messages instead of just the last one, since the completion and progress
    // reports are recorded in the same list.
    bool hidden = false;
    for (const auto& m : messages)
        hidden = hidden || m.name == "FlexTWHideColorPatch";
    EXPECT_TRUE(hidden);
    cleanup(handle, 1);
}

// Holds the worker inside its first patch request, so the clean-up is certain to meet a running
// update. The clean-up's own cancel is what lets the worker go on and finish.
TEST_F(GamutCommands, CleanupOfARunningUpdateStopsAndJoinsItAndCommitsNothing)
{
    useSoftwarePatch();
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    const PrimaryColours factory = chromaticity(s, p);
    const int32_t handle = setup();
    // Looked up before the run because the callback needs the pointer. It is valid until the
    // clean-up releases the job and must not be used after that.
    GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator);
    ASSERT_NE(job, nullptr);
    std::promise<void> reached;
    bool first = true;
    onPatchRequest = [&](const FrameRecorder::Message&) {
        // A promise can be fulfilled only once; a second set_value would throw on the worker.
        if (!first)
            return;
        first = false;
        reached.set_value();
        awaitCancel(job); // held here until the clean-up stops the update
    };
    begin(handle, beginFor(kRK120));
    // Lets the test go on only when the worker has arrived in the callback, which makes the check
    // of running() independent of thread timing.
    reached.get_future().wait();
    EXPECT_TRUE(job->running());
    // A second begin while the first runs is refused: it would share the monitor and sensor.
    begin(handle, beginFor(kRK111));
    // Passing 0 asks for the results to be written, so the unchanged chromaticity below shows that
    // a cancelled update has nothing written even then.
    cleanup(handle, 0);

    const auto done = completions();
    ASSERT_EQ(done.size(), 1u) << "one run, the refused begin started none";
    EXPECT_CODE(TWCode::kCancelled, done[0].result);
    EXPECT_EQ(chromaticity(s, p).red.x, factory.red.x);
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), nullptr);
}

// Tries every command from a second connection that knows the right handle. Begin and clean-up are
// tried while the job is idle, cancel and end while it runs, and the owner's own commands must
// still work afterwards.
TEST_F(GamutCommands, AnotherConnectionCannotTouchAJob)
{
    useSoftwarePatch();
    const int32_t handle = setup();
    GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kOtherMediator), nullptr);

    // Begin and clean-up from the other connection: nothing starts, the job stays.
    begin(handle, beginFor(kRK120), kOtherMediator);
    EXPECT_FALSE(job->running());
    cleanup(handle, 0, kOtherMediator);
    // Compares with the pointer from before, so a job that was released and replaced by another
    // would be noticed.
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), job);

    // Cancel and end from the other connection while the update runs: it goes on.
    bool otherCancelSeen = true;
    bool first = true;
    onPatchRequest = [&](const FrameRecorder::Message&) {
        if (!first)
            return;
        first = false;
        cancel(handle, kOtherMediator);
        // Sent from within the update itself: an end that got through to the job would be waiting
        // for the very run it is called from.
        end(handle, kOtherMediator);
        otherCancelSeen = job->cancelRequested();
    };
    begin(handle, beginFor(kRK120));
    end(handle);
    EXPECT_FALSE(otherCancelSeen);
    ASSERT_EQ(completions().size(), 1u);
    // Only a cancel is ruled out, as the point is that the other connection's commands had no
    // influence on the result.
    EXPECT_NE(completions()[0].result, static_cast<int32_t>(TWCode::kCancelled));
    EXPECT_TRUE(completions(kOtherMediator).empty());
    cleanup(handle, 1);
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), nullptr);
}

// Ends the connection in the middle of a run and checks both directions: commands from the same
// address no longer reach the job, and the job's messages no longer reach the frame.
TEST_F(GamutCommands, AConnectionThatEndedGetsNothingMore)
{
    useSoftwarePatch();
    const int32_t handle = setup();
    // The frame releases the connection's contexts while the update shows its first patch.
    GamutUpdateProc* job = ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator);
    ASSERT_NE(job, nullptr);
    size_t before = 0;
    bool first = true;
    // True from the start, so that a callback that never ran cannot look like a refused cancel.
    bool cancelSeen = true;
    onPatchRequest = [&](const FrameRecorder::Message&) {
        if (!first)
            return;
        first = false;
        ConnectionRegistry::connectionEnded(kMediator);
        // Marks where the recorded messages stand when the connection ends; whatever lies beyond
        // this index was sent too late.
        before = FrameRecorder::messages().size();
        // A later connection at the same address is not the job's: its cancel is refused.
        cancel(handle);
        cancelSeen = job->cancelRequested();
    };
    begin(handle, beginFor(kRK120));
    // Nor do its end and clean-up reach the job: only the ended connection's release does.
    end(handle);
    cleanup(handle, 1);
    EXPECT_EQ(ConnectionJobs::instance().find<GamutUpdateProc>(handle, kMediator), nullptr);
    // A count of 1 shows that the job was still held: find no longer returned it, but the clean-up
    // above had not released it.
    EXPECT_EQ(ConnectionJobs::instance().releaseEnded(), 1u);
    ASSERT_FALSE(first) << "the update reached its first patch";
    EXPECT_FALSE(cancelSeen);
    // Neither progress nor another patch request nor the completion reaches the frame.
    const auto messages = FrameRecorder::messages();
    for (size_t i = before; i < messages.size(); ++i)
        ADD_FAILURE() << messages[i].name << " sent after the connection ended";
    EXPECT_TRUE(completions().empty());

    // A new connection at the same address is a connection of its own.
    onPatchRequest = nullptr;
    // Empties the recorder so that the single completion counted below can only be the new
    // connection's.
    FrameRecorder::clear();
    const int32_t next = run(beginFor(kRK120));
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(completions()[0].result, 0);
    cleanup(next, 1);
}

// Sends each command to 0, to a negative handle and to one far above the last handed out, while
// two real jobs exist that must not be hit by mistake.
TEST_F(GamutCommands, UnknownHandlesHaveNoEffect)
{
    const int32_t a = setup();
    const int32_t b = setup();
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    // Drops whatever the two set-ups sent, so that the list has to be empty after the unknown
    // handles.
    FrameRecorder::clear();
    startJournal();
    for (int32_t unknown : {0, -1, b + 1000}) {
        cancel(unknown);
        end(unknown);
        // The variant that writes results is used on purpose, since with 1 the check for written
        // chromaticity would pass in any case.
        cleanup(unknown, 0);
        begin(unknown, beginFor(kRK120));
    }
    EXPECT_TRUE(FrameRecorder::messages().empty());
    EXPECT_TRUE(argsOf("DxCtrlSetSystemChromaticity").empty());
    EXPECT_NE(ConnectionJobs::instance().find<GamutUpdateProc>(a, kMediator), nullptr);
    cleanup(a, 1);
    cleanup(b, 1);
}

class GamutRollback : public GamutWorld {
protected:
    // Sends the serial and then the product, and decodes the reply of two integers. The first is
    // the result of the chromaticity rollback, the second that of the maximum luminance, as the
    // failure test below shows.
    std::pair<int32_t, int32_t> rollback(const Monitor& m)
    {
        vora::FlexByteArray b;
        b.writeString(m.serial);
        b.writeString(m.product);
        std::vector<unsigned char> bytes(b.data(), b.data() + b.size());
        FrameRecorder::clear();
        FlexTWGamutUpdateRollback()(kMediator, bytes.data(), bytes.size());
        const auto all = FrameRecorder::messages();
        EXPECT_EQ(all.size(), 1u);
        // The EXPECT above does not stop the function, so an empty list has to be caught before
        // all[0]. No test expects -1, so the caller's comparison fails too.
        if (all.empty())
            return {-1, -1};
        EXPECT_EQ(all[0].name, "ReturnTWGamutUpdateRollback");
        EXPECT_EQ(all[0].bytes.size(), 8u);
        vora::FlexByteArray r(all[0].bytes.data(), static_cast<unsigned>(all[0].bytes.size()));
        const int32_t first = r.readInt();
        return {first, r.readInt()};
    }
};

// Changes the values first and then rolls them back, for monitors with different abilities. Where
// a monitor lacks one, the matching call must not be made at all.
TEST_F(GamutRollback, ReturnsTheFactoryValuesWhereTheMonitorHasThem)
{
    const struct {
        const Monitor* monitor;
        bool maxCandela;
        bool selfCorrection;
    } cases[] = {{&kRK120, true, false}, {&kRK111, false, false}, {&kRK122, true, true}};
    for (const auto& c : cases) {
        const char* s = c.monitor->serial;
        const char* p = c.monitor->product;
        // Read before anything is changed; the test takes what the monitor holds at this point as
        // its factory value.
        const PrimaryColours factory = chromaticity(s, p);
        PrimaryColours changed = factory;
        // The shift of 0.01 is far larger than the tolerance of 1e-9 below, so a rollback that
        // does nothing cannot pass.
        changed.red.x -= 0.01;
        ASSERT_EQ(DxCtrlSetSystemChromaticity(s, p, changed), 0);
        double factoryMax = 0;
        if (c.maxCandela) {
            ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &factoryMax), 0);
            ASSERT_EQ(DxCtrlSetMaxCandela(s, p, factoryMax + 25), 0);
        }
        DxCtrlSelfCorrectionTarget factoryTarget{};
        if (c.selfCorrection) {
            ASSERT_EQ(DxCtrlGetStandardModeSelfCorrectionTargetFactory(s, p, &factoryTarget), 0);
            DxCtrlSelfCorrectionTarget other{};
            other.active = 1;
            other.P = 1;
            other.Q = 2;
            other.R = 3;
            ASSERT_EQ(DxCtrlSetSelfCorrectionTarget(s, p, other), 0);
        }
        // Begins after the test's own set calls, so that the empty lists expected below speak for
        // the rollback alone.
        startJournal();
        EXPECT_EQ(rollback(*c.monitor), std::make_pair(0, 0)) << p;
        EXPECT_NEAR(chromaticity(s, p).red.x, factory.red.x, 1e-9) << p;
        if (c.maxCandela) {
            double max = 0;
            ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &max), 0);
            EXPECT_NEAR(max, factoryMax, 1e-9) << p;
        } else {
            EXPECT_TRUE(argsOf("DxCtrlRollbackMaxCandela").empty()) << p;
        }
        if (c.selfCorrection) {
            DxCtrlSelfCorrectionTarget now{};
            ASSERT_EQ(DxCtrlGetSelfCorrectionTarget(s, p, &now), 0);
            EXPECT_EQ(now.P, factoryTarget.P);
            EXPECT_EQ(now.R, factoryTarget.R);
        } else {
            EXPECT_TRUE(argsOf("DxCtrlSetSelfCorrectionTarget").empty()) << p;
        }
    }
}

// Lets one of the two rollbacks fail at a time and expects its code in its own place of the reply,
// with 0 in the other.
TEST_F(GamutRollback, ReportsTheMonitorsFailures)
{
    world_->addFault({"DxCtrlRollbackMaxCandela", 1, DXC_E_TOO_SMALL});
    // The monitor's DXC_E_TOO_SMALL comes back as kWhiteBlackTooClose, so this code is translated
    // on the way, while the one in the second half arrives as it was injected.
    EXPECT_EQ(rollback(kRK120), std::make_pair(0, static_cast<int32_t>(TWCode::kWhiteBlackTooClose)));
    // Without this the first fault could still be active and spoil the 0 expected for the maximum
    // luminance in the second half.
    world_->clearFaults();
    world_->addFault({"DxCtrlRollbackSystemChromaticity", 1, static_cast<int32_t>(TWCode::kColourCalculation)});
    EXPECT_EQ(rollback(kRK120), std::make_pair(static_cast<int32_t>(TWCode::kColourCalculation), 0));
    world_->clearFaults();
}
