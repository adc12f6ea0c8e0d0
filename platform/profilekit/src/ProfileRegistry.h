// The table of open profiles behind the integer handles, and the engine context they share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <lcms2.h>

#include "IccProfile.h"

namespace profilekit {

class ProfileRegistry {
public:
    static ProfileRegistry& instance();
    ~ProfileRegistry();

    cmsContext context() const { return context_; }
    int32_t add(std::shared_ptr<IccProfile> profile);
    // Null when the handle names no open profile.
    std::shared_ptr<IccProfile> find(int32_t handle) const;
    bool remove(int32_t handle);

private:
    ProfileRegistry();

    cmsContext context_;
    mutable std::mutex mutex_;
    std::map<int32_t, std::shared_ptr<IccProfile>> profiles_;
    int32_t next_ = 1;
};

} // namespace profilekit
