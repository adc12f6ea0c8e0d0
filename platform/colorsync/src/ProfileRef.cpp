/*
 * Opens an ICC profile file through LittleCMS, edits its tags in memory and writes it back to the
 * path it came from. The object owns one LittleCMS handle; a gamma change stays in that handle
 * until update is called. A successful update also swaps the handle, so a pointer taken earlier
 * from handle() must be fetched again.
 */
#include "colorsync/ProfileRef.h"

#include <lcms2.h>

#include <cmath>

#include "tempfile/WholeFile.h"

namespace twqz::colorsync {

std::unique_ptr<ProfileRef> ProfileRef::open(const std::string& path)
{
    if (path.empty())
        return nullptr;
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!h)
        return nullptr;
    return std::unique_ptr<ProfileRef>(new ProfileRef(path, h));
}

ProfileRef::~ProfileRef()
{
    if (handle_)
        cmsCloseProfile(handle_);
}

ProfileLocation ProfileRef::location() const
{
    ProfileLocation l;
    l.kind = ProfileLocation::Kind::Path;
    l.path = path_;
    return l;
}

bool ProfileRef::setVideoCardGammaFormula(const VideoCardGammaFormula& red, const VideoCardGammaFormula& green,
                                          const VideoCardGammaFormula& blue)
{
    const VideoCardGammaFormula* f[3] = {&red, &green, &blue};
    cmsToneCurve* curves[3] = {nullptr, nullptr, nullptr};
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        // The negated comparison also refuses a NaN gamma. Equal min and max pass and give a flat
        // curve at min.
        if (!(f[i]->gamma > 0) || f[i]->max < f[i]->min) {
            ok = false;
            break;
        }
        // Parametric type 5, the form LittleCMS writes as the 'vcgt' formula:
        // Y = (aX)^gamma + min with a = (max - min)^(1/gamma).
        cmsFloat64Number p[7] = {
            f[i]->gamma, std::pow(f[i]->max - f[i]->min, 1.0 / f[i]->gamma), 0, 0, 0, f[i]->min, 0};
        // With gamma 2, min 0.2 and max 0.45, a is 0.25^(1/2) = 0.5, so input 1 gives 0.5^2 + 0.2
        // = 0.45, the max.
        curves[i] = cmsBuildParametricToneCurve(nullptr, 5, p);
        ok = curves[i] != nullptr;
    }
    if (ok)
        ok = cmsWriteTag(handle_, cmsSigVcgtTag, curves) != 0;
    // cmsWriteTag keeps its own copy, so the curves are freed on success and failure alike; slots
    // not reached are still null.
    for (auto* c : curves)
        if (c)
            cmsFreeToneCurve(c);
    return ok;
}

std::vector<std::uint8_t> ProfileRef::rawTag(std::uint32_t signature) const
{
    auto sig = static_cast<cmsTagSignature>(signature);
    if (!cmsIsTag(handle_, sig))
        return {};
    // Without a buffer the call returns the tag's size; the second call fills the bytes.
    cmsUInt32Number n = cmsReadRawTag(handle_, sig, nullptr, 0);
    std::vector<std::uint8_t> bytes(n);
    if (n)
        cmsReadRawTag(handle_, sig, bytes.data(), n);
    return bytes;
}

bool ProfileRef::update()
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(handle_, nullptr, &size) || size == 0)
        return false;
    std::vector<char> bytes(size);
    if (!cmsSaveProfileToMem(handle_, bytes.data(), &size))
        return false;
    // Replace the file whole, so a reader never sees half a profile.
    if (!twqz::WholeFile::replace(path_, bytes.data(), std::size_t(size), twqz::WholeFile::kCreateMode))
        return false;
    // The new handle is opened before the old one is closed, so a failed open returns false with
    // the object still usable, although the file is already replaced.
    cmsHPROFILE fresh = cmsOpenProfileFromFile(path_.c_str(), "r");
    if (!fresh)
        return false;
    cmsCloseProfile(handle_);
    handle_ = fresh;
    return true;
}

} // namespace twqz::colorsync
