/*
 * Asks the controller how the monitor's self-calibration went and stores the answer as a record.
 * The command's serial and product decide between the V5 and the standard-mode query. When the
 * status says the run failed, a CancelCommand ends it before the record is built. The outcome of
 * the query, the outcome of fetching the result data and the status itself are kept apart, since
 * each affects the record or the log in its own way.
 */
#include "api/SelfCalibrationStatusCommand.h"

#include "api/CancelCommand.h"
#include "data/ResultCodes.h"
#include "data/SelfCalibrationResult.h"
#include "device/DeviceResultCodes.h"
#include "dxc/DxCtrl.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {
constexpr const char* kPrefix = "<SelfCalibrationStatus> ";
} // namespace

bool SelfCalibrationStatusCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    Controller controller = controllerFor(*command);
    const bool v5 = DxCtrlSupportedSelfCalibrationV5(command->serial.value.c_str(), command->product.value.c_str());
    ResultCode status = ResultSucceeded;
    unsigned selfCalibrationError = 0;
    unsigned agentError = 0;
    // Tells whether the query itself worked. The status cannot show that, because it starts as
    // ResultSucceeded.
    const int statusOutcome =
        v5 ? controller->getSelfCalibrationStatus(&status, &selfCalibrationError, &agentError)
           : controller->getStandardModeSelfCalibrationStatus(&status, &selfCalibrationError, &agentError);

    data::SelfCalibrationResult selfCalibrationResult;
    int resultOutcome = device::kDeviceOk;
    if (status == ResultSelfCalibrationFailed) {
        GetLogStream().warning() << kPrefix << monitorText(*command) << "SelfCalibration error." << std::endl;
        // Only V5 has result data to fetch here, and it is fetched before the cancel below.
        if (v5)
            resultOutcome = controller->getSelfCalibrationResultData(selfCalibrationResult);
        // The cancel reports nothing of its own here; it only ends the failed run on the monitor.
        CancelCommand cancel(response, command);
        // The return value is not used: a cancel that fails does not keep the record below from
        // being stored.
        cancel.execute();
    }

    std::unique_ptr<Request> result = newRecord(response, *command);
    result->CommandResult = {static_cast<unsigned>(status), true};
    if (agentError != 0)
        result->addInformation(information_type::TWNetError, agentError);
    if (selfCalibrationError != 0) {
        result->addInformation(information_type::SelfCalibrationError, selfCalibrationError);
        if (v5) {
            // A failed fetch costs only the result data; the status and the error numbers still go
            // into the record.
            if (!device::IsDeviceFailure(resultOutcome))
                result->selfCalibrationResult = {selfCalibrationResult, true};
            else
                GetLogStream().warning() << kPrefix << monitorText(*command)
                                         << "Failed to get SelfCalibration result. (" << resultOutcome << ")"
                                         << std::endl;
        }
    }
    // After a failed query the status may still be its starting ResultSucceeded, so the lines
    // below are skipped; "SelfCalibration is executed." could otherwise be logged for a monitor
    // that gave no answer.
    if (device::IsDeviceFailure(statusOutcome)) {
        reportFailure(*result, statusOutcome, *controller, kPrefix, *command);
    } else {
        const char* line = nullptr;
        switch (status) {
        case ResultSucceeded: line = "SelfCalibration is executed."; break;
        case ResultSelfCalibrationCanceled: line = "SelfCalibration is canceled."; break;
        case ResultSelfCalibrationNotExecuted: line = "SelfCalibration is not executed yet."; break;
        // ResultSelfCalibrationFailed ends up here without a line, as its warning was logged
        // above.
        default: break;
        }
        if (line)
            GetLogStream().information() << kPrefix << monitorText(*command) << line << std::endl;
    }
    storeRecord(std::move(result));
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
