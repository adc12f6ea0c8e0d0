/*
 * Builds colour transforms from chains of profile files and runs arrays of colours through them. A
 * transform is handed out as an untyped pointer that owns its colour world; the caller passes it
 * to CMMTransformColors and finally to CMMDeleteTransform. Proofing is the same chain with the
 * proof profile in the middle. Colours go through a 16-bit buffer that is converted in place.
 */
#include <memory>
#include <new>
#include <vector>

#include "colorsync/ColorSyncError.h"
#include "colorsync/ColorSyncService.h"
#include "vora/ColorManagement.h"

namespace cs = twqz::colorsync;

namespace vora {

namespace {

// What a transform handle points at: the colour world it owns.
struct Transform {
    std::unique_ptr<cs::ColorWorld> world;
};

// Path-based profiles are named by paths shorter than 256 characters.
std::unique_ptr<cs::ProfileRef> openShortPath(const char* path)
{
    // A path of 255 characters still passes; 256 does not.
    if (!path || std::char_traits<char>::length(path) >= 256)
        return nullptr;
    return cs::ProfileRef::open(path);
}

} // namespace

void* CMMCreateTransform(unsigned signature, const char** paths, const CMMRenderingIntent* intents, int count)
{
    if (!paths || !intents || count <= 0)
        return nullptr;
    // Owns the profiles while set holds plain pointers to them, so it must live until concatenate
    // has returned. Growing the vector moves the owners, not the profiles.
    std::vector<std::unique_ptr<cs::ProfileRef>> opened;
    std::vector<cs::ProfileSetEntry> set;
    for (int i = 0; i < count; ++i) {
        opened.push_back(openShortPath(paths[i]));
        cs::ProfileSetEntry e;
        e.intent = intents[i];
        // Three profiles get DeviceToPCS, PCSToPCS and PCSToDevice; a single one gets DeviceToPCS.
        e.tag = i == 0 ? cs::TransformTag::DeviceToPCS
                       : (i == count - 1 ? cs::TransformTag::PCSToDevice : cs::TransformTag::PCSToPCS);
        e.profile = opened.back().get();
        set.push_back(e);
    }
    try {
        auto world = cs::ColorSyncService::current()->concatenate(signature, set);
        if (!world)
            return nullptr;
        // The caller owns this object and must release it with CMMDeleteTransform.
        return new Transform{std::move(world)};
    } catch (const cs::ColorSyncError&) {
        return nullptr;
    }
}

void* CMMCreateProofingTransform(unsigned signature, const char* source, const char* destination, const char* proof,
                                 CMMRenderingIntent intent, CMMRenderingIntent proofIntent)
{
    // The order differs from the parameters: the proof stands between source and destination, and
    // proofIntent applies to it alone.
    const char* paths[3] = {source, proof, destination};
    CMMRenderingIntent intents[3] = {intent, proofIntent, intent};
    return CMMCreateTransform(signature, paths, intents, 3);
}

ErrorCode CMMTransformColors(void* transform, const colour* in, colour* out, unsigned long count)
{
    auto* t = static_cast<Transform*>(transform);
    // Null arrays are accepted only when count is 0.
    if (!t || ((!in || !out) && count))
        return kErrorGeneral;
    std::vector<std::uint16_t> rgb;
    try {
        rgb.resize(count * 3);
    } catch (const std::bad_alloc&) {
        return kErrorGeneral;
    }
    for (unsigned long i = 0; i < count; ++i) {
        // Copies of the packed fields, never pointers into them.
        double c[3] = {in[i].red, in[i].green, in[i].blue};
        // Components are expected from 0 to 1, since nothing is clamped. The fraction is dropped:
        // 0.5 gives 32767.5 and is stored as 32767.
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] = static_cast<std::uint16_t>(c[k] * 65535.0);
    }
    if (!t->world->matchRGB16(rgb.data(), count))
        return kErrorGeneral;
    // Written only after the match succeeded, so a failure leaves out untouched. The input was
    // copied before, so in and out may be the same array.
    for (unsigned long i = 0; i < count; ++i) {
        out[i].red = rgb[i * 3] / 65535.0;
        out[i].green = rgb[i * 3 + 1] / 65535.0;
        out[i].blue = rgb[i * 3 + 2] / 65535.0;
    }
    return kErrorSuccess;
}

void CMMDeleteTransform(void* transform) { delete static_cast<Transform*>(transform); }

} // namespace vora
