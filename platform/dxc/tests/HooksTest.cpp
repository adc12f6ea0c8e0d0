// The world's fault injection and journal, seen from the library's callers.
#include "DxcFixture.h"

#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"
#include "twqz_test/ResultCodeAssert.h"

#include <sys/wait.h>
#include <unistd.h>

class HooksTest : public DxcFixture {};

TEST_F(HooksTest, InjectedFaultAnswersTheNthCallAndLeavesOutputsAlone)
{
    // Names the function, which of its calls to hit and the code to answer: here the second
    // DxCtrlGetGain.
    world_->addFault({"DxCtrlGetGain", 2, DXC_E_NO_DATA});
    uint32_t gain = 7;
    EXPECT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_OK);
    EXPECT_EQ(gain, 1023u);
    // Set back to a value the monitor does not hold, so an output written by the faulted call
    // would show.
    gain = 7;
    EXPECT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_E_NO_DATA);
    EXPECT_EQ(gain, 7u);
    // The fault is used up by the call it hit; the third call works again.
    EXPECT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_OK);

    // A faulted setter changes nothing; a faulted search finds nothing; a faulted create hands out nothing.
    world_->addFault({"DxCtrlSetGain", 1, DXC_E_FAILURE});
    // For a search or a "supported" query the injected code is the return value itself, so 0 means
    // none found or not supported rather than success.
    world_->addFault({"DxCtrlFind", 1, 0});
    world_->addFault({"DxCtrlCreateSelfCalTargetV5", 1, DXC_E_FAILURE});
    world_->addFault({"DxCtrlSupportedGain", 1, 0});
    // Taken before the faulted create, so an object made and then lost would show as a higher
    // count.
    std::size_t live = twqz::dxc::liveSelfCalObjects();
    EXPECT_EQ(DxCtrlSetGain(kFullS, kFullP, 5, 0), DXC_E_FAILURE);
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 0);
    EXPECT_EQ(DxCtrlCreateSelfCalTargetV5(kFullS, kFullP), nullptr);
    EXPECT_EQ(DxCtrlSupportedGain(kFullS, kFullP), 0);
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live);
    EXPECT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_OK);
    // Still the starting gain and not 5, which proves that the faulted setter stopped before
    // writing.
    EXPECT_EQ(gain, 1023u);
    EXPECT_EQ(DxCtrlSupportedGain(kFullS, kFullP), 1);
}

// The child opens its own World on the same folder, so the fault can reach the parent's library
// only through what that folder holds.
TEST_F(HooksTest, FaultSetByAnotherProcessReachesTheLibrary)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        twqz::sim::World own(folder());
        own.addFault({"DxCtrlGetSelfCalibrationState", 1, DXC_E_FAILURE});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A starting value that must survive, as the faulted call may not touch its output.
    DxCtrlSelfCalibrationState state = 5;
    EXPECT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), DXC_E_FAILURE);
    EXPECT_EQ(state, 5);
}

TEST_F(HooksTest, JournalRecordsEveryCallWithItsMonitorAndResult)
{
    world_->setJournal(true);
    // Emptied so that the count below covers just the five calls that follow.
    world_->hooks().clearJournal();
    uint32_t gain = 0;
    DxCtrlFind(nullptr, 0);
    DxCtrlSetGain(kFullS, kFullP, 900, 2);
    DxCtrlGetGain(kFullS, kFullP, &gain, 2);
    DxCtrlGetGain(kBareS, kBareP, &gain, 2);
    DxCtrlSupportedGain(kBareS, kBareP);
    auto lines = world_->hooks().journal();
    ASSERT_EQ(lines.size(), 5u);
    // The two tabs enclose an empty argument field, and the result is the number of monitors
    // found, 3, printed as eight hex digits.
    EXPECT_NE(lines[0].find("DxCtrlFind\t\t0x00000003"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("DxCtrlSetGain\t10000001 RK122 900 2\t0x00000000"), std::string::npos) << lines[1];
    // The getter's entry shows serial and product but not the channel, unlike the setter's entry
    // above.
    EXPECT_NE(lines[2].find("DxCtrlGetGain\t10000001 RK122\t0x00000000"), std::string::npos) << lines[2];
    // The journal spells the result code in hex.
    EXPECT_NE(lines[3].find("DxCtrlGetGain\t30000001 RK101\t" + twqz_test::hexCode(DXC_E_FAILURE)), std::string::npos)
        << lines[3];
    // Zero here is the answer "not supported", not a success code.
    EXPECT_NE(lines[4].find("DxCtrlSupportedGain\t30000001 RK101\t0x00000000"), std::string::npos) << lines[4];
}

TEST_F(HooksTest, CallsOfAnotherProcessLandInTheSameJournal)
{
    world_->setJournal(true);
    world_->hooks().clearJournal();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed expectation in the child would not reach the parent's test run, so the result
        // travels as the exit status. Leaving through _exit also skips the child's copy of the
        // fixture's destructor, whose release would otherwise run on the shared world.
        int32_t r = DxCtrlSetBrightnessForStep(kFullS, kFullP, 40);
        ::_exit(r == DXC_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    long step = 0;
    // Reads back what the child wrote: the stored settings are shared between processes, not just
    // the journal.
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 40);
    auto lines = world_->hooks().journal();
    // The order is certain because the parent waited for the child before making its own call.
    ASSERT_EQ(lines.size(), 2u);
    // The process id stands in the field before the function name, which tells the two callers
    // apart.
    EXPECT_NE(lines[0].find("\t" + std::to_string(child) + "\tDxCtrlSetBrightnessForStep\t10000001 RK122 40\t"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\t" + std::to_string(::getpid()) + "\tDxCtrlGetBrightnessForStep\t"), std::string::npos)
        << lines[1];
}
