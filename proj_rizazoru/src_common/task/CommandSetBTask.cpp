/*
 * Runs the second command set of a report: it executes the commands, corrects the upload records
 * by what could be gathered from the monitor, and exchanges the report with the server. Only a
 * valid answer leads to the after-steps. If the exchange fails, or the answer has the wrong type
 * or cannot be parsed, the commands are run again as cancels and the exception goes on to the
 * outer catch, which logs it and cancels the task.
 */
#include "task/CommandSetBTask.h"

#include <Poco/Exception.h>

#include "api/AssetInfoCommand.h"
#include "api/CancelCommand.h"
#include "api/LogText.h"
#include "api/NullCommand.h"
#include "api/PostProcessCommand.h"
#include "api/PreProcessCommand.h"
#include "api/UploadMonitorInfoCommand.h"
#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

CommandSetBTask::CommandSetBTask(api::ClientReportResponse* response, const std::string& serial,
                                 const std::string& product)
    : CommandSetTask("CommandSetBTask", response, serial, product)
{
}

CommandSetBTask::~CommandSetBTask() = default;

// The number in the command picks the executor. An unknown number still gets one, so a step's
// executor is not null and the loops over the steps need no check for it.
CommandSetTask::Executor CommandSetBTask::createCommand(api::ClientReportResponse* response,
                                                        data::RemoteCommand::Response* command)
{
    switch (command->Command.value) {
    case data::RemoteCommand::Cancel: return std::make_unique<api::CancelCommand>(response, command);
    case data::RemoteCommand::AssetInfo: return std::make_unique<api::AssetInfoCommand>(response, command);
    case data::RemoteCommand::UploadMonitorInfo:
        return std::make_unique<api::UploadMonitorInfoCommand>(response, command);
    case data::RemoteCommand::PreProcess: return std::make_unique<api::PreProcessCommand>(response, command);
    case data::RemoteCommand::PostProcess: return std::make_unique<api::PostProcessCommand>(response, command);
    default: return std::make_unique<api::NullCommand>(response, command);
    }
}

// Rewrites the records in place, so afterwards the response holds cancels instead of its original
// commands. Each executor is a temporary: what it produces is dropped with it and reaches no
// request.
void CommandSetBTask::selfCalibrationCancel(data::RemoteCommand& commands)
{
    for (const auto& command : commands.responses) {
        command->Command = {data::RemoteCommand::Cancel, true};
        // A command for another monitor was never run, so there is nothing to cancel there.
        buildExecutor(command.get())->execute();
    }
}

// Works on the records already handed to the request, so executeSteps must have run before. The
// two checks are independent and the device failure is written last: with an empty store and a
// failed device code, CommandResult ends as ResultMonitorControlFailed.
void CommandSetBTask::checkUploads(api::ClientReportRequest& request, std::int32_t gathered)
{
    const std::string serial = request.monitor.MonitorSerial.value;
    const std::string product = request.monitor.MonitorProduct.value;
    for (data::RemoteCommand::Request* record :
         request.monitor.remoteCommand.requestWithType(data::RemoteCommand::UploadMonitorInfo)) {
        if (request.monitor.MonitorStore.value.empty()) {
            record->CommandResult = {ResultNoMonitorInformation, true};
            record->addInformation(information_type::TWNetError, static_cast<unsigned int>(AgentErrorNoCalData));
        }
        if (device::IsDeviceFailure(gathered)) {
            record->CommandResult = {ResultMonitorControlFailed, true};
            record->addInformation(information_type::DxError, static_cast<unsigned int>(gathered));
            Poco::SharedPtr<device::MonitorControl> controller =
                device::MonitorControl::GetMonitorControl(serial, product);
            // The throw leaves for the outer catch in runTask, so the task is cancelled before a
            // report is sent.
            if (controller.isNull())
                throw Poco::NullPointerException("No monitor control for " + product + "(" + serial + ")");
            // Starts as false, so a power state that cannot be read and leaves the variable
            // untouched counts as off.
            bool on = false;
            controller->getPower(&on);
            if (!on)
                record->addInformation(information_type::TWNetError, static_cast<unsigned int>(AgentErrorPowerOff));
            GetLogStream().error() << "<UploadMonitorInfo> " << product << "(" << serial << ") Command failed."
                                   << std::endl;
        } else {
            GetLogStream().information() << "<UploadMonitorInfo> " << product << "(" << serial << ") Command succeed."
                                         << std::endl;
        }
    }
}

bool CommandSetBTask::runTask()
{
    try {
        std::vector<Step> steps = prepareSteps();
        api::ClientReportRequest request(api::ClientReportRequest::CommandSetB, reportSerial(), reportProduct());
        executeSteps(steps, request);
        // The argument is evaluated first, so checkUploads sees the request as getMonitorInfo left
        // it, together with the device code it returned.
        checkUploads(request, request.getMonitorInfo());
        std::string text;
        try {
            text = runServerExchange(&request);
        } catch (const Poco::Exception& e) {
            // The server never learns these results, so the monitor must not keep acting on them.
            selfCalibrationCancel(response->remoteCommand);
            // Rethrown so that the outer catch still logs the failure and cancels the task;
            // finishSteps is skipped that way.
            throw;
        }
        LogReceived(text);
        try {
            CheckCommandType(text, "ClientReport");
        } catch (const Poco::Exception&) {
            selfCalibrationCancel(response->remoteCommand);
            throw;
        }
        api::ClientReportResponse answer;
        // A text that passed the type check can still fail to parse. The codes are masked before
        // the text goes into the message, because fail writes that message to the log.
        if (!answer.parseXMLString(text)) {
            selfCalibrationCancel(response->remoteCommand);
            throw Poco::Exception("Invalid response received. " + api::CutForLog(api::MaskCodes(text)));
        }
        finishSteps(steps);
    } catch (const Poco::Exception& e) {
        fail(MessageOf(e));
    }
    return true;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
