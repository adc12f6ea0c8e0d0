// Registration of the application commands.
#include "Authorize.h"
#include "Exit.h"
#include "Version.h"
#include "vora/FlexProcRegistration.h"

namespace vora_proc {

void AddApplicationProcs(ProcTable* table)
{
    AddProc<Authorize>(table, "Authorize");
    AddProc<Exit>(table, "Exit");
    AddProc<Version>(table, "Version");
}

} // namespace vora_proc
