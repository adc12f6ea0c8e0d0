// Profile creation with and without the HLG grid beside LittleCMS building the same profile directly,
// and the profile data of preset modes with the monitor calls it costs.
#include <benchmark/benchmark.h>

#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../PairedTimes.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "tw/ColorModeSettings.h"
#include "tw/ProfileData.h"
#include "tw/ProfilePolicy.h"
#include "twcommon/ProfileCreation.h"
#include "twcommon/StandardModeProfileData.h"

namespace {

// Times profile creation through the twcommon calls and through LittleCMS, writing below a folder
// named after the process. Both sides start from the same XYZ constants: dataXml() puts them into
// XML, lcmsMatrixProfile() into a matrix profile, which lcmsGrid33Profile() samples into a grid.
// Each benchmark calls folder() first, because that creates the directory and sets up the
// simulated world. The XML inputs are built ahead of the timed loops, and file sizes and monitor
// call counts are reported as counters.
const std::string kFolder = "/tmp/twqz-twcommon-bench-" + std::to_string(::getpid());

struct BenchFolder {
    BenchFolder()
    {
        std::filesystem::create_directories(kFolder);
        ::setenv("TWQZ_SIM_DIR", (kFolder + "/sim").c_str(), 1);
        twqz::sim::World::current()->setTimeScale(0);
    }
    ~BenchFolder()
    {
        // Failures land in ec and are dropped, so a file that cannot be removed does not throw out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(kFolder, ec);
    }
};

BenchFolder& folder()
{
    // Built on the first call and destroyed at exit, so the benchmarks of one run share the
    // folder. kFolder is initialised earlier and therefore outlives it, which the destructor
    // relies on.
    static BenchFolder f;
    return f;
}

double fileSize(const std::string& path)
{
    struct stat st {};
    // A file that cannot be examined counts as 0 bytes, so a missing profile shows up as
    // file_bytes 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

const double kWhite[3] = {95.05, 100.0, 108.9};
// Rows are red, green and blue in XYZ, on the scale where white has Y = 100. They add up to kWhite
// (for Y, 21.26 + 71.52 + 7.22 = 100), so keep the two in step when changing either.
const double kRGB[3][3] = {{41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {18.05, 7.22, 95.05}};

std::string dataXml()
{
    tw::ProfileData d;
    d.Description = {"Bench(00000001)_TW_Mode", true};
    PrimaryColours c{};
    // Pointers to the named members let the loop below fill them from the rows of kRGB in the same
    // order.
    colour* rgb[3] = {&c.red, &c.green, &c.blue};
    for (int i = 0; i < 3; ++i)
        rgb[i]->X = kRGB[i][0], rgb[i]->Y = kRGB[i][1], rgb[i]->Z = kRGB[i][2];
    c.white.X = kWhite[0], c.white.Y = kWhite[1], c.white.Z = kWhite[2];
    c.black.Y = 0.2;
    d.measuredXYZ_x(c);
    tw::ProfileData::target_curve curve;
    curve.Type = "Formula";
    curve.formula_x(2.2);
    d.RedTargetCurve = d.GreenTargetCurve = d.BlueTargetCurve = {curve, true};
    return d.toXMLString(true, true);
}

std::string policyXml(const std::string& tone)
{
    tw::ProfilePolicy p;
    p.ProfileVersion = {"4.2", true};
    p.ToneCurve = {tone, true};
    p.CreateLuminanceTag = {true, true};
    return p.toXMLString(true, true);
}

void createICCProfile(benchmark::State& state, double hlg, bool tenBit)
{
    folder();
    const std::string data = dataXml();
    const std::string policy = policyXml("LUT");
    const std::string path = kFolder + "/created.icc";
    for (auto _ : state)
        if (tw::profile::CreateICCProfile(data.c_str(), policy.c_str(), path.c_str(), hlg, tenBit) != 0)
            state.SkipWithError("CreateICCProfile failed");
    // Read after the loop, so this is the size left by the last iteration; the runs that share
    // created.icc each report theirs before the next one overwrites it.
    state.counters["file_bytes"] = fileSize(path);
}

void BM_CreateICCProfile(benchmark::State& state) { createICCProfile(state, 0.0, false); }
BENCHMARK(BM_CreateICCProfile)->Unit(benchmark::kMillisecond);

// Same data and policy as the plain run, so the difference in time comes from the hlg and tenBit
// arguments.
void BM_CreateICCProfileHLG(benchmark::State& state) { createICCProfile(state, 1.2, true); }
BENCHMARK(BM_CreateICCProfileHLG)->Unit(benchmark::kMillisecond);

cmsCIExyY xyY(const double* XYZ)
{
    // Chromaticity is each component's share of the sum, which must not be 0. For kWhite the sum
    // is 303.95, giving x = 0.3127 and y = 0.3290, with Y kept at 100.
    const double s = XYZ[0] + XYZ[1] + XYZ[2];
    return {XYZ[0] / s, XYZ[1] / s, XYZ[1]};
}

// The same matrix/TRC profile (1024-entry-free: 256-entry tables) straight from LittleCMS.
cmsHPROFILE lcmsMatrixProfile()
{
    const cmsCIExyY white = xyY(kWhite);
    const cmsCIExyYTRIPLE primaries = {xyY(kRGB[0]), xyY(kRGB[1]), xyY(kRGB[2])};
    float table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<float>(std::pow(i / 255.0, 2.2));
    cmsToneCurve* curve = cmsBuildTabulatedToneCurveFloat(nullptr, 256, table);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve serves all three channels and is freed once; the profile holds its own copy. The
    // caller must close the returned profile.
    cmsFreeToneCurve(curve);
    return h;
}

void BM_LcmsMatrixTRCProfile(benchmark::State& state)
{
    folder();
    const std::string path = kFolder + "/lcms-matrix.icc";
    for (auto _ : state) {
        cmsHPROFILE h = lcmsMatrixProfile();
        cmsSaveProfileToFile(h, path.c_str());
        cmsCloseProfile(h);
    }
    state.counters["file_bytes"] = fileSize(path);
}
BENCHMARK(BM_LcmsMatrixTRCProfile)->Unit(benchmark::kMillisecond);

// The 33-point device-to-PCS grid of the same display, sampled and saved by LittleCMS.
cmsInt32Number sampleDisplay(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    // The cargo is the transform lcmsGrid33Profile() passes to the sampler; its 16-bit RGB and Lab
    // formats match the in and out arrays.
    const cmsHTRANSFORM t = static_cast<cmsHTRANSFORM>(cargo);
    cmsDoTransform(t, in, out, 1);
    // A non-zero result tells LittleCMS to continue with the next grid node; 0 would stop the
    // sampling.
    return 1;
}

bool lcmsGrid33Profile(const std::string& path)
{
    cmsHPROFILE source = lcmsMatrixProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A second matrix profile to receive the grid, while source stays open for the transform that
    // computes the nodes.
    cmsHPROFILE h = lcmsMatrixProfile();
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    // A to B tables hold curves around the grid: identity ones here.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 33, 3, 3, nullptr);
    // With flags 0 the callback's output is stored in the grid. It runs once per node, 33 x 33 x
    // 33 = 35937 times.
    cmsStageSampleCLut16bit(clut, sampleDisplay, t, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The pipeline takes over the inserted stages, so cmsPipelineFree() below releases them and
    // they must not be freed separately. Insertion order is processing order: curves, grid,
    // curves.
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    // The result is kept until the clean-up is done, so a failed save releases the handles as
    // well.
    const bool saved = cmsSaveProfileToFile(h, path.c_str());
    cmsPipelineFree(lut);
    cmsCloseProfile(h);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(source);
    return saved;
}

void BM_LcmsGrid33Profile(benchmark::State& state)
{
    folder();
    const std::string path = kFolder + "/lcms-grid.icc";
    for (auto _ : state)
        if (!lcmsGrid33Profile(path))
            state.SkipWithError("save failed");
    state.counters["file_bytes"] = fileSize(path);
}
BENCHMARK(BM_LcmsGrid33Profile)->Unit(benchmark::kMillisecond);

// The HLG display profile and the LittleCMS grid profile one after the other in every iteration: "ratio" is the
// median of ours over the anchor's, pair by pair.
void BM_CreateICCProfileHLGBesideLcmsGrid33(benchmark::State& state)
{
    folder();
    const std::string data = dataXml();
    const std::string policy = policyXml("LUT");
    const std::string ours = kFolder + "/created-paired.icc", anchor = kFolder + "/lcms-grid-paired.icc";
    PairedTimes times;
    for (auto _ : state) {
        const auto t0 = PairedTimes::Clock::now();
        const int created = tw::profile::CreateICCProfile(data.c_str(), policy.c_str(), ours.c_str(), 1.2, true);
        const auto t1 = PairedTimes::Clock::now();
        // Tested after both profiles have been attempted, so a failure of ours does not leave out
        // the anchor's half of the pair.
        if (!lcmsGrid33Profile(anchor) || created != 0)
            state.SkipWithError("a profile was not written");
        // t1 ends our interval and starts the anchor's, so the two are measured back to back.
        times.add(t0, t1, PairedTimes::Clock::now());
    }
    times.report(state);
}
// Real time is used so that waiting for the file writes counts, which CPU time would leave out.
BENCHMARK(BM_CreateICCProfileHLGBesideLcmsGrid33)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Ten modes of the default world's colour-mode RK111, each asked ten times (query and copy); the DxCtrl calls per run.
void BM_PresetModeProfileData(benchmark::State& state)
{
    folder();
    twqz::sim::World& world = *twqz::sim::World::current();
    // The journal is the source of the call count; it is switched off again at the end because the
    // world is shared with the other benchmarks.
    world.setJournal(true);
    static const char* const kGammas[] = {"sRGB", "Adobe RGB", "REC709",  "DCI", "Paper",
                                          "EBU",  "SMPTE-C",   "REC2020", "PQ",  "HLG"};
    tw::ColorModeSettings settings;
    settings.items.present = true;
    for (unsigned int i = 0; i < 10; ++i) {
        tw::ColorModeSettingsObject mode;
        mode.Type = {"Standard", true};
        // The index equals the mode number requested in the timed loop, so each request has its
        // entry in the XML.
        mode.Index = {i, true};
        mode.Name = {kGammas[i], true};
        tw::ParameterSetting ps;
        ps.Brightness = {{"Candela", 120}, true};
        ps.WhitePoint = {{"Fixed", 0, "D65"}, true};
        tw::ParameterSetting::gamma_t gamma;
        gamma.Type = "Fixed";
        gamma.Fixed = kGammas[i];
        ps.Gamma = {gamma, true};
        ps.Gamut = {{"Fixed", "sRGB", 0}, true};
        mode.ParameterSetting = {ps, true};
        settings.items.value.push_back(mode);
    }
    const std::string xml = settings.toXMLString(true, true);
    std::vector<char> buffer;
    double calls = 0;
    bool failed = false;
    for (auto _ : state) {
        // Emptied at the start of each iteration, so the count below covers one iteration and does
        // not add up over the run.
        world.hooks().clearJournal();
        for (unsigned int mode = 0; mode < 10; ++mode)
            for (int call = 0; call < 10; ++call) {
                // Two calls per request: the one with a null buffer obtains the length, and the
                // second fills the buffer resized to it.
                unsigned long length = 0;
                tw::profile::CreateProfileDataForStandardMode("20000001", "RK111", xml.c_str(), mode, nullptr, &length,
                                                              false);
                buffer.resize(length);
                // Failures accumulate here and are reported after the loop, so one failing mode
                // does not cut short the other requests.
                failed |= tw::profile::CreateProfileDataForStandardMode("20000001", "RK111", xml.c_str(), mode,
                                                                        buffer.data(), &length, false) != 0;
            }
        // Searching the journal is bookkeeping, so it is kept out of the measured time.
        state.PauseTiming();
        calls = 0;
        for (const std::string& line : world.hooks().journal())
            calls += line.find("\tDxCtrl") != std::string::npos ? 1 : 0;
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError("a mode gave no profile data");
    // The last iteration's count, for 10 modes x 10 requests = 100, where the length query and the
    // copy together make one request.
    state.counters["dxctrl_calls_per_100"] = calls;
    world.setJournal(false);
}
BENCHMARK(BM_PresetModeProfileData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
