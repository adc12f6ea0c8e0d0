/*
 * Checks that the clock functions reach whichever back end is installed, that a stop cuts waits
 * short, and that long waits are split into slices. The default clock belongs to a simulated world
 * set up for each test. Some tests install a recording clock instead, which notes waits without
 * sleeping, so they can compare exact lists. The stop test switches the world to real time and
 * measures elapsed time against wide limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "clock/Clock.h"
#include "clock/ClockBackend.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

using twqz::clock::ClockBackend;

namespace {

// Returns from each wait at once; the fixed time of 42 shows that a reading came from here and not
// from the world.
class RecordingClock : public ClockBackend {
public:
    void wait(double ms) override { waits.push_back(ms); }
    double nowMs() override { return 42.0; }

    std::vector<double> waits;
};

class ClockSeam : public ::testing::Test {
protected:
    ClockSeam() { world_ = sim_.install(twqz_test::WorldBuilder::standard()); }
    // The slot outlives the test, so a clock left installed would carry over into the next one.
    ~ClockSeam() override { ClockBackend::install(nullptr); }

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
};

} // namespace

TEST_F(ClockSeam, DefaultBackEndIsTheWorldsVirtualClock)
{
    double t0 = twqz::clock::nowMs();
    EXPECT_EQ(t0, twqz::sim::SimClock::kStartMs);
    twqz::clock::wait(500);
    twqz::clock::wait(-3); // a negative wait is recorded as none
    EXPECT_EQ(twqz::clock::nowMs(), t0 + 500);
    EXPECT_EQ(world_->clock().waits(), (std::vector<double>{500, 0}));
}

TEST_F(ClockSeam, InstalledBackEndReceivesTheWaitsAndNullBringsTheWorldBack)
{
    auto recording = std::make_shared<RecordingClock>();
    ClockBackend::install(recording);
    EXPECT_EQ(ClockBackend::current(), recording);
    twqz::clock::wait(250);
    twqz::clock::wait(7000);
    EXPECT_EQ(twqz::clock::nowMs(), 42.0);
    EXPECT_EQ(recording->waits, (std::vector<double>{250, 7000}));
    EXPECT_TRUE(world_->clock().waits().empty());

    ClockBackend::install(nullptr);
    EXPECT_NE(ClockBackend::current(), recording);
    twqz::clock::wait(100);
    EXPECT_EQ(world_->clock().waits(), (std::vector<double>{100}));
    EXPECT_EQ(twqz::clock::nowMs(), twqz::sim::SimClock::kStartMs + 100);
}

TEST_F(ClockSeam, AStopEndsTheWaitUnderWayAndLaterOnesUntilItEnds)
{
    // Virtual waits would return at once, so real time is needed for the stop to find a wait under
    // way.
    world_->setTimeScale(1);
    typedef std::chrono::steady_clock Steady;
    auto t0 = Steady::now();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        twqz::clock::beginStop();
    });
    twqz::clock::wait(60000);
    stopper.join();
    // Far below the 60 seconds asked for, yet loose enough for a slow machine.
    EXPECT_LT(Steady::now() - t0, std::chrono::seconds(10));
    EXPECT_TRUE(twqz::clock::stopping());

    // Nested stops: the outer one still holds after the inner one ends.
    twqz::clock::beginStop();
    twqz::clock::endStop();
    EXPECT_TRUE(twqz::clock::stopping());
    auto t1 = Steady::now();
    twqz::clock::wait(60000);
    EXPECT_LT(Steady::now() - t1, std::chrono::seconds(10));

    // The count went 1, 2, 1 and now drops to 0; the extra call must not push it below zero, or
    // the next stop would go unnoticed.
    twqz::clock::endStop();
    twqz::clock::endStop(); // without a stop: nothing
    EXPECT_FALSE(twqz::clock::stopping());
    auto t2 = Steady::now();
    twqz::clock::wait(30);
    EXPECT_GE(Steady::now() - t2, std::chrono::milliseconds(30));
}

TEST_F(ClockSeam, WhileStoppingAnInstalledBackEndGetsNoWaitsButHearsTheStop)
{
    struct StopRecordingClock : RecordingClock {
        void interrupt(bool stopping) override { stops.push_back(stopping); }
        std::vector<bool> stops;
    };
    auto recording = std::make_shared<StopRecordingClock>();
    ClockBackend::install(recording);
    twqz::clock::beginStop();
    twqz::clock::wait(250);
    twqz::clock::endStop();
    twqz::clock::wait(100);
    EXPECT_EQ(recording->waits, (std::vector<double>{100}));
    // The wait inside the stop never reaches the back end, but both ends of the stop do, in order.
    EXPECT_EQ(recording->stops, (std::vector<bool>{true, false}));
}

TEST_F(ClockSeam, AWaitInSlicesEndsWithinASliceOfItsEnd)
{
    auto recording = std::make_shared<RecordingClock>();
    ClockBackend::install(recording);
    EXPECT_TRUE(twqz::clock::waitUnless(250, [] { return false; }));
    EXPECT_EQ(recording->waits, (std::vector<double>{100, 100, 50}));

    // Asked before each slice: the end seen after the second slice stops the rest.
    recording->waits.clear();
    // The list's size doubles as the cancel signal: it is asked at sizes 0, 1 and 2, and the third
    // answer ends the wait after 200 of 5000 ms.
    EXPECT_FALSE(twqz::clock::waitUnless(5000, [&] { return recording->waits.size() == 2; }));
    EXPECT_EQ(recording->waits, (std::vector<double>{100, 100}));

    recording->waits.clear();
    // A zero wait has no slices, so its result comes from the one question after the loop. In the
    // next call the first question already ends it, before anything is waited.
    EXPECT_TRUE(twqz::clock::waitUnless(0, [] { return false; }));
    EXPECT_FALSE(twqz::clock::waitUnless(300, [] { return true; }));
    EXPECT_TRUE(recording->waits.empty());
}
