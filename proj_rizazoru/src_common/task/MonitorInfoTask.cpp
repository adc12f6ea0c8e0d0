/*
 * Posts one monitor's information to the server and then runs the command set that the answer asks
 * for, all inside a single runTask call. The answer's command type is checked before it is parsed,
 * and createNextTask turns the parsed response into a follow-up task. Problems travel as Poco
 * exceptions to one handler that logs and cancels, so callers learn the outcome from isCancelled
 * and not from the return value.
 */
#include "task/MonitorInfoTask.h"

#include <Poco/Exception.h>

#include "api/ClientReportRequest.h"
#include "device/DeviceResultCodes.h"
#include "task/CommandSetATask.h"
#include "task/CommandSetBTask.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// ClientReportResponse::type values.
constexpr int kTypeCommandSetA = 1;
constexpr int kTypeCommandSetB = 2;

} // namespace

MonitorInfoTask::MonitorInfoTask(const std::string& serial, const std::string& product, bool detail)
    : TaskBase("MonitorInfoTask"), serial{serial, true}, product{product, true}, detail{detail, true}
{
}

MonitorInfoTask::~MonitorInfoTask() = default;

std::unique_ptr<TaskBase> MonitorInfoTask::createNextTask(api::ClientReportResponse* response)
{
    if (response->remoteCommand.responses.empty())
        return nullptr;
    if (response->type.value == kTypeCommandSetB)
        return std::make_unique<CommandSetBTask>(response, serial.value, product.value);
    if (response->type.value == kTypeCommandSetA)
        return std::make_unique<CommandSetATask>(response, serial.value, product.value);
    // Another type value, for example 3, gives no task even when the answer holds commands, and
    // runTask then ends without cancelling.
    return nullptr;
}

bool MonitorInfoTask::runTask()
{
    try {
        api::ClientReportRequest request(detail.value ? api::ClientReportRequest::DetailMonitorInfo
                                                      : api::ClientReportRequest::SimpleMonitorInfo,
                                         serial.value, product.value);
        // A failed device read stops here, before anything is posted.
        if (device::IsDeviceFailure(request.getMonitorInfo()))
            throw Poco::Exception("Cannot get monitor info.");
        const std::string text = runServerExchange(&request);
        LogReceived(text);
        CheckCommandType(text, "ClientReport");
        api::ClientReportResponse response;
        response.parseXMLString(text);
        // The next task gets a pointer to the local response, so it has to run inside this block.
        if (std::unique_ptr<TaskBase> next = createNextTask(&response)) {
            next->run();
            if (next->isCancelled())
                throw Poco::Exception("Failed to run task. <" + next->name.value + ">");
        }
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<MonitorInfoTask> " << MessageOf(e) << std::endl;
        cancel();
    }
    return true;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
