// Small ICC profiles written with LittleCMS for tests: sRGB, matrix-shaper profiles and one built on a table.
#pragma once

#include <lcms2.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace twqz_test_icc {

inline void save(cmsHPROFILE h, const std::string& path)
{
    bool ok = h && cmsSaveProfileToFile(h, path.c_str());
    if (h)
        cmsCloseProfile(h);
    if (!ok)
        throw std::runtime_error("cannot write test profile " + path);
}

inline void writeSRGB(const std::string& path) { save(cmsCreate_sRGBProfile(), path); }

// sRGB primaries and D65 white, gamma 1.0: its RGB is linear light.
inline void writeLinearSRGB(const std::string& path)
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(linear);
    save(h, path);
}

// Given primaries (red, green, blue xy) under D65 with a power curve per channel; the three curves are one tag
// when the gammas are equal.
inline void writeMatrixShaper(const std::string& path, const cmsCIExyYTRIPLE& primaries, double r, double g, double b)
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsToneCurve* red = cmsBuildGamma(nullptr, r);
    cmsToneCurve* green = g == r ? red : cmsBuildGamma(nullptr, g);
    cmsToneCurve* blue = b == r ? red : cmsBuildGamma(nullptr, b);
    cmsToneCurve* curves[3] = {red, green, blue};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    if (blue != red)
        cmsFreeToneCurve(blue);
    if (green != red)
        cmsFreeToneCurve(green);
    cmsFreeToneCurve(red);
    save(h, path);
}

// sRGB primaries with tone curves given as 1024-entry tables of a power of 2.2.
inline void writeTabulated(const std::string& path)
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsUInt16Number table[1024];
    for (int i = 0; i < 1024; ++i)
        table[i] = static_cast<cmsUInt16Number>(std::pow(i / 1023.0, 2.2) * 65535.0 + 0.5);
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, 1024, table);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    save(h, path);
}

// An RGB profile whose device-to-PCS side is a table (curves, a 9-point grid to Lab, curves): sRGB's colours with a
// slight twist of hue. Used as a source only.
inline void writeTableBased(const std::string& path)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.1);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 3, 3, nullptr);
    struct Cargo {
        cmsHTRANSFORM toLab;
    } cargo{toLab};
    cmsStageSampleCLut16bit(
        grid,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* c) -> cmsInt32Number {
            float rgb[3] = {in[0] / 65535.0f, in[1] / 65535.0f, in[2] / 65535.0f}, l[3];
            cmsDoTransform(static_cast<Cargo*>(c)->toLab, rgb, l, 1);
            cmsCIELab v = {l[0], l[1] * 0.9 + l[2] * 0.1, l[2] * 0.9 - l[1] * 0.1};
            cmsFloat2LabEncoded(out, &v);
            return 1;
        },
        &cargo, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, grid);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    cmsFreeToneCurve(gamma);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    save(h, path);
}

} // namespace twqz_test_icc
