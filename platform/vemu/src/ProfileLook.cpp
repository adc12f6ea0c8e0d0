/*
 * Converts single RGB colours between two ICC profiles through one LittleCMS transform. The
 * constructor opens both profiles and builds the transform, map only runs it, and the destructor
 * releases all three. A constructor that throws never reaches that destructor, so each of its
 * failure paths closes by hand whatever was opened before it.
 */
#include "ProfileLook.h"

#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

cmsHPROFILE openRgb(const char* path, const char* which)
{
    if (!path || !*path)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, std::string("no ") + which + " profile");
    cmsHPROFILE h = cmsOpenProfileFromFile(path, "r");
    if (!h)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, std::string("the ") + which + " profile cannot be read");
    // The transform reads and writes three doubles per colour, so a profile of another colour
    // space, such as CMYK with four channels, would not fit the buffers.
    if (cmsGetColorSpace(h) != cmsSigRgbData) {
        cmsCloseProfile(h);
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, std::string("the ") + which + " profile is not RGB");
    }
    return h;
}

} // namespace

ProfileLook::ProfileLook(const char* source, const char* destination, int32_t intent, int32_t flags)
{
    // Tested before a profile is opened, so this throw has nothing to release.
    if (intent < INTENT_PERCEPTUAL || intent > INTENT_ABSOLUTE_COLORIMETRIC)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "unknown rendering intent");
    source_ = openRgb(source, "source");
    try {
        destination_ = openRgb(destination, "destination");
    } catch (...) {
        cmsCloseProfile(source_);
        throw;
    }
    // The flags' grid-size field would let the caller choose how much the engine allocates: the
    // engine picks its own grid.
    const cmsUInt32Number engineFlags = static_cast<cmsUInt32Number>(flags) & ~cmsFLAGS_GRIDPOINTS(0xFF);
    // Double precision on both sides: the nodes are not rounded before the monitor's pipeline.
    transform_ = cmsCreateTransform(source_, TYPE_RGB_DBL, destination_, TYPE_RGB_DBL,
                                    static_cast<cmsUInt32Number>(intent), engineFlags);
    if (!transform_) {
        cmsCloseProfile(destination_);
        cmsCloseProfile(source_);
        throw VemuException(LIBVEMU_ERR_FAILED, "no transform between the profiles");
    }
}

ProfileLook::~ProfileLook()
{
    cmsDeleteTransform(transform_);
    cmsCloseProfile(destination_);
    cmsCloseProfile(source_);
}

ProfileLook::Colour ProfileLook::map(const Colour& rgb) const
{
    // LittleCMS takes and gives RGB doubles on a 0..1 scale, not 0..255.
    Colour out{0, 0, 0};
    cmsDoTransform(transform_, rgb.data(), out.data(), 1);
    return out;
}

} // namespace vemu
