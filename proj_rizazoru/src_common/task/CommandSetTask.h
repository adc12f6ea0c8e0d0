// What the two command sets share: executors built per remote command, their results gathered into one report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/ClientReportCommand.h"
#include "api/ClientReportRequest.h"
#include "api/ClientReportResponse.h"
#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class CommandSetTask : public TaskBase {
public:
    using Executor = std::unique_ptr<api::ClientReportCommand>;

    // The response is not owned and outlives the task. With a serial and product the set runs on
    // that monitor only (the one whose lock the caller holds).
    CommandSetTask(const std::string& name, api::ClientReportResponse* response, const std::string& serial,
                   const std::string& product);
    ~CommandSetTask() override;

    // The set's executor of one remote command.
    virtual Executor createCommand(api::ClientReportResponse* response, data::RemoteCommand::Response* command) = 0;

    api::ClientReportResponse* response;

protected:
    // One executor with the record it made, which the report may own by now.
    struct Step {
        Executor executor;
        const data::RemoteCommand::Request* record = nullptr;
    };

    // Throws "No command contains in response." without commands; else one executor per command,
    // in order, each after executeBefore. A command for another monitor gets a refusal instead.
    std::vector<Step> prepareSteps();
    // The report's monitor: the locked one, else that of the first command.
    std::string reportSerial() const;
    std::string reportProduct() const;
    // Runs every executor and hands each record with a Command other than 0 to the request.
    static void executeSteps(std::vector<Step>& steps, api::ClientReportRequest& request);
    // executeAfter for each executor whose record has CommandResult 0; then all are deleted.
    static void finishSteps(std::vector<Step>& steps);
    // The error line "<name> message" and the cancelled flag.
    void fail(const std::string& message);
    // createCommand, or a refusal for a command that names another monitor than the set's.
    Executor buildExecutor(data::RemoteCommand::Response* command);

private:
    std::string serial_;
    std::string product_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
