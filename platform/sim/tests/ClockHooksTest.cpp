/*
 * Exercises the simulated world's clock, its interruptible waits, the fault hooks and the call
 * journal, all on the world the fixture provides. The free functions take no world argument, yet
 * the tests read their effect through world_, so both work on the same state. Another process is
 * played by a second World opened on the same folder, and once by a real forked child, so what
 * passes between them goes through that folder. Interrupts are counted and name no world either,
 * so a test that raises them must resume them before it ends.
 */
#include "SimFixture.h"

#include "sim/Hooks.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/SimResultCodes.h"
#include "sim/WorldConfig.h"
#include "twqz_test/ResultCodeAssert.h"

#include <atomic>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace twqz::sim;

TEST_F(SimFixture, VirtualWaitsAdvanceTheSharedClockAndAreRecorded)
{
    SimClock& clock = world_->clock();
    clock.clearWaits();
    double t0 = clock.nowMs();
    // Clearing the recorded waits leaves the time alone, so a fresh world still stands at its
    // start value here.
    EXPECT_EQ(t0, SimClock::kStartMs);
    auto wall0 = std::chrono::steady_clock::now();
    twqz::sim::wait(500);
    twqz::sim::wait(3000);
    // The two waits add up to 3.5 s, so finishing in under 3 s of real time shows that they moved
    // the clock without sleeping.
    EXPECT_LT(std::chrono::steady_clock::now() - wall0, std::chrono::seconds(3));
    EXPECT_EQ(clock.nowMs(), t0 + 3500);
    EXPECT_EQ(clock.waits(), (std::vector<double>{500, 3000}));
    // Another process's view of the world sees the same clock, and can move it.
    World other(folder());
    EXPECT_EQ(other.clock().nowMs(), t0 + 3500);
    other.clock().advance(60000);
    // 500 + 3000 + 60000 = 63500: the first view picks up the other's advance without being
    // reopened.
    EXPECT_EQ(clock.nowMs(), t0 + 63500);
}

TEST_F(SimFixture, MeasurementTimeGoesThroughTheWait)
{
    world_->setMeasurementMs(250);
    world_->clock().clearWaits();
    world_->sensor("SIM000001")->measure();
    // Exactly one entry of 250 means the sensor spends its measuring time in the simulated wait
    // and nowhere else.
    EXPECT_EQ(world_->clock().waits(), (std::vector<double>{250}));
}

TEST_F(SimFixture, RealTimeWaitSleeps)
{
    world_->setTimeScale(1);
    auto t0 = std::chrono::steady_clock::now();
    twqz::sim::wait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

TEST_F(SimFixture, InterruptedWaitsEndNowAndReturnAtOnceUntilResumed)
{
    world_->setTimeScale(1);
    world_->setMeasurementMs(60000);
    auto t0 = std::chrono::steady_clock::now();
    // The delay lets measure() get into its 60 s wait before the interrupt arrives. Should the
    // interrupt come first, the wait returns at once and the time limit below still holds.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        twqz::sim::interruptWaits();
    });
    // A sensor reading that takes a minute, cut short.
    world_->sensor("SIM000001")->measure();
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    // Nested: one resume of two leaves waits interrupted.
    twqz::sim::interruptWaits();
    // The stopper thread raised one interrupt and the line above a second; this resume leaves one
    // standing, so the next wait must not sleep.
    twqz::sim::resumeWaits();
    auto t1 = std::chrono::steady_clock::now();
    twqz::sim::wait(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(10));
    // Takes back the last interrupt, so waits sleep again from here on.
    twqz::sim::resumeWaits();
    twqz::sim::resumeWaits(); // one too many changes nothing
    auto t2 = std::chrono::steady_clock::now();
    twqz::sim::wait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - t2, std::chrono::milliseconds(30));
}

TEST_F(SimFixture, AHangingOrSpinningCallComesBackOnlyOnceItsFaultIsCleared)
{
    for (auto action : {FaultSpec::Action::Hang, FaultSpec::Action::Spin}) {
        SCOPED_TRACE(FaultSpec::actionName(action));
        // The fault is set for the second call, so the first enter() below passes on the test's
        // own thread and the one in the helper thread is caught.
        world_->addFault({"DxCtrlGetGain", 2, 0, action});
        // Another process's view of the world reads the action back.
        EXPECT_EQ(World(folder()).config()->faults.at(0).action, action);
        Hooks& hooks = world_->hooks();
        EXPECT_FALSE(hooks.enter("DxCtrlGetGain"));
        // Atomic because the helper thread writes it while this thread reads it.
        std::atomic<bool> back{false};
        std::thread call([&] {
            EXPECT_FALSE(hooks.enter("DxCtrlGetGain")) << "the call runs once it is let go";
            back = true;
        });
        // Gives the helper time to reach the fault; if enter() did not hold it, back would be true
        // by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(back);
        // Other calls go on meanwhile.
        EXPECT_FALSE(hooks.enter("DxCtrlSetGain"));
        // Has to come before join(): the helper returns only once the fault is gone, and joining
        // first would wait forever.
        world_->clearFaults();
        call.join();
        EXPECT_TRUE(back);
    }
}

TEST_F(SimFixture, AFaultWithAnUnknownActionIsACorruptWorld)
{
    const std::string xml =
        R"(<world version="1"><hooks><fault function="DxCtrlGetGain" action="stall"/></hooks></world>)";
    try {
        WorldConfig::parse(xml, "world.xml");
        ADD_FAILURE() << "parsed";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), SimError::Kind::Corrupt);
        // The message must name the offending attribute, so that someone with a hand-written world
        // file can find the mistake.
        EXPECT_NE(std::string(e.what()).find("action"), std::string::npos) << e.what();
    }
}

TEST_F(SimFixture, FaultAnswersTheNthCallOnly)
{
    Hooks& hooks = world_->hooks();
    EXPECT_FALSE(hooks.enter("DxCtrlSetGain")); // no faults: nothing counted
    // Counting starts with the fault. The call above does not count, the next DxCtrlSetGain is
    // number 1, DxCtrlGetGain has no share in the count, and the following DxCtrlSetGain is number
    // 2 and gets the code. Number 3 passes again.
    world_->addFault({"DxCtrlSetGain", 2, twqz::sim::kBadArgument});
    EXPECT_FALSE(hooks.enter("DxCtrlSetGain"));
    EXPECT_FALSE(hooks.enter("DxCtrlGetGain"));
    EXPECT_EQ(hooks.enter("DxCtrlSetGain"), twqz::sim::kBadArgument);
    EXPECT_FALSE(hooks.enter("DxCtrlSetGain"));
    world_->clearFaults();
    EXPECT_FALSE(hooks.enter("DxCtrlSetGain"));
}

TEST_F(SimFixture, FaultSetByAnotherProcessReachesThisOne)
{
    pid_t k = ::fork();
    ASSERT_GE(k, 0);
    if (k == 0) {
        // The child opens its own World instead of using the inherited one, so the parent can
        // learn of the fault and the journal switch only through the folder. It leaves by _exit,
        // which runs no destructors or exit handlers, so both changes must already be stored by
        // then.
        World own(folder());
        own.addFault({"MDMeasureXYZ", 1, twqz::sim::kFailure});
        own.setJournal(true);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(k, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(world_->hooks().enter("MDMeasureXYZ"), twqz::sim::kFailure);
    world_->hooks().record("MDMeasureXYZ", "handle=1", twqz::sim::kFailure);
    auto lines = world_->hooks().journal();
    ASSERT_EQ(lines.size(), 1u);
    // The journal spells the result code in hex.
    EXPECT_NE(lines[0].find("MDMeasureXYZ\thandle=1\t" + twqz_test::hexCode(twqz::sim::kFailure)), std::string::npos)
        << lines[0];
}

TEST_F(SimFixture, JournalIsOffByDefaultAndRecordsWaitsWhenOn)
{
    world_->hooks().record("DxCtrlFind", "", 2);
    EXPECT_TRUE(world_->hooks().journal().empty());
    world_->setJournal(true);
    // The entry made while the journal was off is dropped, not kept for later: only this one and
    // the wait make up the two lines.
    world_->hooks().record("DxCtrlFind", "", 2);
    twqz::sim::wait(100);
    auto lines = world_->hooks().journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("DxCtrlFind"), std::string::npos);
    EXPECT_NE(lines[1].find("wait\t100"), std::string::npos);
    world_->hooks().clearJournal();
    EXPECT_TRUE(world_->hooks().journal().empty());
}

TEST_F(SimFixture, ALongRunKeepsOnlyTheLatestWaits)
{
    SimClock& clock = world_->clock();
    clock.clearWaits();
    const std::size_t extra = 10;
    // The waits are 1, 2, 3 and so on, so each value tells its own position. With 10 more than the
    // limit, 1 to 10 fall out and 11 becomes the oldest one kept.
    for (std::size_t i = 0; i < SimClock::kKeptWaits + extra; ++i)
        clock.wait(static_cast<double>(i + 1));
    const std::vector<double> kept = clock.waits();
    ASSERT_EQ(kept.size(), SimClock::kKeptWaits);
    EXPECT_EQ(kept.front(), static_cast<double>(extra + 1));
    EXPECT_EQ(kept.back(), static_cast<double>(SimClock::kKeptWaits + extra));
}
