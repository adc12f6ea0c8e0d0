/*
 * Sends device id and removal requests to functions the frame may provide, and applying to the
 * helper program or a test's replacement for it. That replacement is the only shared state,
 * guarded by g_lock.
 */
#include "profile/ProfileScreens.h"

#include <cstring>
#include <mutex>

#include "ovframe/OVFrame.h"
#include "utility/TWProfileHelperProcess.h"

// Resolved from the frame when it loads the plug-in; a build without them answers failure.
#pragma weak OVFrameScreenGetDeviceID
#pragma weak OVFrameScreenRemoveProfile

namespace {

std::mutex g_lock;
ProfileScreens::HelperApply g_apply;

} // namespace

bool ProfileScreens::deviceIdOf(const std::string& screenId, std::string& deviceId)
{
    // An unresolved weak function has a null address, so it must be tested before the call.
    if (!OVFrameScreenGetDeviceID)
        return false;
    char buffer[256] = {0};
    if (!OVFrameScreenGetDeviceID(screenId.c_str(), buffer))
        return false;
    deviceId.assign(buffer, ::strnlen(buffer, sizeof buffer));
    return true;
}

bool ProfileScreens::removeProfile(const std::string& screenId, const std::string& path)
{
    return OVFrameScreenRemoveProfile && OVFrameScreenRemoveProfile(screenId.c_str(), path.c_str()) != 0;
}

bool ProfileScreens::applyThroughHelper(const std::string& serial, const std::string& product, const std::string& path)
{
    HelperApply apply;
    {
        // Copied under the lock but called outside it, so a replacement may run long or call
        // setHelperApply without blocking.
        std::lock_guard<std::mutex> guard(g_lock);
        apply = g_apply;
    }
    if (apply)
        return apply(serial.c_str(), product.c_str(), path.c_str());
    return TW_CMMApplyProfileWithSerialWith64bitProcess(serial.c_str(), product.c_str(), path.c_str());
}

void ProfileScreens::setHelperApply(HelperApply apply)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_apply = std::move(apply);
}
