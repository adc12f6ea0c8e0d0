/*
 * Pins the numbers of command results, agent errors, profile outcomes and remote commands, along
 * with the text of three information types. Both tests walk tables of literals, so a renumbered
 * constant fails here even though the code still compiles. The tests share no state and can run in
 * either order.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/RemoteCommand.h"
#include "data/ResultCodes.h"

namespace {

using namespace tw::netagent;

// Each table as the server and the host read it: the numbers are the interface.
TEST(ResultCodesTest, CommandResultsAgentErrorsAndProfileOutcomes)
{
    const struct {
        unsigned int code;
        unsigned int expected;
    } results[] = {
        {ResultSucceeded, 0u},
        {ResultMonitorControlFailed, 0x40000001u},
        {ResultSelfCalibrationNotExecuted, 0x40000002u},
        {ResultSelfCalibrationFailed, 0x40000003u},
        {ResultSelfCalibrationCanceled, 0x40000004u},
        {ResultCancelNotPossible, 0x40000005u},
        {ResultNoMonitorInformation, 0x40000006u},
        {AgentErrorPreProcessRefused, 70001u},
        {AgentErrorTargetAlreadyApplied, 70002u},
        {AgentErrorCancelRefused, 70004u},
        {AgentErrorTargetNotApplied, 70005u},
        {AgentErrorNoCalData, 70030u},
        {AgentErrorPowerOff, 70100u},
        {static_cast<unsigned int>(ErrorCodeProfileApplied), 0u},
        {static_cast<unsigned int>(ErrorCodeProfileApplyFailed), 1u},
        {static_cast<unsigned int>(ErrorCodeProfileFileMissing), 2u},
    };
    // The expectations do not stop the loop, so one run reports all the rows that have drifted.
    for (const auto& r : results)
        EXPECT_EQ(r.code, r.expected);
    EXPECT_STREQ(information_type::DxError, "DxError");
    EXPECT_STREQ(information_type::TWNetError, "TWNetError");
    EXPECT_STREQ(information_type::SelfCalibrationError, "SelfCalibrationError");
}

TEST(ResultCodesTest, CommandNumbersAndPriorities)
{
    const struct {
        unsigned int command;
        unsigned int number;
        unsigned int priority;
    } commands[] = {
        {data::RemoteCommand::Cancel, 1, 211},
        {data::RemoteCommand::AssetInfo, 2, 200},
        {data::RemoteCommand::UploadMonitorInfo, 3, 201},
        {data::RemoteCommand::SelfCalibrationStatus, 4, 110},
        {data::RemoteCommand::PreProcess, 5, 210},
        {data::RemoteCommand::PostProcess, 6, 212},
    };
    for (const auto& c : commands) {
        // Adds the expected number to a failure message, because the two expectations below read
        // the same for each row.
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.command, c.number);
        EXPECT_EQ(data::RemoteCommand::priorityOf(c.command), c.priority);
    }
    // Numbers outside 1 to 6, up to the largest unsigned value, must give priority 0, which lies
    // below 110, the lowest priority in the table.
    for (unsigned int other : {0u, 7u, 9u, 0xFFFFFFFFu})
        EXPECT_EQ(data::RemoteCommand::priorityOf(other), 0u);
}

} // namespace
