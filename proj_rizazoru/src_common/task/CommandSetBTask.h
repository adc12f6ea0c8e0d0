// The second command set of a monitor report: asset data, uploads, cancel and the remote self-calibration steps.
#pragma once

#include "task/CommandSetTask.h"

namespace tw {
namespace rizazoru {
namespace task {

class CommandSetBTask : public CommandSetTask {
public:
    explicit CommandSetBTask(api::ClientReportResponse* response, const std::string& serial = std::string(),
                             const std::string& product = std::string());
    ~CommandSetBTask() override;

    // Failures cancel the task; a report that does not get through cancels the set's commands on
    // the monitor. Always true.
    bool runTask() override;
    // Numbers 1, 2, 3, 5 and 6 get their executors, every other number the null one.
    Executor createCommand(api::ClientReportResponse* response, data::RemoteCommand::Response* command) override;
    // Turns every command of the record into a cancel and runs it; nothing of it is reported.
    void selfCalibrationCancel(data::RemoteCommand& commands);

private:
    // The upload results learn what the report could not gather.
    void checkUploads(api::ClientReportRequest& request, std::int32_t gathered);
};

} // namespace task
} // namespace rizazoru
} // namespace tw
