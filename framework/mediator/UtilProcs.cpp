// Registration of the utility commands.
#include "FlexEcho.h"
#include "FlexEchoDelay.h"
#include "vora/FlexProcRegistration.h"

namespace vora_proc {

void AddUtilProcs(ProcTable* table)
{
    AddProc<FlexEcho>(table, "FlexEcho");
    AddProc<FlexEchoDelay>(table, "FlexEchoDelay");
}

} // namespace vora_proc
