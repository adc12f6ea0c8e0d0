// Registration of the framework's monitor commands; they come with the monitor command set.
#include "vora/FlexProcRegistration.h"

namespace vora_proc {

void AddMonitorProcs(ProcTable*) {}

} // namespace vora_proc
