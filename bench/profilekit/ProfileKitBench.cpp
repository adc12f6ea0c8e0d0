// Writing a matrix/TRC display profile and a 33x33x33 grid profile, through ProfileKit and libvemu and through
// LittleCMS directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <lcms2.h>

#include "../PairedTimes.h"
#include "../ScratchFolder.h"

#include "profilekit/ProfileKit.h"
#include "tempfile/WholeFile.h"
#include "vemu/LibVemu.h"

namespace {

// Entry i is (i / (n - 1)) to the power g, so the table runs from exactly 0 to exactly 1. n must
// be at least 2, as n - 1 is the divisor. With n = 1024 and g = 2.2, entry 512 is (512 /
// 1023)^2.2, about 0.218.
std::vector<double> gammaTable(int n, double g)
{
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[static_cast<size_t>(i)] = std::pow(i / double(n - 1), g);
    return t;
}

// Three rows of three. They take a D65 white of about (0.9505, 1, 1.089) to about (0.964, 1.000,
// 0.825), which agrees with the D50 white point both matrix benches write. LittleCMS reads nine
// consecutive doubles for this tag, so the array must keep that length and type.
const double kChad[9] = {1.0478, 0.0229, -0.0501, 0.0295, 0.9905, -0.0170, -0.0092, 0.0150, 0.7521};

// The folder, the curve and the path are made before the loop, so the timing covers creating the
// profile, filling its tags, saving and closing. Each iteration saves to the same path, so from
// the second one on the file is already there.
void BM_ProfileKitMatrixTrcProfile(benchmark::State& state)
{
    ScratchFolder dir("profilekit-bench");
    const std::vector<double> table = gammaTable(1024, 2.2);
    const std::string path = dir.file();
    for (auto _ : state) {
        int32_t h = 0;
        IccProfCreate(&h);
        IccProfSetCMMType(h, IccProfStrToSig("appl"));
        IccProfSetPlatform(h, IccProfStrToSig("APPL"));
        IccProfSetProfClass(h, IccProfStrToSig("mntr"));
        IccProfSetColorSpace(h, IccProfStrToSig("RGB "));
        IccProfSetPCS(h, IccProfStrToSig("XYZ "));
        IccProfSetCurrentDateTime(h);
        IccProfSetManufacturer(h, IccProfStrToSig("Vora"));
        IccProfSetCreator(h, IccProfStrToSig("Vora"));
        IccProfSetVersion(h, 4.2);
        // Language and country are two ASCII letters packed into 16 bits: 0x656E, 0x5553 is "en",
        // "US" and 0x6A61, 0x4A50 is "ja", "JP", the same pairs writeMluc passes as text.
        IccProfV4SetDESCtag(h, 0x656E, 0x5553, "Display");
        IccProfV4SetDESCtag(h, 0x6A61, 0x4A50, "Display");
        IccProfV4SetCPRTtag(h, 0x656E, 0x5553, "Copyright");
        IccProfSetDSCMtag(h, 0x656E, 0x5553, "Display");
        IccProfSetDSCMtag(h, 0x6A61, 0x4A50, "Display");
        IccProfSetCHADtag(h, kChad);
        IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249);
        IccProfSetLUMItag(h, 0, 120, 0);
        // The three colorants add up to the white point within rounding: X is 0.4361 + 0.3851 +
        // 0.1431 = 0.9643 and Y is 0.2225 + 0.7169 + 0.0606 = 1.0. Change them together, and in
        // the LittleCMS twin too, or the two benches stop writing the same profile.
        IccProfSetRedXYZtag(h, 0.4361, 0.2225, 0.0139);
        IccProfSetGreenXYZtag(h, 0.3851, 0.7169, 0.0971);
        IccProfSetBlueXYZtag(h, 0.1431, 0.0606, 0.7141);
        // The count must match the size given to gammaTable, as the call sees a bare pointer.
        IccProfSetRedTRCtagEntries(h, 1024, table.data());
        IccProfSetGreenTRCtagEntries(h, 1024, table.data());
        IccProfSetBlueTRCtagEntries(h, 1024, table.data());
        IccProfSetVCGTTagLiner(h);
        if (IccProfSave(h, path.c_str()) != IccProfErrNone)
            state.SkipWithError("save failed");
        // Reached after a failed save as well, so no iteration leaves its handle open.
        IccProfClose(h);
    }
}
BENCHMARK(BM_ProfileKitMatrixTrcProfile);

// Writes one multi-language text tag. cmsWriteTag stores its own duplicate, so the text object can
// be freed as soon as the call returns.
void writeMluc(cmsHPROFILE h, cmsTagSignature sig, bool twoLanguages)
{
    cmsMLU* m = cmsMLUalloc(nullptr, 2);
    cmsMLUsetWide(m, "en", "US", L"Display");
    if (twoLanguages)
        cmsMLUsetWide(m, "ja", "JP", L"Display");
    cmsWriteTag(h, sig, m);
    cmsMLUfree(m);
}

// Fills the same kinds of tag as BM_ProfileKitMatrixTrcProfile with the same values, so that the
// two times can be compared. A tag added to one bench belongs in the other as well.
void BM_LittleCmsMatrixTrcProfile(benchmark::State& state)
{
    ScratchFolder dir("profilekit-bench");
    const std::vector<double> table = gammaTable(1024, 2.2);
    std::vector<cmsUInt16Number> t16;
    // The curve is turned into 16-bit entries outside the timed loop. Values lie in 0 to 1, so the
    // product stays within 65535 and the cast loses nothing: 0 gives 0, 1 gives 65535.
    for (double v : table)
        t16.push_back(cmsUInt16Number(std::lround(v * 65535)));
    const std::string path = dir.file();
    for (auto _ : state) {
        cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
        cmsSetDeviceClass(h, cmsSigDisplayClass);
        cmsSetColorSpace(h, cmsSigRgbData);
        cmsSetPCS(h, cmsSigXYZData);
        // The four ASCII bytes of the manufacturer signature that the ProfileKit bench packs from
        // text.
        cmsSetHeaderManufacturer(h, 0x566F7261);
        cmsSetProfileVersion(h, 4.2);
        writeMluc(h, cmsSigProfileDescriptionTag, true);
        writeMluc(h, cmsSigCopyrightTag, false);
        writeMluc(h, cmsSigProfileDescriptionMLTag, true);
        cmsWriteTag(h, cmsSigChromaticAdaptationTag, kChad);
        const cmsCIEXYZ w{0.9642, 1.0, 0.8249}, l{0, 120, 0}, r{0.4361, 0.2225, 0.0139}, g{0.3851, 0.7169, 0.0971},
            b{0.1431, 0.0606, 0.7141};
        cmsWriteTag(h, cmsSigMediaWhitePointTag, &w);
        cmsWriteTag(h, cmsSigLuminanceTag, &l);
        cmsWriteTag(h, cmsSigRedColorantTag, &r);
        cmsWriteTag(h, cmsSigGreenColorantTag, &g);
        cmsWriteTag(h, cmsSigBlueColorantTag, &b);
        cmsToneCurve* c = cmsBuildTabulatedToneCurve16(nullptr, 1024, t16.data());
        cmsWriteTag(h, cmsSigRedTRCTag, c);
        cmsWriteTag(h, cmsSigGreenTRCTag, c);
        cmsWriteTag(h, cmsSigBlueTRCTag, c);
        cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
        // This tag takes an array of three curve pointers, one per channel. One gamma 1.0 curve
        // serves for all three, so it is freed once, not three times.
        cmsToneCurve* vcgt[3] = {lin, lin, lin};
        cmsWriteTag(h, cmsSigVcgtTag, vcgt);
        // Freeing before the save is fine because cmsWriteTag has kept duplicates of the curves;
        // the profile no longer refers to these objects.
        cmsFreeToneCurve(lin);
        cmsFreeToneCurve(c);
        if (!cmsSaveProfileToFile(h, path.c_str()))
            state.SkipWithError("save failed");
        cmsCloseProfile(h);
    }
}
BENCHMARK(BM_LittleCmsMatrixTrcProfile);

// Makes up the measurements of an ideal display: each patch goes through a 2.2 gamma and the sRGB
// primaries, scaled so that white has Y = 100. Results keep the order of the patch list, which
// ties each colour to its grid point in the calls that take them.
std::vector<XYZColour> gridMeasurements()
{
    const int grid[3] = {33, 33, 33};
    int count = 0;
    // The count is asked for first to size the buffer that the second call fills. Both calls must
    // get the same grid and second argument, or count and list would not belong together.
    LIBVEMU_DevEmu_GetNumPatch(grid, 0, &count);
    std::vector<RGBColour> patches(static_cast<size_t>(count));
    LIBVEMU_DevEmu_GetPatchList(grid, 0, patches.data(), count);
    std::vector<XYZColour> xyz;
    for (const RGBColour& p : patches) {
        const double r = std::pow(p.R / 255, 2.2), g = std::pow(p.G / 255, 2.2), b = std::pow(p.B / 255, 2.2);
        // White (255, 255, 255) gives r = g = b = 1 and so X = 95.05, Y = 100, Z = 108.9; black
        // gives zeros.
        xyz.push_back({100 * (0.4124 * r + 0.3576 * g + 0.1805 * b), 100 * (0.2126 * r + 0.7152 * g + 0.0722 * b),
                       100 * (0.0193 * r + 0.1192 * g + 0.9505 * b), 0, 0});
    }
    return xyz;
}

// The grid size also stands in gridMeasurements, in littleCmsGridProfile's points and as the
// literal 35937 = 33 * 33 * 33. All of them have to change together.
const int kGrid[3] = {33, 33, 33};

// One 33-point grid profile through ProfileKit and libvemu: both LUT tags and the matrix model, saved.
bool vemuGridProfile(const std::vector<XYZColour>& xyz, const std::string& path)
{
    int32_t h = 0;
    IccProfCreate(&h);
    IccProfSetProfClass(h, IccProfStrToSig("mntr"));
    IccProfSetColorSpace(h, IccProfStrToSig("RGB "));
    IccProfSetPCS(h, IccProfStrToSig("XYZ "));
    IccProfSetVersion(h, 4.2);
    IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249);
    // The length is passed as a literal, so xyz must hold 35937 colours, one per grid point.
    LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, nullptr, kGrid, xyz.data(), 35937);
    LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, 0, kGrid, xyz.data(), 35937, nullptr, 0);
    // The outcome is kept in a variable so that the handle is closed whether or not the save
    // worked.
    const bool saved = IccProfSave(h, path.c_str()) == IccProfErrNone;
    IccProfClose(h);
    return saved;
}

void BM_VemuGridProfile(benchmark::State& state)
{
    ScratchFolder dir("profilekit-bench");
    const std::vector<XYZColour> xyz = gridMeasurements();
    const std::string path = dir.file();
    for (auto _ : state)
        if (!vemuGridProfile(xyz, path))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_VemuGridProfile)->Unit(benchmark::kMillisecond);

// The same grid as 16-bit PCS XYZ, D50 relative, for LittleCMS's own table.
std::vector<cmsUInt16Number> pcsTable(const std::vector<XYZColour>& xyz)
{
    // In 16-bit PCS XYZ 1.0 is stored as 32768, so Y = 100 becomes 1.0 and then 32768, and Y = 50
    // becomes 16384. The cap at 65535 keeps a larger value from wrapping in the cast; it is a long
    // because std::lround returns one and std::min needs both types equal.
    std::vector<cmsUInt16Number> table;
    for (const XYZColour& c : xyz)
        for (double v : {c.X * 0.009642, c.Y * 0.01, c.Z * 0.008249})
            table.push_back(cmsUInt16Number(std::min(65535L, std::lround(v * 32768))));
    return table;
}

// LittleCMS has no inverse for a measured grid, so this writes the forward A2B0 only. Saved as ProfileKit saves
// (whole, flushed and renamed into place) when durable, else as LittleCMS saves a file.
bool littleCmsGridProfile(const std::vector<cmsUInt16Number>& table, const std::string& path, bool durable)
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsSetProfileVersion(h, 4.2);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* id = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* ids[3] = {id, id, id};
    const cmsUInt32Number points[3] = {33, 33, 33};
    // For a version 4 profile LittleCMS writes this tag in a form that takes a grid table only
    // between two sets of curves, so identity curves stand on either side of it.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
    // Reads 33 * 33 * 33 * 3 = 107811 values from the table, three per grid point, which is what
    // pcsTable makes of 35937 colours.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bitGranular(nullptr, points, 3, 3, table.data()));
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, ids));
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    // The pipeline owns its three stages and frees them with itself. The tag and the stages hold
    // duplicates, so the pipeline and the curve can both go before the save.
    cmsPipelineFree(lut);
    cmsFreeToneCurve(id);
    bool saved = false;
    if (durable) {
        cmsUInt32Number size = 0;
        std::vector<uint8_t> bytes;
        // The first call, with no buffer, just reports the size; the second fills a buffer of that
        // size. If either call or the file replacement fails, saved stays false.
        if (cmsSaveProfileToMem(h, nullptr, &size)) {
            bytes.resize(size);
            saved =
                cmsSaveProfileToMem(h, bytes.data(), &size) && twqz::WholeFile::replace(path, bytes.data(), size, 0644);
        }
    } else {
        saved = cmsSaveProfileToFile(h, path.c_str());
    }
    cmsCloseProfile(h);
    return saved;
}

// Measurements and their 16-bit table are prepared before the loop, so an iteration is LittleCMS
// building the profile plus the chosen kind of save.
void littleCmsGridProfile(benchmark::State& state, bool durable)
{
    ScratchFolder dir("profilekit-bench");
    const std::vector<cmsUInt16Number> table = pcsTable(gridMeasurements());
    const std::string path = dir.file();
    for (auto _ : state)
        if (!littleCmsGridProfile(table, path, durable))
            state.SkipWithError("save failed");
}

void BM_LittleCmsGridProfileForwardOnly(benchmark::State& state) { littleCmsGridProfile(state, false); }
BENCHMARK(BM_LittleCmsGridProfileForwardOnly)->Unit(benchmark::kMillisecond);

// The same with the flushed whole-file save every ProfileKit save makes: the share of the grid profile's time
// that is the disk's, not the tables'.
void BM_LittleCmsGridProfileForwardOnlyDurable(benchmark::State& state) { littleCmsGridProfile(state, true); }
BENCHMARK(BM_LittleCmsGridProfileForwardOnlyDurable)->Unit(benchmark::kMillisecond);

// Our grid profile and the LittleCMS anchor one after the other in every iteration: "ratio" is the median of ours
// over the anchor's, pair by pair.
void vemuGridProfileBesideLittleCms(benchmark::State& state, bool durable)
{
    // Separate folders keep the two savers from replacing each other's file.
    ScratchFolder ours("profilekit-bench"), anchor("profilekit-bench");
    const std::vector<XYZColour> xyz = gridMeasurements();
    const std::vector<cmsUInt16Number> table = pcsTable(xyz);
    PairedTimes times;
    for (auto _ : state) {
        const auto t0 = PairedTimes::Clock::now();
        // The result is checked after the anchor has run, so both halves of the pair are timed
        // even when this save fails. t1 ends our time and starts the anchor's.
        const bool saved = vemuGridProfile(xyz, ours.file());
        const auto t1 = PairedTimes::Clock::now();
        if (!littleCmsGridProfile(table, anchor.file(), durable) || !saved)
            state.SkipWithError("save failed");
        times.add(t0, t1, PairedTimes::Clock::now());
    }
    times.report(state);
}

// Beside the plain anchor, as LittleCMS saves a file.
void BM_VemuGridProfileBesideLittleCms(benchmark::State& state) { vemuGridProfileBesideLittleCms(state, false); }
// Wall-clock time is used because waiting for the disk costs no CPU time. The longer minimum time
// gives the median more pairs to work on.
BENCHMARK(BM_VemuGridProfileBesideLittleCms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Beside the anchor saved as ProfileKit saves (flushed to the disk): the tables' share without the disk's wait,
// which on a busy disk outweighs the rest of either.
void BM_VemuGridProfileBesideLittleCmsDurable(benchmark::State& state) { vemuGridProfileBesideLittleCms(state, true); }
BENCHMARK(BM_VemuGridProfileBesideLittleCmsDurable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
