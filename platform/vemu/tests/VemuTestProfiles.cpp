#include "VemuTestProfiles.h"

#include <gtest/gtest.h>

#include "profilekit/ProfileKit.h"

namespace vemutest {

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
