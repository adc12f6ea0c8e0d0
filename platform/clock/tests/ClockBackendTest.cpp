#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "clock/Clock.h"
#include "clock/ClockBackend.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

using twqz::clock::ClockBackend;

namespace {

class RecordingClock : public ClockBackend {
public:
    void wait(double ms) override { waits.push_back(ms); }
    double nowMs() override { return 42.0; }

    std::vector<double> waits;
};

class ClockSeam : public ::testing::Test {
protected:
    ClockSeam() { world_ = sim_.install(twqz_test::WorldBuilder::standard()); }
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
