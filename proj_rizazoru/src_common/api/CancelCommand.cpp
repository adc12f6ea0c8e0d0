/*
 * Runs the controller's cancel and the CAL data update as one sequence inside outcomeUnderLock,
 * then builds the result record from two sources: the outcome code and the agentError the cancel
 * filled in. A cancel that fails its check raises, which skips the CAL data update.
 */
#include "api/CancelCommand.h"

#include <string>

#include "data/ResultCodes.h"
#include "device/ResultCheck.h"
#include "tw/MonitorInfo.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {
constexpr const char* kPrefix = "<Cancel> ";
} // namespace

bool CancelCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    Controller controller = controllerFor(*command);
    // Declared outside the steps so that its value survives when they end in an exception.
    unsigned agentError = 0;
    const int outcome = outcomeUnderLock(*controller, [&] {
        TW_DX_CHECK(controller->executeCancelProcess(command, &agentError));
        std::string text;
        tw::MonitorInfo record;
        readCalData(*controller, text, record);
        if (text.empty())
            return;
        tw::MonitorConfiguration& configuration = record.MonitorConfiguration.value;
        configuration.StandardModeCalibration = {0u, true};
        configuration.SelfCalibrationSchedule.value.Timing = {"Off", true};
        // The parsed data may have lacked a schedule or a configuration, so the present flags of
        // both enclosing levels are set too.
        configuration.SelfCalibrationSchedule.present = true;
        record.MonitorConfiguration.present = true;
        storeCalData(*controller, record);
    });

    std::unique_ptr<Request> result = newRecord(response, *command);
    if (agentError != 0) {
        if (agentError == AgentErrorCancelRefused)
            result->CommandResult = {ResultCancelNotPossible, true};
        else if (agentError == AgentErrorTargetAlreadyApplied)
            result->CommandResult = {ResultSelfCalibrationCanceled, true};
        result->addInformation(information_type::TWNetError, agentError);
    }
    // Comes after the agentError branch: a failing outcome overwrites the CommandResult chosen
    // there, a succeeding one leaves it.
    applyOutcome(*result, outcome, *controller, kPrefix, *command);
    storeRecord(std::move(result));
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
