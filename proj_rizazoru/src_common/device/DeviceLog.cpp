#include "device/DeviceLog.h"

#include <Poco/Logger.h>

namespace tw::netagent::device {

Poco::LogStream& DeviceLogStream()
{
    // The agent's log owns the root logger's channels; this stream only writes to it.
    static Poco::LogStream stream(Poco::Logger::root());
    return stream;
}

} // namespace tw::netagent::device
