// Stands for a remote command that names another monitor than the one reported: runs nothing, reports a failure.
#pragma once

#include <string>

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace task {

class RefusedCommand : public api::ClientReportCommand {
public:
    // setName prefixes the error line.
    RefusedCommand(api::ClientReportResponse* response, Command* command, const std::string& setName);

    // A record with CommandResult 0x40000001; no monitor is touched.
    bool doExecuteClientReport(api::ClientReportResponse* response, Command* command) override;

private:
    std::string setName_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
