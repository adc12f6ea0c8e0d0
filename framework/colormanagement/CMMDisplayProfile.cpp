/*
 * Sets a display's colour profile and reads back the path of the current one, by two separate
 * routes. One pair of functions goes through an ozk screen created and released within the call;
 * the pair ending in WithDeprecated asks the ColorSync service inside cmm::platformCall. Both turn
 * the device id into a display with cmm::displayOf and reduce the outcome to success or a general
 * error.
 */
#include <cstdio>
#include <cstring>

#include "PlatformCall.h"
#include "colorsync/ColorSyncService.h"
#include "ozk/ozk.h"
#include "vora/ColorManagement.h"

namespace cs = twqz::colorsync;

namespace vora {

ErrorCode CMMApplyProfile(const std::string& deviceId, const char* profilePath)
{
    ozk_screen* screen = ozk_dev_screen_create(cmm::displayOf(deviceId));
    if (!screen)
        return kErrorGeneral;
    std::int32_t rc = ozk_cm_set_profile(screen, profilePath);
    // Released before the result is looked at, so success and failure both give the screen back.
    ozk_dev_screen_release(screen);
    return rc == OZK_OK ? kErrorSuccess : kErrorGeneral;
}

ErrorCode CMMGetCurrentAppliedProfilePath(const std::string& deviceId, char* buffer, unsigned long* size)
{
    ozk_screen* screen = ozk_dev_screen_create(cmm::displayOf(deviceId));
    if (!screen)
        return kErrorGeneral;
    std::int32_t rc = ozk_cm_get_profile(screen, buffer, size);
    ozk_dev_screen_release(screen);
    return rc == OZK_OK ? kErrorSuccess : kErrorGeneral;
}

ErrorCode CMMApplyProfileWithDeprecated(const std::string& deviceId, const char* profilePath)
{
    if (!profilePath)
        return kErrorGeneral;
    return cmm::platformCall([&] {
        auto profile = cs::ProfileRef::open(profilePath);
        if (!profile)
            return kErrorGeneral;
        return cs::ColorSyncService::current()->setDisplayProfile(cmm::displayOf(deviceId), *profile) ? kErrorSuccess
                                                                                                      : kErrorGeneral;
    });
}

// With a buffer, the path is cut to fit and *size stays as it was. Without one, *size receives the
// length needed, terminator included: 9 for "/a/b.icc". With neither, the result just tells
// whether there is a path.
ErrorCode CMMGetCurrentAppliedProfilePathWithDeprecated(const std::string& deviceId, char* buffer, unsigned long* size)
{
    // A buffer comes with its size, and room for at least the terminator.
    if (buffer && (!size || *size == 0))
        return kErrorGeneral;
    return cmm::platformCall([&] {
        auto profile = cs::ColorSyncService::current()->displayProfile(cmm::displayOf(deviceId));
        if (!profile)
            return kErrorGeneral;
        cs::ProfileLocation where = profile->location();
        std::string path;
        if (where.kind == cs::ProfileLocation::Kind::FileSpec) {
            // A longer file spec leaves path empty and so ends in the error below, as an unknown
            // kind does.
            if (where.path.size() <= 1023)
                path = where.path;
        } else if (where.kind == cs::ProfileLocation::Kind::Path) {
            path = where.path;
        } else {
            std::printf("prof path parse error\n");
        }
        if (path.empty())
            return kErrorGeneral;
        if (buffer) {
            // The check at the top guarantees *size is at least 1, so the subtraction cannot wrap.
            // With *size 5, "/a/b.icc" is cut to "/a/b".
            std::size_t n = std::min<std::size_t>(*size - 1, path.size());
            std::memcpy(buffer, path.data(), n);
            buffer[n] = '\0';
        } else if (size) {
            *size = path.size() + 1;
        }
        return kErrorSuccess;
    });
}

ErrorCode CMMGetDCCState(signed char*) { return kErrorSuccess; }

ErrorCode CMMSetDCCState(signed char) { return kErrorSuccess; }

} // namespace vora
