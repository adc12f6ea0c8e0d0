#include "api/PCInfoCommand.h"

#include "config/DetailConfig.h"

namespace tw {
namespace rizazoru {
namespace api {

PCInfoCommand::PCInfoCommand(ClientReportResponse* response, Command* command) : ClientReportCommand(response, command)
{
}

PCInfoCommand::~PCInfoCommand() = default;

bool PCInfoCommand::doExecuteClientReport(ClientReportResponse* response, Command*)
{
    if (response->result.value != 0)
        return false;
    // 0 would poll on every tick: the server leaves the interval as it is that way.
    const unsigned int interval = response->pcInfo.PollingInterval.value;
    if (interval != 0)
        config::DetailConfig::Inst().PollingInterval = {interval, true};
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
