// The post-process command: applies the server's configuration, records the results as CAL data and remakes the
// profiles.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class PostProcessCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // The settle wait, then under the self-calibration lock: the controller's post-process, the
    // calibration-mode results, the CAL data and the per-mode profiles.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;

    // The wait before the monitor is touched, in milliseconds.
    static constexpr double kSettleWaitMs = 1000;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
