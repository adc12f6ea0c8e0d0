/*
 * Hands out integer handles for open profiles and owns the engine context they share. The context
 * is built on the first instance() call, with plug-ins that decide how the red, green and blue
 * tone curves are stored. mutex_ guards the table and the counter, not the profiles; find returns
 * shared ownership, so a profile fetched before remove lives on until its user lets go.
 */
#include "ProfileRegistry.h"

#include <limits>

#include <lcms2_plugin.h>

#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

// The engine writes a plain gamma of version 4 as 'para'; we keep the form the caller chose: a
// gamma stays a one-entry 'curv', a parametric curve stays 'para'. Version 2 knows only 'curv'.
cmsTagTypeSignature decideToneCurveType(cmsFloat64Number version, const void* data)
{
    if (version < 4.0)
        return cmsSigCurveType;
    // lcms2 reports 0 for a sampled curve and 1 for a plain gamma, so both fall to 'curv'.
    const int type = cmsGetToneCurveParametricType(static_cast<const cmsToneCurve*>(data));
    return (type >= 2 && type <= 5) ? cmsSigParametricCurveType : cmsSigCurveType;
}

cmsPluginTag makeTrcPlugin(cmsTagSignature sig, cmsPluginBase* next)
{
    cmsPluginTag p{};
    p.base.Magic = cmsPluginMagicNumber;
    p.base.ExpectedVersion = 2060;
    p.base.Type = cmsPluginTagSig;
    p.base.Next = next;
    p.Signature = sig;
    p.Descriptor.ElemCount = 1;
    p.Descriptor.nSupportedTypes = 2;
    p.Descriptor.SupportedTypes[0] = cmsSigCurveType;
    p.Descriptor.SupportedTypes[1] = cmsSigParametricCurveType;
    p.Descriptor.DecideType = decideToneCurveType;
    return p;
}

} // namespace

ProfileRegistry& ProfileRegistry::instance()
{
    static ProfileRegistry registry;
    return registry;
}

ProfileRegistry::ProfileRegistry()
{
    // Built from the tail, as each plug-in needs the address of the next one; the engine walks
    // red, green, blue.
    static cmsPluginTag blue = makeTrcPlugin(cmsSigBlueTRCTag, nullptr);
    static cmsPluginTag green = makeTrcPlugin(cmsSigGreenTRCTag, &blue.base);
    static cmsPluginTag red = makeTrcPlugin(cmsSigRedTRCTag, &green.base);
    context_ = cmsCreateContext(&red, nullptr);
    if (!context_)
        throw ProfileKitException(IccProfErrEngine, "cannot start the colour engine");
}

ProfileRegistry::~ProfileRegistry()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Left to member destruction, the profiles would be closed after their context was
        // deleted.
        profiles_.clear();
    }
    cmsDeleteContext(context_);
}

int32_t ProfileRegistry::add(std::shared_ptr<IccProfile> profile)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Handles count up and are not reused while open; 0 and negatives are never issued.
    for (;;) {
        const int32_t h = next_;
        // After 2147483647 the count restarts at 1, and the loop steps over handles still open.
        next_ = (next_ == std::numeric_limits<int32_t>::max()) ? 1 : next_ + 1;
        if (profiles_.count(h) == 0) {
            profiles_.emplace(h, std::move(profile));
            return h;
        }
    }
}

std::shared_ptr<IccProfile> ProfileRegistry::find(int32_t handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = profiles_.find(handle);
    return it == profiles_.end() ? nullptr : it->second;
}

bool ProfileRegistry::remove(int32_t handle)
{
    // Declared before the lock, so destroyed after its release: closing a profile does not hold up
    // the table.
    std::shared_ptr<IccProfile> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = profiles_.find(handle);
    if (it == profiles_.end())
        return false;
    gone = std::move(it->second);
    profiles_.erase(it);
    return true;
}

} // namespace profilekit
