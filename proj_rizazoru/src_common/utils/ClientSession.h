// The process-wide flag that tells whether an exchange with the management server is running.
#pragma once

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// Written on the agent's thread and read on the host's, so every write is seen at once.
void SetRunningClientSession(bool running);
bool GetRunningClientSession();

} // namespace rizazoru
} // namespace tw
