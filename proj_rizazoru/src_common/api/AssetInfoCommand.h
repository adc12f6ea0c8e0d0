// The asset-information command: writes the server's eight asset texts into the monitor's CAL data when they differ.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class AssetInfoCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // False, reporting nothing, for a controller without serial or product or a command without
    // asset information.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
