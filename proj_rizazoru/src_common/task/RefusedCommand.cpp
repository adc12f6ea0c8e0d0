/*
 * Answers a remote command without running it: doExecuteClientReport builds a result record, marks
 * it failed, logs the refusal and stores it.
 */
#include "task/RefusedCommand.h"

#include "data/ResultCodes.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

RefusedCommand::RefusedCommand(api::ClientReportResponse* response, Command* command, const std::string& setName)
    : ClientReportCommand(response, command), setName_(setName)
{
}

bool RefusedCommand::doExecuteClientReport(api::ClientReportResponse* response, Command* command)
{
    std::unique_ptr<Request> record = newRecord(response, *command);
    record->CommandResult = {ResultMonitorControlFailed, true};
    GetLogStream().error() << "<" << setName_ << "> " << monitorText(*command)
                           << "Command refused: it names another monitor than the one reported." << std::endl;
    // The record is given away here, so its fields must be filled in before this line.
    storeRecord(std::move(record));
    return true;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
