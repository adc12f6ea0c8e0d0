// One reading through the library (hooks, handle check, world physics) and the newest-correlation look-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "sim/DisplayState.h"
#include "sim/World.h"

namespace {

// A private world folder for the run, removed afterwards.
struct BenchWorld {
    // The runs() part matters because the library may call a benchmark function several times in
    // one process: the third world in process 812 gets a name ending in -812-3, so no run meets
    // records left by an earlier one.
    std::string folder = "/tmp/twqz-meter-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++runs());

    static int& runs()
    {
        static int n = 0;
        return n;
    }

    BenchWorld()
    {
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
        auto w = twqz::sim::World::current();
        w->setTimeScale(0);
        w->display(1)->setBackground({0.5, 0.5, 0.5});
    }
    ~BenchWorld()
    {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_MeasureXYZ(benchmark::State& state)
{
    BenchWorld w;
    void* h = nullptr;
    if (MDOpen(1, &h) != 0) {
        state.SkipWithError("no reference sensor");
        return;
    }
    for (auto _ : state) {
        colour c{};
        benchmark::DoNotOptimize(MDMeasureXYZ(h, &c));
        benchmark::DoNotOptimize(c.Y);
    }
    MDClose(&h);
}
BENCHMARK(BM_MeasureXYZ);

void BM_LatestCorrelationID(benchmark::State& state)
{
    BenchWorld w;
    MDOPTK2CorrelationData rec;
    std::memset(&rec, 0, sizeof rec);
    // Filling happens outside the timed loop. The records differ only in the sixth argument: with
    // 50 they run from "0" to "49", and the look-up passes "0".
    for (int i = 0; i < state.range(0); ++i)
        MDAddOPTK2CorrelationDataEx(304, "B10000001", 1, "SIM000001", "RK122", std::to_string(i).c_str(), 0x0102, rec,
                                    0);
    for (auto _ : state) {
        unsigned id = 0;
        MDGetLatestCorrelationID(304, "B10000001", 1, "SIM000001", "RK122", "0", 0x0102, &id);
        benchmark::DoNotOptimize(id);
    }
}
// One record against fifty shows whether look-up time grows with the number stored.
BENCHMARK(BM_LatestCorrelationID)->Arg(1)->Arg(50);

} // namespace

BENCHMARK_MAIN();
