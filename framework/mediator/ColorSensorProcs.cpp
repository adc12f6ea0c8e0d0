// Registration of the framework's measurement-device commands; they come with that command set.
#include "vora/FlexProcRegistration.h"

namespace vora_proc {

void AddColorSensorProcs(ProcTable*) {}

} // namespace vora_proc
