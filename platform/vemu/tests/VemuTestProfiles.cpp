/*
 * Fetches patch lists from the device-model library, builds RGB display profiles, and reads saved
 * profiles back through LittleCMS so that tests can compare PCS values. The list helpers ask for a
 * count, size a vector to it and have the library fill it. ProfileEngine opens its two profiles
 * first and builds one device-to-PCS transform from them, which pcs() then reuses. LIBVEMU and
 * IccProf results go through EXPECT_EQ, which records a failure but lets the helper run on and
 * return what it has.
 */
#include "VemuTestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "profilekit/ProfileKit.h"
#include "vemu/LibVemu.h"

namespace vemutest {

std::vector<RGBColour> patchList(int type, int n)
{
    const int grid[3] = {n, n, n};
    int count = 0;
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(grid, type, &count), LIBVEMU_OK);
    // A negative count is clamped to 0, because the cast to size_t would turn -1 into a huge size.
    std::vector<RGBColour> p(size_t(std::max(count, 0)));
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(grid, type, p.data(), count), LIBVEMU_OK);
    return p;
}

std::vector<RGBColour> toneList()
{
    int count = 0;
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumToneMeasurePatch(&count), LIBVEMU_OK);
    std::vector<RGBColour> p(size_t(std::max(count, 0)));
    EXPECT_EQ(LIBVEMU_DevEmu_GetToneMeasurePatchList(p.data(), count), LIBVEMU_OK);
    return p;
}

int32_t displayProfile(double version)
{
    int32_t h = 0;
    EXPECT_EQ(IccProfCreate(&h), IccProfErrNone);
    EXPECT_EQ(IccProfSetProfClass(h, IccProfStrToSig("mntr")), IccProfErrNone);
    EXPECT_EQ(IccProfSetColorSpace(h, IccProfStrToSig("RGB ")), IccProfErrNone);
    EXPECT_EQ(IccProfSetPCS(h, IccProfStrToSig("XYZ ")), IccProfErrNone);
    EXPECT_EQ(IccProfSetVersion(h, version), IccProfErrNone);
    EXPECT_EQ(IccProfV2SetDESCtag(h, "Device"), IccProfErrNone);
    EXPECT_EQ(IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249), IccProfErrNone);
    return h;
}

// A profile that did not open leaves toPcs_ null: ready() is then false and pcs() returns zeros.
ProfileEngine::ProfileEngine(const std::string& path)
    : profile_(cmsOpenProfileFromFile(path.c_str(), "r")), xyz_(cmsCreateXYZProfile())
{
    if (profile_)
        toPcs_ = toPcs();
}

ProfileEngine::~ProfileEngine()
{
    if (toPcs_)
        cmsDeleteTransform(toPcs_);
    if (profile_)
        cmsCloseProfile(profile_);
    cmsCloseProfile(xyz_);
}

cmsHTRANSFORM ProfileEngine::toPcs() const
{
    // Needs an open profile_. NOOPTIMIZE keeps LittleCMS from replacing the profile's pipeline
    // with a resampled approximation, so results follow the stored tags.
    return cmsCreateTransform(profile_, TYPE_RGB_DBL, xyz_, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
}

cmsHTRANSFORM ProfileEngine::fromPcs() const
{
    return cmsCreateTransform(xyz_, TYPE_XYZ_DBL, profile_, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
}

cmsCIEXYZ ProfileEngine::pcs(const RGBColour& p) const
{
    // TYPE_RGB_DBL runs from 0 to 1, so a device value of 255 goes in as 1.0.
    const double in[3] = {p.R / 255, p.G / 255, p.B / 255};
    cmsCIEXYZ out{};
    if (toPcs_)
        cmsDoTransform(toPcs_, in, &out, 1);
    return out;
}

cmsCIEXYZ adaptedPcs(const XYZColour& c, const XYZColour& black, const XYZColour& white)
{
    cmsCIEXYZ out{};
    EXPECT_EQ(IccProfMeasuredXYZToAdaptedXYZByBradford(c.X, c.Y, c.Z, black.X, black.Y, black.Z, white.X, white.Y,
                                                       white.Z, &out.X, &out.Y, &out.Z),
              IccProfErrNone);
    return out;
}

} // namespace vemutest
