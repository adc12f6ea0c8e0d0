/*
 * Makes one attempt to register the PC: request, type check, parsing, then the command that acts
 * on the answer. Exceptions and a failed command both leave a text in failure, and the common end
 * of runTask logs it and cancels.
 */
#include "task/RegisterPCTask.h"

#include <Poco/Exception.h>

#include "api/RegisterPCCommand.h"
#include "api/RegisterPCRequest.h"
#include "api/RegisterPCResponse.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

RegisterPCTask::RegisterPCTask() : TaskBase("RegisterPCTask") {}

RegisterPCTask::~RegisterPCTask() = default;

bool RegisterPCTask::runTask()
{
    bool result = true;
    std::string failure;
    try {
        api::RegisterPCRequest request;
        const std::string text = runServerExchange(&request);
        if (text.empty())
            throw Poco::Exception("Connection failed.");
        LogReceived(text);
        CheckCommandType(text, "RegisterPC");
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
        failure = MessageOf(e);
    }
    // An exception leaves result at true.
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
