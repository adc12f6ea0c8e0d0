// The look of an emulated ICC profile: RGB from the profile to emulate into the monitor's profile, through LittleCMS.
#pragma once

#include <array>
#include <cstdint>

#include <lcms2.h>

namespace vemu {

class ProfileLook {
public:
    using Colour = std::array<double, 3>;

    // Opens both RGB profiles and the transform; VemuException when a profile cannot be read, is not
    // RGB, or the intent is not one of the four.
    ProfileLook(const char* source, const char* destination, int32_t intent, int32_t flags);
    ~ProfileLook();
    ProfileLook(const ProfileLook&) = delete;
    ProfileLook& operator=(const ProfileLook&) = delete;

    Colour map(const Colour& rgb) const;

private:
    cmsHPROFILE source_ = nullptr;
    cmsHPROFILE destination_ = nullptr;
    cmsHTRANSFORM transform_ = nullptr;
};

} // namespace vemu
