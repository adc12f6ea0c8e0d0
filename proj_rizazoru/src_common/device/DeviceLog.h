// The agent's one log stream as monitor control writes to it; every line begins "<Monitor> ".
#pragma once

#include <Poco/LogStream.h>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The calling thread's stream of the agent's log.
Poco::LogStream& DeviceLogStream();

// The component prefix of every monitor-control line.
constexpr const char* kMonitorLogPrefix = "<Monitor> ";

} // namespace tw::rizazoru::device
