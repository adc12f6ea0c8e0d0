/*
 * Tests the calibration commands from request bytes to recorded replies: the layout, refused
 * starts, cancelling, and what happens when a connection ends during a run. Tests that depend on
 * timing park the worker inside a recorder callback with a Gate, act while it stands still, then
 * release it. The order is to install the callback, start the run, wait until it is held, act,
 * release, and then end the run or wait for its thread. Callbacks refer to locals of the test, so
 * they are removed once the run is over.
 */
#include "caljob/tests/CalJobFixture.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "TWResultCodes.h"
#include "caljob/CalibrationThread.h"
#include "caljob/ConnectionRegistry.h"
#include "caljob/FlexTWDoCalibration.h"
#include "caljob/FlexTWGetBackLightAndSelfCorrectionState.h"
#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "twqz_test/ThreadGuard.h"

namespace {

// Holds the worker in a send until the test lets it go.
class Gate {
public:
    // Called on the worker's thread from a recorder callback. The wait has no time limit, so the
    // test must call release before endCalibration, which waits for that same worker.
    void hold()
    {
        std::unique_lock<std::mutex> lock(m_);
        held_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return released_; });
    }
    // Returns at once if the worker is already held, since held_ stays set. The limit of 60
    // seconds turns a worker that never arrives into a failure rather than a hang.
    void waitHeld()
    {
        std::unique_lock<std::mutex> lock(m_);
        ASSERT_TRUE(cv_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; })) << "the worker never came";
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    // Neither flag is reset, so a gate serves one hold: after release, a further hold returns
    // immediately. Tests with several cases make a new gate for each.
    bool held_ = false, released_ = false;
};

// The phase is the first int of a progress message, as CalJob::progress also reads it.
int32_t phaseOf(const FrameRecorder::Message& m)
{
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return b.readInt();
}

// Holds the worker at the first report of the monitor initialisation: the engine is inside its run.
void holdInsideTheEngine(Gate& gate)
{
    // Shared, because the observer lives on after this function returns. The gate is captured by
    // reference and must outlive the observer.
    auto first = std::make_shared<bool>(true);
    FrameRecorder::setAsyncObserver([&gate, first](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWCalibrationProgress" && phaseOf(m) == 2 && *first) {
            *first = false;
            // The flag is cleared before the hold, so later reports of the same phase pass
            // straight through.
            gate.hold();
        }
    });
}

} // namespace

// Changes one conditional item per case and checks it, then checks the items behind it. A reader
// that takes an item too many or too few would fail on the later ones even if the changed item
// looked right.
TEST_F(CalJob, RequestItemsFollowTheLayout)
{
    struct Case {
        // edit alters the default request before it is written, and check looks at the item
        // concerned in what was read back.
        const char* name;
        void (*edit)(CalRequest&);
        void (*check)(const FlexTWDoCalibration::Request&);
    };
    const Case cases[] = {
        {"maximum brightness has no value", [](CalRequest& r) { r.brightnessType = 0; },
         [](const FlexTWDoCalibration::Request& q) {
             EXPECT_EQ(q.target.brightnessType, 0);
             EXPECT_EQ(q.target.brightness, 0.0);
         }},
        {"minimum brightness has no value", [](CalRequest& r) { r.brightnessType = 1; },
         [](const FlexTWDoCalibration::Request& q) { EXPECT_EQ(q.target.brightness, 0.0); }},
        {"a brightness value", [](CalRequest& r) { r.brightness = 80.5; },
         [](const FlexTWDoCalibration::Request& q) { EXPECT_DOUBLE_EQ(q.target.brightness, 80.5); }},
        {"lowest black has neither level nor chromaticity", [](CalRequest& r) { r.blackType = 0; },
         [](const FlexTWDoCalibration::Request& q) {
             EXPECT_EQ(q.target.blackLevel, 0.0);
             EXPECT_EQ(q.target.black.x, 0.0);
         }},
        {"black level alone", [](CalRequest& r) { r.blackType = 1; },
         [](const FlexTWDoCalibration::Request& q) {
             EXPECT_DOUBLE_EQ(q.target.blackLevel, 0.3);
             EXPECT_EQ(q.target.black.x, 0.0);
             EXPECT_EQ(q.target.black.y, 0.0);
         }},
        {"black level and chromaticity", [](CalRequest& r) { r.blackType = 2; },
         [](const FlexTWDoCalibration::Request& q) {
             EXPECT_DOUBLE_EQ(q.target.blackLevel, 0.3);
             EXPECT_DOUBLE_EQ(q.target.black.x, 0.31);
             EXPECT_DOUBLE_EQ(q.target.black.y, 0.32);
         }},
        {"L* red has no curve", [](CalRequest& r) { r.gammaType[0] = 1; },
         [](const FlexTWDoCalibration::Request& q) {
             // Green and blue keep type 0 and the default curve of 256 values, so their size shows
             // that the missing red curve did not shift them.
             EXPECT_EQ(q.target.gammaTypeR, 1);
             EXPECT_TRUE(q.target.trcR.empty());
             EXPECT_EQ(q.target.gammaTypeG, 0);
             EXPECT_EQ(q.target.trcG.size(), 256u);
         }},
        {"a 1024-value blue curve", [](CalRequest& r) { r.curve[2] = std::vector<double>(1024, 0.5); },
         [](const FlexTWDoCalibration::Request& q) {
             ASSERT_EQ(q.target.trcB.size(), 1024u);
             EXPECT_DOUBLE_EQ(q.target.trcB[1023], 0.5);
         }},
        {"negative gamut clipping is sign-extended", [](CalRequest& r) { r.gamutClipping = -2; },
         [](const FlexTWDoCalibration::Request& q) { EXPECT_EQ(q.target.gamutClipping, -2); }},
        {"lightness where the monitor has it",
         [](CalRequest& r) {
             // The reader asks whether this very monitor supports lightness, so the serial and
             // product must change together with the flag.
             r.serial = kFrontS;
             r.product = kFrontP;
             r.withLightness = true;
         },
         [](const FlexTWDoCalibration::Request& q) {
             EXPECT_EQ(q.target.sixColorLightness[0], 21);
             EXPECT_EQ(q.target.sixColorLightness[5], 26);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalRequest r;
        // These trailing items mostly differ from the defaults of CalRequest, so that a value read
        // from the wrong place, or not at all, shows up.
        r.policy = 2;
        r.correctionType = 3;
        r.correlationID = 8;
        r.useMatrix = true;
        r.matrixID = 9;
        r.exIndex = 4;
        r.display = "3";
        r.selfCorrection = 7;
        c.edit(r);
        vora::FlexByteArray b = r.bytes();
        const FlexTWDoCalibration::Request q = FlexTWDoCalibration::read(b);
        c.check(q);
        // Everything after the conditional items lands where it belongs.
        EXPECT_EQ(q.serial, r.serial);
        // Sensor text "1" was registered by useWorld with the handle in slot 0.
        EXPECT_EQ(q.sensor.handle, sensors_[0]);
        EXPECT_DOUBLE_EQ(q.target.white.x, 0.3127);
        EXPECT_DOUBLE_EQ(q.target.blue.y, 0.06);
        EXPECT_EQ(q.target.hlgSystemGamma, 3);
        EXPECT_EQ(q.target.sixColorHueSaturation[5].saturation, 16);
        EXPECT_EQ(q.target.policy, 2);
        EXPECT_EQ(q.sensor.correctionType, 3);
        EXPECT_EQ(q.sensor.correlationID, 8);
        EXPECT_TRUE(q.sensor.useCorrelationMatrix);
        EXPECT_EQ(q.sensor.correlationMatrixID, 9);
        EXPECT_EQ(q.sensor.exCorrectionIndex, 4);
        EXPECT_EQ(q.displayId, "3");
        EXPECT_TRUE(q.target.measureSelfCorrectionTarget);
        // Nothing may be left over: reader and writer agree on the length as well as on the order.
        EXPECT_EQ(b.bytesAvailable(), 0u);
    }
}

TEST_F(CalJob, ThresholdAndATruncatedRequest)
{
    CalRequest r;
    // Differs from the request's default of 0.5, so the check shows that the tolerance comes from
    // the message while the other thresholds are fixed.
    r.blackTolerance = 0.25;
    vora::FlexByteArray full = r.bytes();
    const FlexTWDoCalibration::Request q = FlexTWDoCalibration::read(full);
    EXPECT_EQ(q.threshold.brightnessTolerance, 1.0);
    EXPECT_EQ(q.threshold.whiteDeltaE, 0.2);
    EXPECT_EQ(q.threshold.blackLevelTolerance, 0.25);
    EXPECT_EQ(q.threshold.blackBalanceDeltaE, 0.5);
    EXPECT_EQ(q.threshold.grayDeltaELow, 0.5);
    EXPECT_EQ(q.threshold.grayDeltaEHigh, 0.3);
    EXPECT_EQ(q.threshold.gamutDeltaE, 1.0);

    // Only the sensor, tolerance, serial and product: everything else reads as zero.
    vora::FlexByteArray head;
    head.writeString("1");
    head.writeDouble(0.25, 6);
    head.writeString(kPlainS);
    head.writeString(kPlainP);
    // read itself accepts the short data; refusing it is left to operator(), which checks
    // shortRead afterwards.
    const FlexTWDoCalibration::Request t = FlexTWDoCalibration::read(head);
    EXPECT_EQ(t.product, kPlainP);
    EXPECT_EQ(t.target.brightnessType, 0);
    // Zero is also the type that announces a curve, so the reader does look for one here and gets
    // an empty one from the exhausted data.
    EXPECT_EQ(t.target.gammaTypeR, 0);
    EXPECT_TRUE(t.target.trcR.empty());
    EXPECT_EQ(t.displayId, "");
    EXPECT_FALSE(t.target.measureSelfCorrectionTarget);
}

TEST_F(CalJob, RequestsThatStartNoRun)
{
    struct Case {
        const char* name;
        int channel;
        int32_t type;
    };
    // A type other than 0 and 1 arrives without the curve it would need.
    for (const Case& c : {Case{"red type 2", 0, 2}, Case{"green type -1", 1, -1}, Case{"blue type 7", 2, 7}}) {
        // Drops the messages of the previous case, so that the single expected reply belongs to
        // this one.
        FrameRecorder::clear();
        CalRequest r;
        r.gammaType[c.channel] = c.type;
        // Writer and reader both skip the curve for these types, so the request is complete and
        // the refusal does not come from the check for truncated data.
        doCalibration(r);
        EXPECT_EQ(startReplies(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kMonitorFailure)}) << c.name;
        // With no run this has nothing to wait for. Had one been started by mistake, it would be
        // finished here, so the two checks for missing messages would catch it.
        endCalibration();
        EXPECT_TRUE(sent("FlexTWCalibrationComplete").empty()) << c.name;
        EXPECT_TRUE(sent("FlexTWCalibrationProgress").empty()) << c.name;
    }
}

TEST_F(CalJob, ASecondRequestBeforeTheEndIsRefusedAndChangesNothing)
{
    // The two requests differ in brightness type, serial and mediator, so the completion shows
    // whether any part of the refused one got into the run.
    CalRequest first;
    first.brightnessType = 0; // "Max"
    CalRequest second;
    second.brightnessType = 1; // "Min"
    second.serial = kShortS;
    doCalibration(first);
    doCalibration(second, reinterpret_cast<void*>(0x77));
    endCalibration();
    // The first start is accepted with 0 and the second is answered kBusy, in that order.
    EXPECT_EQ(startReplies(), (std::vector<int32_t>{0, static_cast<int32_t>(TWCode::kBusy)}));
    auto all = sent("FlexTWCalibrationComplete");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].mediator, kMediator);
    // The default request has neither lightness nor self-correction, hence both flags are false.
    const Completion c = Completion::parse(all[0].bytes, false, false);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.brightnessText, "Max");
    // The last three characters of the first request's serial, 20000001; the second request named
    // 1234.
    EXPECT_EQ(c.serialPart, "001");

    // Once ended, the job takes the next request.
    FrameRecorder::clear();
    // The run has already been ended, so this extra end must be harmless and leave the job ready
    // for the next start.
    endCalibration();
    doCalibration(first);
    endCalibration();
    EXPECT_EQ(startReplies(), std::vector<int32_t>{0});
    EXPECT_EQ(completionResults(), std::vector<int32_t>{0});
}

TEST_F(CalJob, CancelReachesTheEngineThatRuns)
{
    // Each case pairs a sensor with a monitor and its display so that a different engine does the
    // work; the cancel has to reach all three.
    struct Case {
        const char* name;
        const char* sensor;
        const char* serial;
        const char* product;
        const char* display;
    };
    const Case cases[] = {
        {"base engine", "1", kPlainS, kPlainP, "3"},
        {"front-sensor engine", "304", kFrontS, kFrontP, "2"},
        {"calibration-sequence library", "158", kLibS, kLibP, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder::clear();
        Gate gate;
        // Installed before the start, because the worker can report before doCalibration has
        // returned.
        holdInsideTheEngine(gate);
        CalRequest r;
        r.sensor = c.sensor;
        r.serial = c.serial;
        r.product = c.product;
        r.display = c.display;
        // The request's layout follows the monitor: lightness only where it has them.
        r.withLightness = DxCtrlSupported6ColorsLightness(c.serial, c.product) != 0;
        doCalibration(r);
        // From here until the release the worker stands in its first report of phase 2, so the
        // cancel arrives in the middle of the run whatever the thread timing.
        gate.waitHeld();
        cancelCalibration();
        gate.release();
        endCalibration();
        // The observer refers to the gate of this case, so it goes before the gate does. The
        // worker has finished by then.
        FrameRecorder::setAsyncObserver(nullptr);
        EXPECT_EQ(completionResults(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kCancelled)});
    }
    // A cancel stops only the run it came in: the next one runs to its end.
    FrameRecorder::clear();
    CalRequest r;
    // Uses the default request, and a result of 0 shows that the cancelled runs left no cancel
    // pending.
    EXPECT_EQ(run(r).result, 0);
}

TEST_F(CalJob, CancelBeforeTheEngineStartsEndsTheRunAtOnce)
{
    {
        // Patches go to the front end, which holds the run's first patch until the cancel came.
        twqz_test::ScopedEnv version("TWQZ_SYSTEM_VERSION", "1");
        // With software patches the worker asks the front end to show each patch, which gives the
        // test a place to hold it before the engine starts.
        configure(true);
        Gate gate;
        bool first = true;
        FrameRecorder::setSyncAnswer([&](const FrameRecorder::Message& m) {
            // Just the first patch request is held; later ones, and requests of other names, are
            // answered 1 at once.
            if (m.name == "FlexTWShowColorPatch" && first) {
                first = false;
                gate.hold();
            }
            return 1;
        });
        doCalibration(CalRequest());
        gate.waitHeld();
        cancelCalibration();
        gate.release();
        endCalibration();
        FrameRecorder::setSyncAnswer(nullptr);
        EXPECT_EQ(completionResults(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kCancelled)});
        // The preset mode call serves as the sign that the engine began. The journal was cleared
        // when the world was set up, so the count covers this run.
        EXPECT_EQ(calls("DxCtrlSetPresetMode"), 0) << "the engine never started";
        EXPECT_TRUE(sent("FlexTWCalibrationProgress").empty());
    }
    // A cancel while no run is active is nothing to the next run.
    FrameRecorder::clear();
    configure(false);
    // Sent with no run to receive it; the run after it must still finish with 0.
    cancelCalibration();
    EXPECT_EQ(run(CalRequest()).result, 0);
}

TEST_F(CalJob, AConnectionThatEndedGetsNothingMore)
{
    // An address of its own, so that the connection which ends is not the one the fixture uses by
    // default.
    void* const gone = reinterpret_cast<void*>(0x6060);
    {
        // The front end holds the engine's first patch; meanwhile its connection ends.
        twqz_test::ScopedEnv version("TWQZ_SYSTEM_VERSION", "1");
        configure(true);
        Gate gate;
        int shows = 0;
        FrameRecorder::setSyncAnswer([&](const FrameRecorder::Message& m) {
            // The first patch is shown before the engine starts, as the previous test relies on,
            // so the second is the engine's first.
            if (m.name == "FlexTWShowColorPatch" && ++shows == 2)
                gate.hold();
            return 1;
        });
        // Counted before the start, so that the count returning to this value means that the
        // worker has finished.
        const std::size_t threads = twqz_test::threadCount();
        doCalibration(CalRequest(), gone);
        gate.waitHeld();
        ASSERT_FALSE(sent("FlexTWCalibrationProgress").empty()) << "the engine has started reporting";
        // The worker is parked, so nothing is recorded between this and the end of the connection.
        // Whatever appears afterwards was sent too late.
        FrameRecorder::clear();
        // The frame releases the connection's contexts while the run goes on.
        ConnectionRegistry::connectionEnded(gone);
        gate.release();
        // Nobody else can end it: the run finishes on its own and the next start reclaims it.
        ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the run never finished";
        FrameRecorder::setSyncAnswer(nullptr);
    }
    // Neither the job's messages nor its patch delegate's requests reach the frame.
    for (const auto& m : FrameRecorder::messages()) {
        EXPECT_NE(m.kind, FrameRecorder::BytesAsync) << m.name << " sent after the connection ended";
        EXPECT_NE(m.kind, FrameRecorder::BytesSync) << m.name << " requested after the connection ended";
    }
    EXPECT_TRUE(sent("FlexTWCalibrationComplete").empty());

    // A new connection at the same address is a connection of its own.
    configure(false);
    FrameRecorder::clear();
    // This start finds a finished run that nobody ended, and has to reclaim it before it can begin
    // its own.
    doCalibration(CalRequest(), gone);
    endCalibration(gone);
    EXPECT_EQ(completionResults(), std::vector<int32_t>{0});
    EXPECT_EQ(sent("FlexTWCalibrationComplete").at(0).mediator, gone);
}

TEST_F(CalJob, OnlyAFinishedRunWhoseConnectionEndedGivesWayToTheNextStart)
{
    // Covers the four combinations of finished or running with an ended or live connection. Just
    // the last lets another connection start, because a run still going holds the job and a
    // finished one waits for its own connection to end it.
    struct Case {
        const char* name;
        bool finished;        // the first run came to its end before the second request
        bool connectionEnded; // the first run's connection ended before the second request
        int32_t reply;        // to the second request, from another connection
    };
    const Case cases[] = {
        {"running, its connection alive", false, false, static_cast<int32_t>(TWCode::kBusy)},
        {"running, its connection ended", false, true, static_cast<int32_t>(TWCode::kBusy)},
        {"finished, its connection alive", true, false, static_cast<int32_t>(TWCode::kBusy)},
        {"finished, its connection ended", true, true, 0},
    };
    // The results of the completions that reached this connection.
    auto completionsTo = [&](void* mediator) {
        std::vector<int32_t> out;
        for (const auto& m : sent("FlexTWCalibrationComplete"))
            if (m.mediator == mediator) {
                vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
                out.push_back(b.readInt());
            }
        return out;
    };
    // Patches go to the front end, which holds a running worker in the engine's first patch.
    twqz_test::ScopedEnv version("TWQZ_SYSTEM_VERSION", "1");
    configure(true);
    // What a run that was let start comes to here (this front end shows no patch the sensor sees).
    const int32_t ran = run(CalRequest()).result;
    ASSERT_NE(ran, static_cast<int32_t>(TWCode::kBusy));
    uintptr_t address = 0x7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New addresses for each case, 0x7100 and 0x7101 for the first, 0x7102 and 0x7103 for the
        // next, so no case meets the connection state of another.
        void* const first = reinterpret_cast<void*>(address++);
        void* const second = reinterpret_cast<void*>(address++);
        Gate gate;
        int shows = 0;
        FrameRecorder::setSyncAnswer([&](const FrameRecorder::Message& m) {
            // A case that needs a finished run is never held; the others stop at the engine's
            // first patch.
            if (!c.finished && m.name == "FlexTWShowColorPatch" && ++shows == 2)
                gate.hold();
            return 1;
        });
        FrameRecorder::clear();
        const std::size_t threads = twqz_test::threadCount();
        doCalibration(CalRequest(), first);
        // The thread is gone here but the run has not been ended, and that is the state these
        // cases are about.
        if (c.finished)
            ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the first run never finished";
        else
            gate.waitHeld();
        if (c.connectionEnded)
            ConnectionRegistry::connectionEnded(first);
        // Removes the first request's reply, and its completion if it has finished, so that what
        // follows counts only what comes after the second request.
        FrameRecorder::clear();
        doCalibration(CalRequest(), second);
        EXPECT_EQ(startReplies(), std::vector<int32_t>{c.reply});
        // Released after the second request was answered, so the first run was certainly still
        // going when that request came in.
        gate.release();
        // Each run is ended by its own connection; one whose connection ended finishes on its own.
        if (c.reply == 0)
            endCalibration(second);
        else if (c.connectionEnded)
            ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the first run never finished";
        else
            endCalibration(first);
        FrameRecorder::setSyncAnswer(nullptr);
        if (c.reply == 0) {
            EXPECT_EQ(completionsTo(second), std::vector<int32_t>{ran}) << "the second request ran";
            continue;
        }
        EXPECT_TRUE(completionsTo(second).empty()) << "the refused request started nothing";
        // After the second request, only a run still going on a live connection reports to it.
        EXPECT_EQ(completionsTo(first).size(), c.connectionEnded || c.finished ? 0u : 1u);
        // The end command still frees the job.
        FrameRecorder::clear();
        // In the case of a running worker whose connection ended, that worker has finished since,
        // so this same request is now accepted without any end command.
        doCalibration(CalRequest(), second);
        endCalibration(second);
        EXPECT_EQ(startReplies(), std::vector<int32_t>{0});
        EXPECT_EQ(completionsTo(second), std::vector<int32_t>{ran});
    }
}

TEST_F(CalJob, BackLightAndSelfCorrectionState)
{
    // timing is written to the monitor first unless it is -1, flag is the expected answer, and
    // timeRead tells whether the lighting time can be read at all.
    struct Case {
        const char* name;
        const char* serial;
        const char* product;
        int32_t timing; // -1: schedule left alone
        int32_t flag;
        bool timeRead;
    };
    const Case cases[] = {
        {"self-correction with a schedule", kFrontS, kFrontP, 1, 1, true},
        {"self-correction, schedule off", kFrontS, kFrontP, 0, 0, true},
        {"no self-correction", kPlainS, kPlainP, -1, 0, false},
        {"unknown monitor", "99999999", "RK111", -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.timing >= 0) {
            DxCtrlSelfCalibrationSchedule s{};
            s.timing = c.timing;
            ASSERT_GE(DxCtrlSetSelfCalibrationSchedule(c.serial, c.product, s), 0);
        }
        // The value the handler starts with, and the one it must report when the monitor gives no
        // time.
        int32_t expectedTime = 65535;
        if (c.timeRead) {
            // Read directly from the monitor, so the test compares with the simulated value
            // without fixing a number.
            ASSERT_GE(DxCtrlGetBackLightLightingTime(c.serial, c.product, &expectedTime), 0);
        }
        FrameRecorder::clear();
        vora::FlexByteArray a;
        a.writeString(c.serial);
        a.writeString(c.product);
        EXPECT_FALSE(FlexTWGetBackLightAndSelfCorrectionState()(kMediator, a.data(), a.size()));
        auto replies = sent("ReturnFlexTWGetBackLightAndSelfCorrectionState");
        ASSERT_EQ(replies.size(), 1u);
        vora::FlexByteArray b(replies[0].bytes.data(), static_cast<unsigned>(replies[0].bytes.size()));
        // The reply is the flag followed by the time, and nothing else.
        EXPECT_EQ(b.readInt(), c.flag);
        EXPECT_EQ(b.readInt(), expectedTime);
        EXPECT_EQ(b.bytesAvailable(), 0u);
    }
}

TEST_F(CalJob, AnotherConnectionCanNeitherCancelNorEndTheRun)
{
    void* const other = reinterpret_cast<void*>(0x7E7E);
    Gate gate;
    holdInsideTheEngine(gate);
    // The run is watched by its thread count, because ending it through the owner would hide
    // whether the other connection's end had any effect.
    const std::size_t threads = twqz_test::threadCount();
    doCalibration(CalRequest());
    gate.waitHeld();
    // Sent while the worker is held inside the engine, when a cancel from the owner would take
    // effect.
    cancelCalibration(other);
    gate.release();
    endCalibration(other);
    // The other connection's end is not expected to wait for the run, so the test waits for the
    // worker itself before it reads the results.
    ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the run never finished";
    FrameRecorder::setAsyncObserver(nullptr);
    // A cancel that got through would have produced kCancelled, and a result of 0 shows that the
    // run went to its end.
    EXPECT_EQ(completionResults(), std::vector<int32_t>{0}) << "the other connection's cancel stopped the run";

    // Still not ended: its own connection is refused a second run until it ends this one.
    FrameRecorder::clear();
    doCalibration(CalRequest());
    // The worker has returned, yet the job stays busy: had the other connection's end counted,
    // this start would be answered 0.
    EXPECT_EQ(startReplies(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kBusy)});
    // The owner's end frees the job, which the full run below confirms.
    endCalibration();
    FrameRecorder::clear();
    EXPECT_EQ(run(CalRequest()).result, 0);
}
