// The cancel command: undoes a prepared self-calibration and marks the CAL data's schedule off.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class CancelCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // Under the self-calibration lock: the controller's cancel, then the CAL data's standard-mode
    // flag 0 and schedule timing "Off" when the monitor holds CAL data.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
