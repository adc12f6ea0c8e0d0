#include "api/UploadMonitorInfoCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

bool UploadMonitorInfoCommand::doExecuteClientReport(ClientReportResponse* response, Command* command)
{
    storeRecord(newRecord(response, *command));
    return true;
}

} // namespace api
} // namespace rizazoru
} // namespace tw
