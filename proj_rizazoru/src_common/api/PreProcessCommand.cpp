#include "api/PreProcessCommand.h"

#include "data/ResultCodes.h"
#include "device/ResultCheck.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {
constexpr const char* kPrefix = "<PreProcess> ";
// The controller whose monitor starts its own self-calibration at the time the target names.
constexpr const char* kSelfTimedKind = "SelfCalibrationSelfV5";
} // namespace

bool PreProcessCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    Controller controller = controllerFor(*command);
    // The schedule the pre-process writes counts from the monitor's own clock.
    controller->setSelfCalibrationClockTimeNow();
    unsigned agentError = 0;
    const int outcome =
        outcomeUnderLock(*controller, [&] { TW_DX_CHECK(controller->executePreProcess(command, &agentError)); });

    std::unique_ptr<Request> result = newRecord(response, *command);
    applyOutcome(*result, outcome, *controller, kPrefix, *command);
    if (agentError != 0)
        result->addInformation(information_type::TWNetError, agentError);
    storeRecord(std::move(result));
    return true;
}

bool PreProcessCommand::doExecuteAfterClientReport(ClientReportResponse*, Command* command)
{
    if (command->ReflectTiming.value != 1 || storedResult() != ResultSucceeded)
        return true;
    Controller controller = controllerFor(*command);
    if (controller->monitorType() != kSelfTimedKind)
        controller->executeSelfCalibrationImmediately();
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
