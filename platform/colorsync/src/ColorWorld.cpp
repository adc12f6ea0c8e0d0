#include "colorsync/ColorWorld.h"

#include <lcms2.h>

#include "TransformContext.h"
#include "colorsync/ProfileRef.h"

namespace twqz::colorsync {

std::unique_ptr<ColorWorld> ColorWorld::concatenate(const std::vector<ProfileSetEntry>& set)
{
    if (set.size() < 2)
        return nullptr;
    // LittleCMS alternates device-to-PCS and PCS-to-device along the chain, so a profile used
    // PCS-to-PCS appears twice: into its device space and back out.
    std::vector<cmsHPROFILE> chain;
    std::vector<cmsUInt32Number> intents;
    for (const auto& e : set) {
        if (!e.profile || !e.profile->handle())
            return nullptr;
        int uses = e.tag == TransformTag::PCSToPCS ? 2 : 1;
        for (int i = 0; i < uses; ++i) {
            chain.push_back(e.profile->handle());
            intents.push_back(e.intent);
        }
    }
    if (chain.size() > 255)
        return nullptr;
    std::vector<cmsBool> bpc(chain.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(chain.size(), 1.0);
    cmsHTRANSFORM t = cmsCreateExtendedTransform(TransformContext::get(), static_cast<cmsUInt32Number>(chain.size()),
                                                 chain.data(), bpc.data(), intents.data(), adaptation.data(), nullptr,
                                                 0, TYPE_RGB_16, TYPE_RGB_16, cmsFLAGS_NOCACHE);
    if (!t)
        return nullptr;
    return std::unique_ptr<ColorWorld>(new ColorWorld(t));
}

ColorWorld::~ColorWorld() { cmsDeleteTransform(transform_); }

bool ColorWorld::matchRGB16(std::uint16_t* rgb, std::size_t count) const
{
    if (!rgb && count)
        return false;
    if (count == 0)
        return true;
    if (count > 0xFFFFFFFFu)
        return false;
    // In place: each pixel is read whole before its result is written.
    cmsDoTransform(transform_, rgb, rgb, static_cast<cmsUInt32Number>(count));
    return true;
}

} // namespace twqz::colorsync
