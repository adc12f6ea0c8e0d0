/*
 * Sends the fixture's setup, begin, end and cleanup commands to the simulated RK119 and compares
 * the recorded replies with what the monitor then holds. The first test reads the system
 * chromaticity before the run, after it and after the cleanup, which shows which step writes. The
 * second sends cancels while no sequence is running and expects both updates on the same handle to
 * succeed.
 */
#include <gtest/gtest.h>

#include "dxc/DxCtrl.h"
#include "gamutupdate/tests/GamutWorld.h"

class GamutLibraryRun : public GamutWorld {};

TEST_F(GamutLibraryRun, RK119RunsTheSequenceLibraryAndReportsItsStepsOfFive)
{
    const char* s = kRK119.serial;
    const char* p = kRK119.product;
    // The fixture leaves the colorimeter on display 1, and RK119 is on display 4.
    world_->placeSensor("SIM000001", kRK119.display, -1, -1);
    PrimaryColours factory{};
    ASSERT_EQ(DxCtrlGetSystemChromaticity(s, p, &factory), 0);

    const int32_t handle = run(beginFor(kRK119));
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(done[0].result, 0);
    const std::vector<double>& v = done[0].values;
    // The expected red (0.670, 0.320) and white (0.310, 0.325) are the primaries the fixture's
    // world gives RK119.
    EXPECT_NEAR(v[0], 0.670, 0.01);
    EXPECT_NEAR(v[1], 0.320, 0.01);
    EXPECT_NEAR(v[6], 0.310, 0.01);
    EXPECT_NEAR(v[7], 0.325, 0.01);
    EXPECT_GT(v[9], 0.0);
    EXPECT_EQ(v[12], 0.0) << "no built-in white outside the edition that asks for it";

    // The library's codes 2, 4, 10, 20, 0x8000 and 21 are steps 0 to 5 of 5; its other codes show nothing.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(progress(), expected);

    // Outside that edition the library writes nothing itself: the clean-up does.
    PrimaryColours before{};
    ASSERT_EQ(DxCtrlGetSystemChromaticity(s, p, &before), 0);
    EXPECT_EQ(before.red.x, factory.red.x);
    // The 0 asks for the commit of the measured values.
    cleanup(handle, 0);
    PrimaryColours written{};
    ASSERT_EQ(DxCtrlGetSystemChromaticity(s, p, &written), 0);
    EXPECT_NEAR(written.red.x, v[0], 1e-5);
    EXPECT_NEAR(written.white.y, v[7], 1e-5);
    double max = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &max), 0);
    EXPECT_NEAR(max, v[9], 1e-3);
}

TEST_F(GamutLibraryRun, ACancelWithoutARunningSequenceLeavesTheNextRunAlone)
{
    world_->placeSensor("SIM000001", kRK119.display, -1, -1);
    const int32_t handle = setup();
    cancel(handle); // nothing prepared yet
    begin(handle, beginFor(kRK119));
    end(handle);
    cancel(handle); // the sequence has ended
    begin(handle, beginFor(kRK119));
    end(handle);
    const auto done = completions();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].result, 0);
    EXPECT_EQ(done[1].result, 0);
    cleanup(handle, 1);
}
