// Acts on the server's answer to the PC report: takes the polling interval it may set.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class PCInfoCommand : public ClientReportCommand {
public:
    // No remote command goes with a PC report.
    explicit PCInfoCommand(ClientReportResponse* response, Command* command = nullptr);
    ~PCInfoCommand() override;

    // False when the answer's Result is not 0; a PollingInterval other than 0 becomes the option.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
