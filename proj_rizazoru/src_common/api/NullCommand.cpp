#include "api/NullCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

bool NullCommand::doExecuteClientReport(ClientReportResponse*, Command*) { return true; }

} // namespace api
} // namespace rizazoru
} // namespace tw
