// The self-calibration status command: how the last self-calibration went, cancelling it on an error.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class SelfCalibrationStatusCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // The V5 status, or the standard-mode status on other monitors; on a self-calibration error
    // the result data (V5) and a cancel.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
