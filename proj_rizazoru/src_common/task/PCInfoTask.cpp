/*
 * Reports the PC to the server and acts on the answer in one of two ways. If the registration was
 * refused and the connection code in use equals the configured special code, the registration file
 * is deleted and status becomes 1; otherwise the answer goes to PCInfoCommand. Exceptions of
 * either way end in a log line and a cancelled task.
 */
#include "task/PCInfoTask.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include "api/ClientReportRequest.h"
#include "api/ClientReportResponse.h"
#include "api/PCInfoCommand.h"
#include "config/Config.h"
#include "config/DetailConfig.h"
#include "data/ResultCodes.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

bool registrationIsForgotten(const api::ClientReportResponse& response)
{
    // A refusal alone deletes nothing; the code comparison below must hold as well.
    if (response.result.value != kRegistrationRefused)
        return false;
    // Without a configured code nothing is ever deleted.
    const std::string& special = config::DetailConfig::Inst().SpecialConnectionCode.value;
    return !special.empty() && config::Config::Inst().ConnectionCode.value == special;
}

} // namespace

PCInfoTask::PCInfoTask() : TaskBase("PCInfoTask") {}

PCInfoTask::~PCInfoTask() = default;

bool PCInfoTask::runTask()
{
    // Reset first, so that a 1 from an earlier run of the same object does not remain.
    status = {0, true};
    try {
        api::ClientReportRequest request(api::ClientReportRequest::PCInfo, "", "");
        const std::string text = runServerExchange(&request);
        // runClientSession returns empty text once the program is set to exit, which counts as a
        // failure here.
        if (text.empty())
            throw Poco::Exception("Connection failed.");
        LogReceived(text);
        CheckCommandType(text, "ClientReport");
        api::ClientReportResponse response;
        response.parseXMLString(text);
        if (registrationIsForgotten(response)) {
            // The file registration reads, not a default copy that may not be the one in use.
            const std::string path = config::DetailConfig::Inst().ConfigFile.value;
            GetLogStream().warning() << "<PCInfoTask> Config is deleted. (" << path << ")" << std::endl;
            Poco::File(path).remove();
            // Set after the removal, so a remove that throws leaves status at 0 and cancels the
            // task.
            status = {1, true};
        } else {
            api::PCInfoCommand command(&response);
            if (!command.execute())
                throw Poco::Exception("Failed to execute command.");
        }
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<PCInfoTask> " << MessageOf(e) << std::endl;
        cancel();
    }
    return true;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
