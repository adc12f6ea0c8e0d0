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
    for (std::size_t k = 0; k < set.size(); ++k) {
        const ProfileSetEntry& e = set[k];
        if (!e.profile || !e.profile->handle())
            return nullptr;
        // A file named twice (a proof on its own source) is read once: LittleCMS reads a profile's tags once
        // per handle.
        cmsHPROFILE handle = e.profile->handle();
        for (std::size_t j = 0; j < k; ++j)
            if (set[j].profile->location().path == e.profile->location().path) {
                handle = set[j].profile->handle();
                break;
            }
        int uses = e.tag == TransformTag::PCSToPCS ? 2 : 1;
        for (int i = 0; i < uses; ++i) {
            chain.push_back(handle);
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
