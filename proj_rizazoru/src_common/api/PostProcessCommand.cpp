/*
 * Has the controller carry out a post-process command, then saves the calibration-mode results
 * with the command's configuration as CAL data and makes the profiles from them. All of this runs
 * in one callable under outcomeUnderLock, which gives back a single code. The record is built from
 * that code afterwards and stored whatever the code is.
 */
#include "api/PostProcessCommand.h"

#include <string>

#include "clock/Clock.h"
#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"
#include "tw/CalibrationModeResult.h"
#include "tw/MonitorInfo.h"
#include "utils/ModeProfiles.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {
constexpr const char* kPrefix = "<PostProcess> ";
} // namespace

bool PostProcessCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    Controller controller = controllerFor(*command);
    // Before the lock is asked for, so this second is not spent holding it.
    twqz::clock::wait(kSettleWaitMs);
    unsigned agentError = 0;
    const int outcome = outcomeUnderLock(*controller, [&] {
        // The CAL data is read before the monitor changes: data that cannot be read back would be
        // replaced by a record without the monitor's UUID and results.
        std::string text;
        tw::MonitorInfo record;
        readCalData(*controller, text, record);
        TW_DX_CHECK(controller->executePostProcess(command));
        TW_DX_CHECK(controller->disableAutoGlimmer());
        tw::CalibrationModeResult results;
        // Needs the CAL data read above: CorrelationInfo comes from there, while the configuration
        // comes from the command.
        TW_DX_CHECK(controller->getCalibrationModeResult(command->MonitorConfiguration.value,
                                                         record.CorrelationInfo.value, results, &agentError));
        record.MonitorConfiguration = {command->MonitorConfiguration.value, true};
        record.CalibrationModeResult = {results, true};
        storeCalData(*controller, record);
        // The new CAL data is already stored here, so a failure to make the profiles does not take
        // it back.
        if (CreateProfilesWithMonitorInfo(controller->serial(), controller->product(),
                                          record.MonitorConfiguration.value.ColorModeSettings.value,
                                          results) != ProfileFolderDone)
            throw DxErrorException("The profiles could not be made.", device::kDeviceFailure);
    });

    std::unique_ptr<Request> result = newRecord(response, *command);
    // Only getCalibrationModeResult sets this, so it stays 0 when an earlier step ends the work.
    if (agentError != 0)
        result->addInformation(information_type::TWNetError, agentError);
    applyOutcome(*result, outcome, *controller, kPrefix, *command);
    storeRecord(std::move(result));
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
