#include "measurement/tests/MeasurementWorld.h"

#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "measurement/MeasurementProc.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ThreadGuard.h"

#include <gtest/gtest.h>

TEST_F(Measurement, NativeWindowRunReportsWhatTheSensorReads)
{
    Args args;
    run(args);

    EXPECT_EQ(progress(), (std::vector<Progress>{{2, 0, 2}, {3, 0, 2}, {6, 1, 2}, {7, 2, 2}}));
    auto all = completions();
    ASSERT_EQ(all.size(), 1u);
    vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
    ASSERT_EQ(b.readInt(), 0);
    const double patches[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& patch : patches) {
        auto want = expected(patch[0], patch[1], patch[2]);
        for (int i = 0; i < 3; ++i) {
            double got = b.readDouble();
            EXPECT_NEAR(got, want[i], 0.02 * std::fabs(want[i]) + 0.05)
                << "patch " << patch[0] << patch[1] << patch[2] << " component " << i;
        }
    }

    // The monitor's state as the monitor-control library reports it.
    MonitorParameter state;
    ASSERT_EQ(TWMonitorGetMonitorParameter(kPlainS, kPlainP, &state), 0);
    EXPECT_EQ(b.readInt(), state.brightness);
    b.readInt(); // contrast
    for (int c = 0; c < 3; ++c) {
        int32_t count = b.readInt();
        ASSERT_GE(count, 0);
        for (int i = 0; i < count; ++i)
            b.readDouble();
    }
    for (int i = 0; i < 12; ++i)
        b.readInt();
    for (int i = 0; i < 12; ++i)
        b.readDouble();
    if (DxCtrlSupported6ColorsLightness(kPlainS, kPlainP))
        for (int i = 0; i < 6; ++i)
            b.readInt();
    DxCtrlUsageTime usage{};
    DxCtrlGetUsageTime(kPlainS, kPlainP, &usage);
    EXPECT_EQ(static_cast<uint32_t>(b.readInt()), usage.hours);
    EXPECT_EQ(b.readInt(), usage.other);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.readDouble(), 0.0) << "no swing-sensor recalibration ran";
    EXPECT_EQ(b.bytesAvailable(), 0u);

    // Every settle wait in virtual time: 750 ms after each of the 7 software patches.
    int patchWaits = 0;
    for (double w : world_->clock().waits())
        patchWaits += w == 750 ? 1 : 0;
    EXPECT_EQ(patchWaits, 7);
    EXPECT_TRUE(windows_->windows().empty()) << "the patch is hidden afterwards";
}

TEST_F(Measurement, HardwarePatchRunWithTheBuiltInSensor)
{
    const char* serial = "10000001";
    void* hid = nullptr;
    void* builtIn = nullptr;
    ASSERT_GE(DxCtrlGetHIDHandle(serial, "RK122", &hid), 0);
    ASSERT_EQ(MDOpenWithHIDHandle(hid, &builtIn), MD_OK);
    FrameRecorder::setColorSensorHandle("8", builtIn);
    FrameRecorder::setScreenDeviceName("2", "2");
    Args args;
    args.sensor = "8";
    args.serial = serial;
    args.product = "RK122";
    args.screen = "2";
    run(args);

    auto all = completions();
    ASSERT_EQ(all.size(), 1u);
    vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
    ASSERT_EQ(b.readInt(), 0);
    auto sensor = world_->sensor(std::string("B") + serial);
    auto pipeline = world_->pipeline(serial);
    const double patches[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& patch : patches) {
        auto want = sensor->read(pipeline->evaluate({patch[0], patch[1], patch[2]}));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(b.readDouble(), want[i], 0.02 * std::fabs(want[i]) + 0.05)
                << "patch " << patch[0] << patch[1] << patch[2] << " component " << i;
    }
    // The hardware patch settles 400 ms; the sensor's dark calibration 1 s and 10 s; all virtual.
    int patchWaits = 0, longWaits = 0;
    for (double w : world_->clock().waits()) {
        patchWaits += w == 400 ? 1 : 0;
        longWaits += w == 10000 ? 1 : 0;
    }
    EXPECT_EQ(patchWaits, 7);
    EXPECT_EQ(longWaits, 1);
    EXPECT_TRUE(windows_->windows().empty()) << "no window for a hardware patch";
    FrameRecorder::setColorSensorHandle("8", nullptr);
    MDClose(&builtIn);
}

TEST_F(Measurement, CancelWithNoRunDoesNotStopTheNextOne)
{
    FlexTWCancelMeasurement()(kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
    end(); // nothing to end
    run(Args());
    EXPECT_EQ(onlyResult(), 0);
}

TEST_F(Measurement, PQRRequestAddsThreeDoublesAndOneInt)
{
    Args plain;
    run(plain);
    Args pqr;
    pqr.pqr = 1;
    run(pqr);
    auto all = completions();
    ASSERT_EQ(all.size(), 2u);
    vora::FlexByteArray one;
    one.writeDouble(0, 6);
    EXPECT_EQ(all[1].size(), all[0].size() + 3 * one.size() + 4);
    auto steps = progress();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), (Progress{11, 3, 3})) << "built-in white ends the PQR run";
}

TEST_F(Measurement, LStarOnRedOnlyRecalculatesTheRedLut)
{
    double before[3][256];
    for (int c = 0; c < 3; ++c)
        ASSERT_GE(DxCtrlGetLUT(kPlainS, kPlainP, c + 1, before[c], nullptr), 0);
    Args args;
    args.policy = 0;
    args.types[0] = 1;
    run(args);
    ASSERT_EQ(onlyResult(), 0);
    EXPECT_EQ(progress(), (std::vector<Progress>{{2, 0, 3}, {3, 0, 3}, {6, 1, 3}, {7, 1, 3}, {8, 2, 3}, {9, 3, 3}}));
    double after[3][256];
    for (int c = 0; c < 3; ++c)
        ASSERT_GE(DxCtrlGetLUT(kPlainS, kPlainP, c + 1, after[c], nullptr), 0);
    bool redChanged = false;
    for (int i = 0; i < 256; ++i) {
        redChanged = redChanged || after[0][i] != before[0][i];
        EXPECT_EQ(after[1][i], before[1][i]);
        EXPECT_EQ(after[2][i], before[2][i]);
    }
    EXPECT_TRUE(redChanged);
}

TEST_F(Measurement, GrayReadjustmentOnTheWorldUsesItsColumn)
{
    Args args;
    args.types[0] = args.types[1] = args.types[2] = 1;
    args.policy = 2;
    run(args);
    ASSERT_EQ(onlyResult(), 0);
    EXPECT_EQ(progress(), (std::vector<Progress>{{2, 0, 3}, {3, 0, 3}, {4, 1, 3}, {5, 1, 3}, {6, 2, 3}, {7, 3, 3}}));
}

TEST_F(Measurement, FailuresCarryOnlyTheirCode)
{
    struct Case {
        const char* what;
        std::function<void(twqz::sim::World&, Args&)> setUp;
        uint32_t code;
    };
    const Case cases[] = {
        {"a dark screen: the sensor does not see it",
         [](twqz::sim::World& w, Args&) {
             std::vector<float> zero(1024, 0.0f);
             w.display(1)->setGammaTable(zero, zero, zero);
         },
         TWCode::kWhiteBlackTooClose},
        {"a failed reading",
         [](twqz::sim::World& w, Args&) {
             w.addFault({"MDMeasureXYZ", 3, -1});
         },
         TWCode::kSensorFailure},
        {"an unknown sensor", [](twqz::sim::World&, Args& a) { a.sensor = "99"; }, TWCode::kSensorFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRecorder::clear();
        world_->display(1)->resetGammaTable();
        Args args;
        c.setUp(*world_, args);
        run(args);
        auto all = completions();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].size(), 4u);
        vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
        EXPECT_EQ(static_cast<uint32_t>(b.readInt()), c.code);
        if (c.code == TWCode::kWhiteBlackTooClose) {
            for (const Progress& p : progress())
                EXPECT_LT(p.phase, 6) << "no colour was measured";
        }
    }
}

// The front end shows the patches: its answer holds the worker while the test acts.
class HeldMeasurement : public Measurement {
protected:
    // An older system: the patches go to the front end.
    HeldMeasurement() : olderSystem_("TWQZ_SYSTEM_VERSION", "0x1075")
    {
        FrameRecorder::setSyncAnswer([this](const FrameRecorder::Message& m) {
            if (m.name == "FlexTWShowColorPatch" && !held_) {
                held_ = true;
                entered_.set_value();
                release_.get_future().wait();
            }
            return 1;
        });
    }
    ~HeldMeasurement() override
    {
        if (held_ && !released_)
            release();
        end();
    }
    void waitHeld() { ASSERT_EQ(entered_.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready); }
    void release()
    {
        released_ = true;
        release_.set_value();
    }

    twqz_test::ScopedEnv olderSystem_;
    std::atomic<bool> held_{false};
    bool released_ = false;
    std::promise<void> entered_, release_;
};

TEST_F(HeldMeasurement, SecondStartWhileRunningIsRefusedAsBusy)
{
    Args args;
    start(args);
    waitHeld();
    Args other;
    other.serial = "10000001";
    other.product = "RK122";
    start(other);
    auto early = completions();
    ASSERT_EQ(early.size(), 1u);
    vora::FlexByteArray b(early[0].data(), static_cast<unsigned>(early[0].size()));
    EXPECT_CODE(TWCode::kBusy, b.readInt());
    EXPECT_EQ(early[0].size(), 4u);
    release();
    end();
    auto all = completions();
    ASSERT_EQ(all.size(), 2u);
    vora::FlexByteArray done(all[1].data(), static_cast<unsigned>(all[1].size()));
    // This front end shows nothing: the run it was left to finish sees no screen.
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, done.readInt()) << "the running measurement was left alone";

    // Ended, a new run starts.
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::clear();
    run(args);
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, onlyResult());
    EXPECT_FALSE(progress().empty());
}

TEST_F(HeldMeasurement, CancelStopsTheRunAndPutsTheMonitorBack)
{
    int32_t hue = 0;
    ASSERT_GE(DxCtrlGetRedHue2(kPlainS, kPlainP, &hue), 0);
    Args args;
    start(args);
    waitHeld();
    FlexTWCancelMeasurement()(kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
    release();
    end();
    EXPECT_CODE(TWCode::kCancelled, onlyResult());
    int32_t after = 0;
    ASSERT_GE(DxCtrlGetRedHue2(kPlainS, kPlainP, &after), 0);
    EXPECT_EQ(after, hue);

    // The flag is cleared: the next run goes as far as the position check.
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::clear();
    run(args);
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, onlyResult());
}

TEST_F(HeldMeasurement, AConnectionThatEndedGetsNothingMore)
{
    Args args;
    const std::size_t threads = twqz_test::threadCount();
    start(args);
    waitHeld();
    // The frame releases the connection's contexts while the run goes on.
    ConnectionRegistry::connectionEnded(kMediator);
    FrameRecorder::clear();
    release();
    // Nobody else can end it: the run finishes on its own and the next start reclaims it.
    ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the run never finished";
    // Neither progress, nor a patch request, nor the completion reaches the frame.
    for (const auto& m : FrameRecorder::messages())
        ADD_FAILURE() << m.name << " sent after the connection ended";

    // A new connection at the same address is a connection of its own.
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::clear();
    run(args);
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, onlyResult());
    EXPECT_FALSE(progress().empty());
}

TEST_F(HeldMeasurement, OnlyAFinishedRunWhoseConnectionEndedGivesWayToTheNextStart)
{
    struct Case {
        const char* name;
        bool finished;        // the first run came to its end before the second request
        bool connectionEnded; // the first run's connection ended before the second request
        bool refused;         // the second request, from another connection, is answered busy
    };
    const Case cases[] = {
        {"running, its connection alive", false, false, true},
        {"running, its connection ended", false, true, true},
        {"finished, its connection alive", true, false, true},
        {"finished, its connection ended", true, true, false},
    };
    const uint32_t kNoScreen = TWCode::kWhiteBlackTooClose; // what a run comes to when this front end shows nothing
    auto request = [](void* mediator) {
        const auto bytes = Args().bytes();
        FlexTWDoMeasurement()(mediator, bytes.data(), bytes.size());
    };
    // The results of the completions that reached this connection.
    auto completionsTo = [](void* mediator) {
        std::vector<uint32_t> out;
        for (const auto& m : FrameRecorder::messages())
            if (m.name == "FlexTWMeasurementComplete" && m.mediator == mediator) {
                vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
                out.push_back(static_cast<uint32_t>(b.readInt()));
            }
        return out;
    };
    // The front end holds the run's first patch, or lets every run through.
    auto holdNextRun = [this](bool hold) {
        entered_ = std::promise<void>();
        release_ = std::promise<void>();
        held_ = !hold;
        released_ = !hold;
    };
    uintptr_t address = 0x7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* const first = reinterpret_cast<void*>(address++);
        void* const second = reinterpret_cast<void*>(address++);
        holdNextRun(!c.finished);
        FrameRecorder::clear();
        const std::size_t threads = twqz_test::threadCount();
        request(first);
        if (c.finished)
            ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the first run never finished";
        else
            waitHeld();
        if (c.connectionEnded)
            ConnectionRegistry::connectionEnded(first);
        FrameRecorder::clear();
        request(second);
        if (!c.finished)
            release();
        // Each run is ended by its own connection; one whose connection ended finishes on its own.
        if (!c.refused)
            end(second);
        else if (c.connectionEnded)
            ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the first run never finished";
        else
            end(first);
        if (!c.refused) {
            EXPECT_EQ(completionsTo(second), std::vector<uint32_t>{kNoScreen}) << "the second request ran";
            continue;
        }
        EXPECT_EQ(completionsTo(second), std::vector<uint32_t>{TWCode::kBusy});
        // After the second request, only a run still going on a live connection reports to it.
        EXPECT_EQ(completionsTo(first).size(), c.connectionEnded || c.finished ? 0u : 1u);
        // The end command still frees the job.
        FrameRecorder::clear();
        request(second);
        end(second);
        EXPECT_EQ(completionsTo(second), std::vector<uint32_t>{kNoScreen});
    }
}

TEST_F(HeldMeasurement, AnotherConnectionCanNeitherCancelNorEndTheRun)
{
    void* const other = reinterpret_cast<void*>(0x7E7E);
    Args args;
    const std::size_t threads = twqz_test::threadCount();
    start(args);
    waitHeld();
    FlexTWCancelMeasurement()(other, static_cast<const unsigned char*>(nullptr), 0ul);
    release();
    end(other);
    ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the run never finished";
    // Not cancelled: the run went on as far as this front end lets it.
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, onlyResult());

    // Not ended either: a second start is busy until its own connection ends it.
    FrameRecorder::clear();
    start(args);
    ASSERT_EQ(completions().size(), 1u);
    vora::FlexByteArray b(completions()[0].data(), static_cast<unsigned>(completions()[0].size()));
    EXPECT_CODE(TWCode::kBusy, b.readInt());
    end();
}
