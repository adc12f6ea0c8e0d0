// Monitor-control calls over the default simulated world: one value, one LUT, a search.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "dxc/DxCtrl.h"
#include "sim/World.h"

namespace {

const char* kSerial = "10000001";
const char* kProduct = "RK122";

// A private world folder for the whole run, removed after.
struct BenchWorld {
    std::string folder = "/tmp/twqz-dxc-bench-" + std::to_string(::getpid());
    // The variable is set before World::current() is asked for, so the world is looked up with the
    // private folder in place. Time scale 0 keeps simulated waits out of the measured times.
    BenchWorld()
    {
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
        twqz::sim::World::current()->setTimeScale(0);
    }
    ~BenchWorld()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

BenchWorld& world()
{
    // Built on the first call and shared by all the benchmarks here, then destroyed at exit. Each
    // benchmark calls world() before its loop, so the setup is not timed.
    static BenchWorld w;
    return w;
}

void BM_GetGain(benchmark::State& state)
{
    world();
    uint32_t gain = 0;
    for (auto _ : state) {
        DxCtrlGetGain(kSerial, kProduct, &gain, 0);
        benchmark::DoNotOptimize(gain);
    }
}
BENCHMARK(BM_GetGain);

void BM_SetGain(benchmark::State& state)
{
    world();
    int32_t v = 0;
    // The mask cycles the value through 900 to 963, so two calls in a row never ask for the same
    // gain.
    for (auto _ : state)
        DxCtrlSetGain(kSerial, kProduct, 900 + (v++ & 63), 1);
}
BENCHMARK(BM_SetGain);

void BM_SetLUT(benchmark::State& state)
{
    world();
    std::vector<double> t(256);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = double(i) / 255.0;
    for (auto _ : state) {
        // Entry 1 starts at 1/255, so the first pass writes 0, the next 0.001, and so on in turn.
        t[1] = t[1] == 0 ? 0.001 : 0; // a changed table each time
        DxCtrlSetLUT(kSerial, kProduct, 1, t.data(), nullptr);
    }
}
BENCHMARK(BM_SetLUT);

void BM_FindAndList(benchmark::State& state)
{
    world();
    char serial[9], product[17];
    for (auto _ : state) {
        DxCtrlRelease();
        int n = DxCtrlFind(nullptr, 0);
        for (int i = 0; i < n; ++i)
            DxCtrlGetSerialProduct(i, serial, product);
    }
}
BENCHMARK(BM_FindAndList);

} // namespace

BENCHMARK_MAIN();
