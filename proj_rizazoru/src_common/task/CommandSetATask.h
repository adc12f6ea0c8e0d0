// The first command set of a monitor report (the self-calibration status); its answer may bring the second set.
#pragma once

#include "task/CommandSetTask.h"

namespace tw {
namespace rizazoru {
namespace task {

class CommandSetATask : public CommandSetTask {
public:
    explicit CommandSetATask(api::ClientReportResponse* response, const std::string& serial = std::string(),
                             const std::string& product = std::string());
    ~CommandSetATask() override;

    // Failures cancel the task. Always true.
    bool runTask() override;
    // Number 4 gets the status executor, every other number the null one.
    Executor createCommand(api::ClientReportResponse* response, data::RemoteCommand::Response* command) override;
    // The second set when the answer is typed CommandSetB (with commands or not), else none.
    std::unique_ptr<TaskBase> createNextTask(api::ClientReportResponse* response);
};

} // namespace task
} // namespace rizazoru
} // namespace tw
