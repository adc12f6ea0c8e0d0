// Lets sibling stand-ins add tags the engine way to a profile that is open behind a handle.
#pragma once

#include <functional>

#include <lcms2.h>

#include "profilekit/ProfileKit.h"

namespace profilekit {

class ProfileAccess {
public:
    // Runs fn on the engine profile behind handle while holding that profile's
    // lock. IccProfErrInvalidHandle when there is none; exceptions of fn pass through.
    static IccProfError withProfile(int32_t handle, const std::function<void(cmsHPROFILE)>& fn);
};

} // namespace profilekit
