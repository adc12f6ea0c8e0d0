/*
 * Converts RGB patches to XYZ and xy chromaticity with Little CMS, through a display profile read
 * from a file. The one-call entry point creates a transform, converts the records and releases it;
 * a caller with several batches can take these steps itself and keep the transform between them.
 * Creation goes on only if at least one colour module is installed, but the conversion runs in
 * Little CMS whichever module was picked.
 */
#include "utility/TWTransformRGB2XYZ.h"

#include <lcms2.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "colorsync/ColorSyncService.h"

struct RGB2XYZTransform {
    cmsHTRANSFORM transform = nullptr;
};

namespace {

// Four single-precision floats a colour, the last one skipped.
const cmsUInt32Number kRGBFloatSkip1 = FLOAT_SH(1) | COLORSPACE_SH(PT_RGB) | EXTRA_SH(1) | CHANNELS_SH(3) | BYTES_SH(4);
// Same layout as the RGB side, 3 channels and 1 extra of 4 bytes each, so both buffers hold count
// * 4 floats and colour i starts at i * 4.
const cmsUInt32Number kXYZFloatSkip1 = FLOAT_SH(1) | COLORSPACE_SH(PT_XYZ) | EXTRA_SH(1) | CHANNELS_SH(3) | BYTES_SH(4);

const char* const kPreferredModule = "com.apple.cmm";

// An unknown signature gives an empty name, which never equals the preferred one, so such a module
// is taken only when it comes first.
std::string moduleIdentifier(std::uint32_t signature)
{
    switch (signature) {
    case 0x6170706Cu: // 'appl'
        return kPreferredModule;
    case 0x6C636D73u: // 'lcms'
        return "com.littlecms.cmm";
    default: return std::string();
    }
}

} // namespace

bool IterateCMMs(std::uint32_t module, std::uint32_t* chosen, bool* any)
{
    // For 'lcms' then 'appl', the first call takes 'lcms' because nothing is chosen yet and the
    // second replaces it; in the other order 'lcms' is passed over.
    if (!*any || moduleIdentifier(module) == kPreferredModule) {
        *chosen = module;
        *any = true;
    }
    return true;
}

void* CreateProfileWithPath(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    return cmsOpenProfileFromFile(path, "r");
}

void ReleaseProfile(void* profile)
{
    if (profile)
        cmsCloseProfile(static_cast<cmsHPROFILE>(profile));
}

RGB2XYZTransform* CreateRGB2XYZTransform(const char* profilePath)
{
    std::uint32_t module = 0;
    bool any = false;
    try {
        for (std::uint32_t m : twqz::colorsync::ColorSyncService::current()->modules())
            if (!IterateCMMs(m, &module, &any))
                break;
    } catch (const std::exception&) {
        // A failure during the listing counts as no module, even if one had already been taken.
        any = false;
    }
    if (!any) {
        std::fprintf(stderr, "Apple CMM is not found.\n");
        return nullptr;
    }
    cmsHPROFILE source = static_cast<cmsHPROFILE>(CreateProfileWithPath(profilePath));
    if (!source) {
        std::fprintf(stderr, "Failed to create profile with path.\n");
        return nullptr;
    }
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    // The one engine under the chosen module: absolute colorimetric both
    // steps, so white comes out as the profile's own media white.
    cmsHTRANSFORM t = xyz ? cmsCreateTransform(source, kRGBFloatSkip1, xyz, kXYZFloatSkip1,
                                               INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                          : nullptr;
    // A finished transform no longer needs its profiles, so both are closed here, before the
    // result is tested, which covers the failure path as well.
    cmsCloseProfile(source);
    if (xyz)
        cmsCloseProfile(xyz);
    if (!t)
        return nullptr;
    auto* transform = new RGB2XYZTransform;
    transform->transform = t;
    return transform;
}

void ReleaseRGB2XYZTransform(RGB2XYZTransform* transform)
{
    if (!transform)
        return;
    if (transform->transform)
        cmsDeleteTransform(transform->transform);
    delete transform;
}

bool TransformConvert(const RGB2XYZTransform* transform, const colour* input, colour* output, unsigned long count)
{
    // Null arrays are accepted when count is 0, but the transform must be valid even then.
    if (!transform || !transform->transform || (count && (!input || !output)))
        return false;
    if (count == 0)
        return true;
    std::vector<float> in(count * 4, 0.0f);
    std::vector<float> out(count * 4, 0.0f);
    for (unsigned long i = 0; i < count; ++i) {
        in[i * 4 + 0] = static_cast<float>(input[i].red);
        in[i * 4 + 1] = static_cast<float>(input[i].green);
        in[i * 4 + 2] = static_cast<float>(input[i].blue);
    }
    cmsDoTransform(transform->transform, in.data(), out.data(), static_cast<cmsUInt32Number>(count));
    for (unsigned long i = 0; i < count; ++i) {
        // For X 0.5, Y 0.5 and Z 1.0 the sum is 2.0, so x and y are both 0.25.
        const double X = out[i * 4 + 0], Y = out[i * 4 + 1], Z = out[i * 4 + 2];
        const double sum = X + Y + Z; // 0 for black: x and y are then not a number
        // Every input record was copied before the first write here, so input and output may be
        // the same array.
        output[i].X = X;
        output[i].Y = Y;
        output[i].Z = Z;
        output[i].x = X / sum;
        output[i].y = Y / sum;
    }
    return true;
}

extern "C" bool TW_TransformConvertRGB2XYZ(const char* profilePath, const colour* input, colour* output,
                                           unsigned long count)
{
    RGB2XYZTransform* transform = CreateRGB2XYZTransform(profilePath);
    if (!transform)
        return false;
    // The result is held so that the transform is released whether or not the conversion worked.
    const bool ok = TransformConvert(transform, input, output, count);
    ReleaseRGB2XYZTransform(transform);
    return ok;
}
