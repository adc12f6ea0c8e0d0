// Test helpers: display profiles to add device-model tags to, and reading written profiles back through LittleCMS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <lcms2.h>

#include "huecalc/ColourRecords.h"

namespace vemutest {

// The library's patch list of that type (n points per axis for the grid) and its tone list.
std::vector<RGBColour> patchList(int type, int n = 0);
std::vector<RGBColour> toneList();

// A new open RGB display profile of that version with an XYZ PCS, a description and the D50 white.
int32_t displayProfile(double version);

// A saved profile opened with LittleCMS, with its relative colorimetric transforms to and from the XYZ PCS.
class ProfileEngine {
public:
    explicit ProfileEngine(const std::string& path);
    ~ProfileEngine();
    ProfileEngine(const ProfileEngine&) = delete;
    ProfileEngine& operator=(const ProfileEngine&) = delete;

    cmsHPROFILE profile() const { return profile_; }
    bool ready() const { return toPcs_ != nullptr; }
    // New transforms (RGB 0..1 doubles, XYZ doubles) the caller deletes.
    cmsHTRANSFORM toPcs() const;
    cmsHTRANSFORM fromPcs() const;
    // The PCS value of device R, G, B on the 0..255 scale.
    cmsCIEXYZ pcs(const RGBColour& p) const;

private:
    cmsHPROFILE profile_;
    cmsHPROFILE xyz_;
    cmsHTRANSFORM toPcs_ = nullptr;
};

// What a measurement stands for in the PCS: black taken off, relative to the white, adapted to D50.
cmsCIEXYZ adaptedPcs(const XYZColour& c, const XYZColour& black, const XYZColour& white);

} // namespace vemutest
