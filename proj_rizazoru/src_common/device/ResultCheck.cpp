/*
 * Passes a library result through, or logs where it failed and throws.
 */
#include "device/ResultCheck.h"

#include <string>

#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"

namespace tw::rizazoru::device {

std::int32_t CheckResult(std::int32_t result, int place)
{
    if (!IsDeviceFailure(result))
        return result;
    DeviceLogStream().debug() << kMonitorLogPrefix << "Error at: " << place << std::endl;
    // The unsigned cast prints a negative code as its 32-bit value: -1 becomes 4294967295.
    throw DxErrorException("Error: " + std::to_string(static_cast<std::uint32_t>(result)) + ".", result);
}

} // namespace tw::rizazoru::device
