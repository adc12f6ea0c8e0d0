// The bound on the core's stop: a stop that finishes in time runs nothing more; one that does not leaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "StopDeadline.h"
#include "twqz_test/TempDir.h"

TEST(StopDeadlineDeathTest, AStopThatRunsOutOfTimeLeavesWithItsStatusAfterItsLastStep)
{
    // Forked where it stands, so that the child removes the very file this test made.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    twqz_test::TempDir dir;
    const std::string published = dir.file("port");
    std::ofstream(published) << "5000";
    EXPECT_EXIT(
        {
            StopDeadline deadline(100, [published] { ::unlink(published.c_str()); });
            // A thread that never ends, with what it holds still in use.
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(StopDeadline::kForcedStatus), "did not finish within 100 ms");
    EXPECT_FALSE(std::filesystem::exists(published)) << "the step before leaving did not run";
}

TEST(StopDeadline, AStopThatFinishesInTimeEndsTheCountAtOnce)
{
    std::atomic<bool> ran{false};
    auto t0 = std::chrono::steady_clock::now();
    {
        StopDeadline deadline(60000, [&ran] { ran = true; });
        deadline.finish();
        deadline.finish(); // and again, as its destructor does
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_FALSE(ran);
}
