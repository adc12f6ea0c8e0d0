#include "task/RegisterPCTask.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <algorithm>

#include "api/LogText.h"
#include "api/RegisterPCCommand.h"
#include "api/RegisterPCRequest.h"
#include "api/RegisterPCResponse.h"
#include "config/Connection.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

} // namespace

RegisterPCTask::RegisterPCTask() : TaskBase("RegisterPCTask") {}

RegisterPCTask::~RegisterPCTask() = default;

bool RegisterPCTask::runTask()
{
    bool result = true;
    std::string failure;
    try {
        const Poco::URI uri(config::Connection::Inst().URL.value);
        api::RegisterPCRequest request;
        const std::string text = runClientSession(uri, &request);
        if (text.empty())
            throw Poco::Exception("Connection failed.");
        GetLogStream().debug() << "[Received XML data]\n"
                               << api::CutForLog(api::MaskCodes(withoutCarriageReturns(text))) << std::endl;
        const std::string type = api::ResponseBase::PreparseCommandType(text);
        if (type != "RegisterPC")
            throw Poco::Exception("Invalid command type received. <" + api::CutForLog(type, 64) + ">");
        api::RegisterPCResponse response;
        response.parseXMLString(text);
        api::RegisterPCCommand command(&response);
        if (command.execute()) {
            GetLogStream().information() << "<RegisterPC> Session succeed." << std::endl;
        } else {
            // Accepted, yet the code could not be kept: the caller stops the server work.
            result = response.result.value != 0 || response.PCCode.value.empty();
            failure = "Failed to execute command.";
        }
    } catch (const Poco::Exception& e) {
        failure = e.message().empty() ? e.displayText() : e.message();
    }
    if (!failure.empty()) {
        GetLogStream().error() << "<RegisterPC> " << failure << std::endl;
        cancel();
    }
    GetLogStream().information() << "----------" << std::endl;
    return result;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
