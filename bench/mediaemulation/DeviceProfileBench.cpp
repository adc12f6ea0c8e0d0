// Writing a LUT-based device profile from a measured grid of 17 or 33 points per axis through the device-profile
// creator (profile library and emulation library), beside LittleCMS writing a comparable profile directly: A2B0
// from the same grid and B2A0 of the same size from the display's known inverse. Each run checks the file it wrote
// (size_bytes counts it; the run fails when the file is missing or smaller than its two grids).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <lcms2.h>

#include "../ScratchFolder.h"

#include "MediaEmulation/VDevEmu.h"
#include "vemu/LibVemu.h"

namespace {

const double kToXyz[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};

// The display: sRGB primaries, gamma 2.2, 100 cd/m2.
XYZColour display(const RGBColour& p)
{
    const double lin[3] = {std::pow(p.R / 255, 2.2), std::pow(p.G / 255, 2.2), std::pow(p.B / 255, 2.2)};
    XYZColour c{};
    double* out[3] = {&c.X, &c.Y, &c.Z};
    for (int r = 0; r < 3; ++r)
        *out[r] = 100 * (kToXyz[r * 3] * lin[0] + kToXyz[r * 3 + 1] * lin[1] + kToXyz[r * 3 + 2] * lin[2]);
    return c;
}

std::vector<XYZColour> measuredGrid(int n)
{
    std::vector<RGBColour> patches(size_t(n) * n * n);
    VDEVEMU_GetPatchListFor3DLUT(n, patches.data());
    std::vector<XYZColour> xyz;
    for (const RGBColour& p : patches)
        xyz.push_back(display(p));
    return xyz;
}

bool checkFile(benchmark::State& state, const std::string& path, int n)
{
    struct stat st;
    const double grids = 2.0 * n * n * n * 3 * 2; // two 16-bit grids of three channels
    if (::stat(path.c_str(), &st) != 0 || double(st.st_size) < grids) {
        state.SkipWithError("the profile is missing or too small");
        return false;
    }
    state.counters["size_bytes"] = double(st.st_size);
    return true;
}

void BM_DeviceLutProfile(benchmark::State& state)
{
    const int n = int(state.range(0));
    ScratchFolder dir("device-profile-bench");
    const std::vector<XYZColour> xyz = measuredGrid(n);
    const std::string path = dir.file();
    for (auto _ : state)
        if (!VDEVEMU_CreateLUTBasedIccProfile(path.c_str(), 0, 4.2, "Device", "Copyright", n, n, n, xyz.data(),
                                              int(xyz.size()), nullptr, 0)) {
            state.SkipWithError("the creator failed");
            return;
        }
    checkFile(state, path, n);
}
BENCHMARK(BM_DeviceLutProfile)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);

// PCS XYZ of D50-relative white 1 back to display RGB: the inverse matrix, then the inverse gamma.
int inverseSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    static const double inv[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
    const double scale = 1.0 + 32767.0 / 32768.0;
    const double v[3] = {in[0] / 65535.0 * scale, in[1] / 65535.0 * scale, in[2] / 65535.0 * scale};
    for (int r = 0; r < 3; ++r) {
        const double lin = std::clamp(inv[r * 3] * v[0] + inv[r * 3 + 1] * v[1] + inv[r * 3 + 2] * v[2], 0.0, 1.0);
        out[r] = cmsUInt16Number(std::lround(std::pow(lin, 1 / 2.2) * 65535));
    }
    return 1;
}

void BM_LittleCmsLutProfile(benchmark::State& state)
{
    const int n = int(state.range(0));
    ScratchFolder dir("device-profile-bench");
    const std::vector<XYZColour> xyz = measuredGrid(n);
    std::vector<cmsUInt16Number> forward;
    for (const XYZColour& c : xyz)
        for (double v : {c.X / 100, c.Y / 100, c.Z / 100})
            forward.push_back(cmsUInt16Number(std::min(65535L, std::lround(v * 32768))));
    const std::string path = dir.file();
    const cmsUInt32Number points[3] = {cmsUInt32Number(n), cmsUInt32Number(n), cmsUInt32Number(n)};
    for (auto _ : state) {
        cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
        cmsSetDeviceClass(h, cmsSigDisplayClass);
        cmsSetColorSpace(h, cmsSigRgbData);
        cmsSetPCS(h, cmsSigXYZData);
        cmsSetProfileVersion(h, 4.2);
        cmsToneCurve* id = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* ids[3] = {id, id, id};
        cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 3, 3);
        cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
        cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocCLut16bitGranular(nullptr, points, 3, 3, forward.data()));
        cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
        cmsWriteTag(h, cmsSigAToB0Tag, a2b);
        cmsPipelineFree(a2b);
        cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* clut = cmsStageAllocCLut16bitGranular(nullptr, points, 3, 3, nullptr);
        cmsStageSampleCLut16bit(clut, inverseSampler, nullptr, 0);
        cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
        cmsPipelineInsertStage(b2a, cmsAT_END, clut);
        cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
        cmsWriteTag(h, cmsSigBToA0Tag, b2a);
        cmsPipelineFree(b2a);
        cmsFreeToneCurve(id);
        const bool saved = cmsSaveProfileToFile(h, path.c_str());
        cmsCloseProfile(h);
        if (!saved) {
            state.SkipWithError("save failed");
            return;
        }
    }
    checkFile(state, path, n);
}
BENCHMARK(BM_LittleCmsLutProfile)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
