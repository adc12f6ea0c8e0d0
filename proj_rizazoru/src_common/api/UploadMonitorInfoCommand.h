// The monitor-information upload command: its record says 0; the report itself carries the information.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class UploadMonitorInfoCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // A record with CommandResult 0; no monitor access, no log line.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
