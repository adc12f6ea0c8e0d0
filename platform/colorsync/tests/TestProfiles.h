// Small ICC profiles written with LittleCMS for tests: sRGB and sRGB primaries with a linear tone curve.
#pragma once

#include <lcms2.h>

#include <stdexcept>
#include <string>

namespace twqz_test_icc {

inline void save(cmsHPROFILE h, const std::string& path)
{
    bool ok = h && cmsSaveProfileToFile(h, path.c_str());
    if (h)
        cmsCloseProfile(h);
    if (!ok)
        throw std::runtime_error("cannot write test profile " + path);
}

inline void writeSRGB(const std::string& path) { save(cmsCreate_sRGBProfile(), path); }

// sRGB primaries and D65 white, gamma 1.0: its RGB is linear light.
inline void writeLinearSRGB(const std::string& path)
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(linear);
    save(h, path);
}

} // namespace twqz_test_icc
