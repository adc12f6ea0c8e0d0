// Profile records for the profile library's tests, and reading the written profile back with LittleCMS.
#pragma once

#include <lcms2.h>

#include <string>

#include "tw/ProfileData.h"
#include "tw/ProfilePolicy.h"

namespace twcommon_test {

// sRGB-like colorants of a 100 cd/m2 white, black 0.5 cd/m2, gamma 2.2 on every channel.
tw::ProfileData completeData();
// Version 4.2, "Gamma value", luminance tag, no black reflection.
tw::ProfilePolicy policy(const std::string& version = "4.2", const std::string& tone = "Gamma value");

// The profile file opened with LittleCMS, closed when it goes.
class OpenedProfile {
public:
    explicit OpenedProfile(const std::string& path) : h(cmsOpenProfileFromFile(path.c_str(), "r")) {}
    ~OpenedProfile()
    {
        if (h)
            cmsCloseProfile(h);
    }
    OpenedProfile(const OpenedProfile&) = delete;
    OpenedProfile& operator=(const OpenedProfile&) = delete;

    const cmsCIEXYZ* xyz(cmsTagSignature tag) const { return static_cast<const cmsCIEXYZ*>(cmsReadTag(h, tag)); }
    const cmsToneCurve* curve(cmsTagSignature tag) const
    {
        return static_cast<const cmsToneCurve*>(cmsReadTag(h, tag));
    }
    cmsHPROFILE h;
};

// The languages of a localised text tag stored as raw 'mluc' ("enUS", "jaJP", ...), in order.
std::string mlucLanguages(cmsHPROFILE h, cmsTagSignature tag);

} // namespace twcommon_test
