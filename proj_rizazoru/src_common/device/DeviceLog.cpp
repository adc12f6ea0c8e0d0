/*
 * Hands monitor control the agent's shared log stream, not its own.
 */
#include "device/DeviceLog.h"

#include "utils/Logger.h"

namespace tw::rizazoru::device {

Poco::LogStream& DeviceLogStream() { return tw::netagent::GetLogStream(); }

} // namespace tw::rizazoru::device
