/*
 * Runs the first command set of a report: it executes the commands, sends their records to the
 * server and, if the answer asks for it, runs the second set at once. The steps come from
 * CommandSetTask; this class picks the executors and decides on the follow-up. Any Poco exception
 * on the way, or a cancelled second set, ends in fail, so callers learn of a failure from the
 * cancelled flag and not from the return value.
 */
#include "task/CommandSetATask.h"

#include <Poco/Exception.h>

#include "api/NullCommand.h"
#include "api/SelfCalibrationStatusCommand.h"
#include "task/CommandSetBTask.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// ClientReportResponse::type of an answer that carries the second set.
constexpr int kTypeCommandSetB = 2;

} // namespace

CommandSetATask::CommandSetATask(api::ClientReportResponse* response, const std::string& serial,
                                 const std::string& product)
    : CommandSetTask("CommandSetATask", response, serial, product)
{
}

CommandSetATask::~CommandSetATask() = default;

CommandSetTask::Executor CommandSetATask::createCommand(api::ClientReportResponse* response,
                                                        data::RemoteCommand::Response* command)
{
    if (command->Command.value == data::RemoteCommand::SelfCalibrationStatus)
        return std::make_unique<api::SelfCalibrationStatusCommand>(response, command);
    return std::make_unique<api::NullCommand>(response, command);
}

std::unique_ptr<TaskBase> CommandSetATask::createNextTask(api::ClientReportResponse* answer)
{
    if (answer->type.value != kTypeCommandSetB)
        return nullptr;
    // The new task keeps the plain pointer to the answer, so it must run and be destroyed while
    // the answer still exists; runTask does both inside the answer's scope.
    return std::make_unique<CommandSetBTask>(answer, reportSerial(), reportProduct());
}

bool CommandSetATask::runTask()
{
    try {
        std::vector<Step> steps = prepareSteps();
        api::ClientReportRequest request(api::ClientReportRequest::CommandSetA, reportSerial(), reportProduct());
        executeSteps(steps, request);
        request.getMonitorInfo();
        const std::string text = runServerExchange(&request);
        LogReceived(text);
        CheckCommandType(text, "ClientReport");
        api::ClientReportResponse answer;
        answer.parseXMLString(text);
        // The after-steps of this set run before the second set starts, and only once the server's
        // answer passed the type check.
        finishSteps(steps);
        if (std::unique_ptr<TaskBase> next = createNextTask(&answer)) {
            next->run();
            // runTask of the second set returns true even on failure, so the flag is what tells;
            // the throw cancels this task as well.
            if (next->isCancelled())
                throw Poco::Exception("Failed to run task. <" + next->name.value + ">");
        }
    } catch (const Poco::Exception& e) {
        fail(MessageOf(e));
    }
    return true;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
