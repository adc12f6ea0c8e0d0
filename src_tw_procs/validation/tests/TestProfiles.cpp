/*
 * Uses Little CMS to turn XYZ whites, primaries and gammas into an RGB matrix profile on disk, to
 * read the stored colorants back and to adapt colours between whites. Colours arrive as XYZ arrays
 * and are converted to the library's own structs. The functions share no state: a profile opened
 * in one is closed before it returns.
 */
#include "TestProfiles.h"

#include <lcms2.h>

namespace validation_test {

namespace {

cmsCIExyY xyYOf(const XYZ& v)
{
    // Needs a non-zero sum, so black has no chromaticity here. The default white 0.9505, 1, 1.089
    // sums to 3.0395 and gives x = 0.3127, y = 0.3290.
    const double s = v[0] + v[1] + v[2];
    return {v[0] / s, v[1] / s, v[1]};
}

cmsCIEXYZ cie(const XYZ& v) { return {v[0], v[1], v[2]}; }

} // namespace

XYZ d50()
{
    const cmsCIEXYZ* w = cmsD50_XYZ();
    return {w->X, w->Y, w->Z};
}

bool writeProfile(const std::string& path, const ProfileSpec& spec)
{
    const cmsCIExyY white = xyYOf(spec.white);
    const cmsCIExyYTRIPLE primaries = {xyYOf(spec.red), xyYOf(spec.green), xyYOf(spec.blue)};
    cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c)
        curves[c] = cmsBuildGamma(nullptr, spec.gamma[static_cast<size_t>(c)]);
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copies of the curves, so they can go before it is saved.
    for (cmsToneCurve* c : curves)
        cmsFreeToneCurve(c);
    if (!p)
        return false;
    bool ok = true;
    if (spec.luminance > 0) {
        const cmsCIEXYZ lumi = {0, spec.luminance, 0};
        ok = cmsWriteTag(p, cmsSigLuminanceTag, &lumi) != 0;
    }
    if (!spec.chad) {
        // The media white in its own right and no adaptation tag: readers adapt by Bradford.
        cmsWriteTag(p, cmsSigChromaticAdaptationTag, nullptr);
        const cmsCIEXYZ media = cie(spec.white);
        ok = ok && cmsWriteTag(p, cmsSigMediaWhitePointTag, &media) != 0;
    }
    ok = ok && cmsSaveProfileToFile(p, path.c_str()) != 0;
    cmsCloseProfile(p);
    return ok;
}

std::array<XYZ, 3> storedColorants(const std::string& path)
{
    std::array<XYZ, 3> out{};
    cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!p)
        return out;
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* v = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[c]));
        // The pointer belongs to the profile, so the values are copied before it is closed; an
        // unreadable tag leaves zeros.
        if (v)
            out[static_cast<size_t>(c)] = {v->X, v->Y, v->Z};
    }
    cmsCloseProfile(p);
    return out;
}

XYZ adapt(const XYZ& v, const XYZ& from, const XYZ& to)
{
    const cmsCIEXYZ source = cie(from), target = cie(to), value = cie(v);
    cmsCIEXYZ result{};
    cmsAdaptToIlluminant(&result, &source, &target, &value);
    return {result.X, result.Y, result.Z};
}

} // namespace validation_test
