// The executor of a command number this agent does not run: it reports nothing.
#pragma once

#include "api/ClientReportCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class NullCommand : public ClientReportCommand {
public:
    using ClientReportCommand::ClientReportCommand;

    // True, with no record and no monitor access.
    bool doExecuteClientReport(ClientReportResponse* response, Command* command) override;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
