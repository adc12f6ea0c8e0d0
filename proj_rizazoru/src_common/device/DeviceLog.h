// The agent's one log stream as monitor control writes to it; every line begins "<Monitor> ".
#pragma once

#include <Poco/LogStream.h>

namespace tw::netagent::device {

// The agent's process-wide log stream (on Poco's root logger).
Poco::LogStream& DeviceLogStream();

// The component prefix of every monitor-control line.
constexpr const char* kMonitorLogPrefix = "<Monitor> ";

} // namespace tw::netagent::device
