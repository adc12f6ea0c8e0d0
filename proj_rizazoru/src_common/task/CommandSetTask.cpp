/*
 * Holds the steps both command sets go through, in a fixed order: prepareSteps builds the
 * executors, executeSteps runs them and moves their records into the request, and finishSteps
 * completes the successful ones after the exchange. A Step keeps a plain pointer to its record
 * while ownership may move to the request, so the request has to live until finishSteps is done.
 */
#include "task/CommandSetTask.h"

#include <Poco/Exception.h>

#include "task/RefusedCommand.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

CommandSetTask::CommandSetTask(const std::string& name, api::ClientReportResponse* response, const std::string& serial,
                               const std::string& product)
    : TaskBase(name), response(response), serial_(serial), product_(product)
{
}

CommandSetTask::~CommandSetTask() = default;

// An empty serial_ switches the monitor check off; otherwise serial and product must both match.
CommandSetTask::Executor CommandSetTask::buildExecutor(data::RemoteCommand::Response* command)
{
    // The lock held is for one monitor: a command naming another is never run on it.
    const bool otherMonitor =
        !serial_.empty() && (command->serial.value != serial_ || command->product.value != product_);
    if (otherMonitor)
        return std::make_unique<RefusedCommand>(response, command, name.value);
    return createCommand(response, command);
}

std::vector<CommandSetTask::Step> CommandSetTask::prepareSteps()
{
    if (!response->hasRemoteCommand || response->remoteCommand.responses.empty())
        throw Poco::Exception("No command contains in response.");
    std::vector<Step> steps;
    for (const auto& command : response->remoteCommand.responses) {
        Step step;
        step.executor = buildExecutor(command.get());
        step.executor->executeBefore();
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string CommandSetTask::reportSerial() const
{
    // front() relies on prepareSteps having thrown for an empty list, so call that first.
    return serial_.empty() ? response->remoteCommand.responses.front()->serial.value : serial_;
}

std::string CommandSetTask::reportProduct() const
{
    return serial_.empty() ? response->remoteCommand.responses.front()->product.value : product_;
}

void CommandSetTask::executeSteps(std::vector<Step>& steps, api::ClientReportRequest& request)
{
    for (Step& step : steps) {
        if (!step.executor->execute())
            continue;
        // The pointer is taken before takeRequest gives the record away, since finishSteps still
        // reads the result through it. A step whose execute returns false keeps a null record and
        // gets no executeAfter.
        step.record = step.executor->request();
        if (step.record != nullptr && step.record->Command.value != 0)
            request.monitor.remoteCommand.appendRequest(step.executor->takeRequest());
    }
}

void CommandSetTask::finishSteps(std::vector<Step>& steps)
{
    for (Step& step : steps) {
        if (step.record != nullptr && step.record->CommandResult.value == ResultSucceeded)
            step.executor->executeAfter();
        // A record that was not handed over may go with its executor, so it must not be read after
        // this.
        step.executor.reset();
    }
}

void CommandSetTask::fail(const std::string& message)
{
    GetLogStream().error() << "<" << name.value << "> " << message << std::endl;
    cancel();
}

} // namespace task
} // namespace rizazoru
} // namespace tw
