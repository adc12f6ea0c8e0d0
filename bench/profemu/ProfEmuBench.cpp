// Creation time of profile-emulation tables over the simulated world, single-threaded and with rows in parallel,
// beside LittleCMS's own proofing transform building a table of the same grid in the same run.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/ColourRecords.h"
#include "profemu/ProfEmu3DDataCreator.h"
#include "profemu/ProfEmuComputation.h"
#include "sim/DefaultWorld.h"
#include "sim/World.h"
#include "vora/ColorManagement.h"

namespace {

struct Monitor {
    const char* serial;
    const char* product;
};

// Monitors of 9, 17 and 33 grid points, each once as it comes and once with a bent 3D LUT.
const Monitor kIdentity[] = {{"50000009", "RK109"}, {"50000017", "RK122"}, {"50000033", "RK133"}};
const Monitor kPerturbed[] = {{"60000009", "RK109"}, {"60000017", "RK122"}, {"60000033", "RK133"}};

// The default world's preset-mode model under another name and grid size.
std::string modelWithGrid(const std::string& xml, const std::string& product, int grid)
{
    const std::size_t from = xml.find("<model product=\"RK122\"");
    const std::size_t to = xml.find("</model>", from) + 8;
    std::string model = xml.substr(from, to - from);
    model.replace(model.find("RK122"), 5, product);
    model.replace(model.find("grid=\"17\""), 9, "grid=\"" + std::to_string(grid) + "\"");
    return model + "\n";
}

std::string benchWorld()
{
    std::string xml = twqz::sim::DefaultWorld::xml();
    xml.replace(xml.find("<time scale=\"1\""), 15, "<time scale=\"0\"");
    xml.insert(xml.find("</models>"), modelWithGrid(xml, "RK109", 9) + modelWithGrid(xml, "RK133", 33));
    std::string displays, monitors;
    int id = 3;
    for (const auto* list : {kIdentity, kPerturbed})
        for (int i = 0; i < 3; ++i, ++id) {
            displays += "<display id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(id * 4000) +
                        "\" y=\"0\" width=\"1920\" height=\"1200\" gammaSize=\"1024\"/>\n";
            monitors += std::string("<monitor serial=\"") + list[i].serial + "\" product=\"" + list[i].product +
                        "\" display=\"" + std::to_string(id) + "\" plugged=\"1\"/>\n";
        }
    xml.insert(xml.find("</displays>"), displays);
    xml.insert(xml.find("</monitors>"), monitors);
    return xml;
}

// Bends the monitor's 3D LUT: a power curve per channel with a little cross-talk.
void perturb(const Monitor& m)
{
    const uint16_t n = DxCtrlGet3DLUTGridCount(m.serial, m.product);
    std::vector<uint16_t> levels(n);
    DxCtrlGet3DLUTGridLevels(m.serial, m.product, levels.data(), n);
    std::vector<DXC_3DLUT_VALUE_DIRECT> table(static_cast<std::size_t>(n) * n * n);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                const double in[3] = {(levels[r] & 0xFF) / 255.0, (levels[g] & 0xFF) / 255.0,
                                      (levels[b] & 0xFF) / 255.0};
                uint16_t out[3];
                for (int c = 0; c < 3; ++c) {
                    const double v = 0.9 * std::pow(in[c], 1.25) + 0.05 * in[(c + 1) % 3] + 0.05 * in[(c + 2) % 3];
                    out[c] = static_cast<uint16_t>(std::lround(std::fmin(v, 1.0) * 65535.0));
                }
                table[(static_cast<std::size_t>(r) * n + g) * n + b] = {out[0], out[1], out[2]};
            }
    DxCtrlSet3DLUTDirect(m.serial, m.product, table.data(), n);
}

std::string saveProfile(cmsHPROFILE h, const std::string& path)
{
    cmsSaveProfileToFile(h, path.c_str());
    cmsCloseProfile(h);
    return path;
}

// A private world folder and two profiles for the whole run, removed after.
struct BenchWorld {
    std::string folder = "/tmp/twqz-profemu-bench-" + std::to_string(::getpid());
    std::string source, destination;
    BenchWorld()
    {
        std::filesystem::create_directories(folder);
        twqz::sim::World::install(folder + "/sim", benchWorld());
        ::setenv("TWQZ_SIM_DIR", (folder + "/sim").c_str(), 1);
        for (const Monitor& m : kPerturbed)
            perturb(m);
        destination = saveProfile(cmsCreate_sRGBProfile(), folder + "/srgb.icc");
        const cmsCIExyY white = {0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE wide = {{0.70, 0.29, 1.0}, {0.17, 0.75, 1.0}, {0.14, 0.05, 1.0}};
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
        cmsToneCurve* curves[3] = {curve, curve, curve};
        source = saveProfile(cmsCreateRGBProfile(&white, &wide, curves), folder + "/wide.icc");
        cmsFreeToneCurve(curve);
    }
    ~BenchWorld()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

BenchWorld& world()
{
    static BenchWorld w;
    return w;
}

int32_t create(ProfEmu3DDataCreator& creator, const Monitor& m, unsigned workers)
{
    creator.setRowWorkers(workers);
    return creator.beginCreation(m.serial, m.product, world().source.c_str(), world().destination.c_str(), 1, 0,
                                 nullptr);
}

bool sameTable(const ProfEmu3DDataCreator& a, const ProfEmu3DDataCreator& b)
{
    if (a.getDataCount() != b.getDataCount())
        return false;
    for (int32_t i = 0; i < a.getDataCount(); ++i)
        if (a.getData()[i].R != b.getData()[i].R || a.getData()[i].G != b.getData()[i].G ||
            a.getData()[i].B != b.getData()[i].B)
            return false;
    return true;
}

// Arguments: grid index (9, 17, 33), perturbed (0, 1), rows in parallel (0, 1).
void BM_Creation(benchmark::State& state)
{
    const Monitor& m = (state.range(1) ? kPerturbed : kIdentity)[state.range(0)];
    const unsigned workers = state.range(2) ? std::max(2u, std::thread::hardware_concurrency()) : 1u;
    world();
    // The parallel table must be the plain single-threaded one, bit for bit.
    ProfEmu3DDataCreator plain;
    if (create(plain, m, 1) != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    for (auto _ : state) {
        ProfEmu3DDataCreator creator;
        const int32_t result = create(creator, m, workers);
        state.PauseTiming();
        if (result != 0 || !sameTable(creator, plain))
            state.SkipWithError("the table differs from the single-threaded one");
        state.ResumeTiming();
    }
    state.counters["workers"] = workers;
    state.counters["nodes"] = plain.getDataCount();
}
BENCHMARK(BM_Creation)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"grid", "perturbed", "parallel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rows alone, the transform made and the monitor read before: one worker, then 8 (run with 8 cores free).
void BM_Rows(benchmark::State& state)
{
    const Monitor& m = kPerturbed[2];
    world();
    ProfEmuComputation computation;
    if (computation.prepare(m.serial, m.product, world().source.c_str(), world().destination.c_str(), 1, 0) != 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    std::vector<DXC_3DLUT_VALUE_DIRECT> plain(computation.entryCount()), table(computation.entryCount());
    computation.run(plain.data(), nullptr, 1);
    const unsigned workers = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        if (computation.run(table.data(), nullptr, workers) != 0)
            state.SkipWithError("run failed");
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].R != plain[i].R || table[i].G != plain[i].G || table[i].B != plain[i].B) {
            state.SkipWithError("the table differs from the single-threaded one");
            break;
        }
    state.counters["workers"] = workers;
}
BENCHMARK(BM_Rows)->Arg(1)->Arg(8)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

// The monitor's grid nodes as 16-bit RGB, blue fastest.
std::vector<cmsUInt16Number> gridColours(const Monitor& m)
{
    const uint16_t n = DxCtrlGet3DLUTGridCount(m.serial, m.product);
    std::vector<uint16_t> levels(n);
    DxCtrlGet3DLUTGridLevels(m.serial, m.product, levels.data(), n);
    std::vector<cmsUInt16Number> in;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                for (int level : {levels[r], levels[g], levels[b]})
                    in.push_back(static_cast<cmsUInt16Number>((level & 0xFF) * 257));
    return in;
}

// The anchor's work: LittleCMS's own proofing transform made from the files and run over every node in one call.
void anchorTable(const std::vector<cmsUInt16Number>& in, std::vector<cmsUInt16Number>& out)
{
    cmsHPROFILE source = cmsOpenProfileFromFile(world().source.c_str(), "r");
    cmsHPROFILE destination = cmsOpenProfileFromFile(world().destination.c_str(), "r");
    cmsHTRANSFORM t =
        cmsCreateProofingTransform(source, TYPE_RGB_16, destination, TYPE_RGB_16, source, 1, 0, cmsFLAGS_SOFTPROOFING);
    cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(in.size() / 3));
    benchmark::DoNotOptimize(out.data());
    cmsDeleteTransform(t);
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
}

// The anchor: LittleCMS's own proofing transform (source, proofed on the source, to the destination) made and
// run over the same grid of the monitor's levels, 16 bits a channel, every node in one call. It converts the very
// colours a creation's transform does ("differing" counts the channels that do not match, 0 for a fair anchor);
// what it leaves out is the monitor's own pipeline after them (read, 1D tables, matrix, 3D look-up).
void BM_LittleCmsProofingTable(benchmark::State& state)
{
    const Monitor& m = kIdentity[state.range(0)];
    world();
    const std::vector<cmsUInt16Number> in = gridColours(m);
    std::vector<cmsUInt16Number> out(in.size());
    for (auto _ : state)
        anchorTable(in, out);
    state.counters["nodes"] = static_cast<double>(in.size() / 3);
    void* ours = vora::CMMCreateProofingTransform(0, world().source.c_str(), world().destination.c_str(),
                                                  world().source.c_str(), 0, 1);
    std::vector<colour> colours(in.size() / 3), through(in.size() / 3);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].red = in[i * 3] / 65535.0;
        colours[i].green = in[i * 3 + 1] / 65535.0;
        colours[i].blue = in[i * 3 + 2] / 65535.0;
    }
    if (!ours || vora::CMMTransformColors(ours, colours.data(), through.data(), colours.size()) != 0)
        state.SkipWithError("no transform of ours");
    vora::CMMDeleteTransform(ours);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < through.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = c == 0 ? through[i].red : c == 1 ? through[i].green : through[i].blue;
            differing += std::lround(v * 65535.0) != out[i * 3 + c];
        }
    state.counters["differing"] = static_cast<double>(differing);
}
BENCHMARK(BM_LittleCmsProofingTable)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("grid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Where a creation's time goes: our proofing transform made and freed alone (part 0), then with the monitor read
// as a creation reads it (part 1); beside them LittleCMS's own proofing transform made alone from the same files.
void BM_Prepare(benchmark::State& state)
{
    const Monitor& m = kPerturbed[2];
    world();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            void* t = vora::CMMCreateProofingTransform(0, world().source.c_str(), world().destination.c_str(),
                                                       world().source.c_str(), 0, 1);
            if (!t)
                state.SkipWithError("no transform");
            vora::CMMDeleteTransform(t);
        } else {
            ProfEmuComputation computation;
            if (computation.prepare(m.serial, m.product, world().source.c_str(), world().destination.c_str(), 1, 0) !=
                0)
                state.SkipWithError("prepare failed");
        }
    }
}
BENCHMARK(BM_Prepare)->Arg(0)->Arg(1)->ArgName("part")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LittleCmsProofingTransform(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        cmsHPROFILE source = cmsOpenProfileFromFile(world().source.c_str(), "r");
        cmsHPROFILE destination = cmsOpenProfileFromFile(world().destination.c_str(), "r");
        cmsHTRANSFORM t = cmsCreateProofingTransform(source, TYPE_RGB_16, destination, TYPE_RGB_16, source, 1, 0,
                                                     cmsFLAGS_SOFTPROOFING);
        if (!t)
            state.SkipWithError("no transform");
        cmsDeleteTransform(t);
        cmsCloseProfile(source);
        cmsCloseProfile(destination);
    }
}
BENCHMARK(BM_LittleCmsProofingTransform)->Unit(benchmark::kMillisecond)->UseRealTime();

// A creation of the 33-point perturbed monitor's table and the anchor's table, one after the other in every
// iteration, so both meet the same load: "ratio" is the median over the pairs of ours over the anchor's, "ours" and
// "anchor" the medians of each (ms).
void BM_CreationBesideAnchor(benchmark::State& state)
{
    const Monitor& m = kPerturbed[2];
    world();
    const std::vector<cmsUInt16Number> in = gridColours(m);
    std::vector<cmsUInt16Number> out(in.size());
    std::vector<double> ours, anchor, ratio;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ProfEmu3DDataCreator creator;
        if (create(creator, m, 1) != 0)
            state.SkipWithError("creation failed");
        const auto t1 = std::chrono::steady_clock::now();
        anchorTable(in, out);
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        anchor.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratio.push_back(ours.back() / anchor.back());
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["ours"] = median(ours);
    state.counters["anchor"] = median(anchor);
    state.counters["ratio"] = median(ratio);
}
BENCHMARK(BM_CreationBesideAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
