// The pre-process command: writes the server's targets and schedule into the monitor, and may start the
// self-calibration.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class PreProcessCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // Under the self-calibration lock: the controller's pre-process.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
    // After the report: with ReflectTiming 1 and CommandResult 0 starts the self-calibration now,
    // except on the V5 controller, which times its own.
    bool doExecuteAfterClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
