// Patch-to-XYZ evaluation: the compiled pipeline alone, and the whole path a measurement takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "sim/Sensor.h"
#include "sim/World.h"

using namespace twqz::sim;

namespace {

// Times the simulator's colour path at three depths: evaluating a monitor's pipeline, finding the
// XYZ at one screen point, and taking a sensor's measurement. Each benchmark builds its own world
// ahead of its loop and drops it afterwards, so neither setup nor clean-up is timed. The monitor,
// display and sensor are looked up by fixed ids, which must exist in the world the constructor
// makes.
struct BenchWorld {
    std::string folder;
    std::unique_ptr<World> world;

    BenchWorld()
    {
        folder = "/tmp/twqz-sim-bench-" + std::to_string(::getpid());
        world = std::make_unique<World>(folder);
        world->setTimeScale(0);
        auto m = world->monitor("10000001");
        // Every stage in use: LUTs, matrix, gains and the 3D LUT.
        m->setNumber("3DLUTEnable", 1);
        m->set("ColorMatrix", {0.95, 0.03, 0.02, 0.01, 0.97, 0.02, 0.0, 0.02, 0.98}, 1);
        m->set("Gain", {1000, 990, 1010});
        world->display(2)->setBackground({0.4, 0.5, 0.6});
    }
    ~BenchWorld()
    {
        // The world is destroyed first, so that it is gone before its folder is removed.
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_PipelineEvaluate(benchmark::State& state)
{
    BenchWorld w;
    auto p = w.world->pipeline("10000001");
    Vec3 s{0.1, 0.2, 0.3};
    for (auto _ : state) {
        // Climbs in steps of 0.001 and, once past 0.99, restarts at 0.01, so that successive
        // evaluations get different input.
        s[0] = s[0] > 0.99 ? 0.01 : s[0] + 0.001;
        benchmark::DoNotOptimize(p->evaluate(s));
    }
}
BENCHMARK(BM_PipelineEvaluate);

void BM_DisplayXYZ(benchmark::State& state)
{
    BenchWorld w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.world->displayXYZ(2, 1000, 1000));
}
BENCHMARK(BM_DisplayXYZ)->Unit(benchmark::kMicrosecond);

void BM_SensorMeasure(benchmark::State& state)
{
    BenchWorld w;
    auto s = w.world->sensor("B10000001");
    for (auto _ : state)
        benchmark::DoNotOptimize(s->measure());
}
BENCHMARK(BM_SensorMeasure)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
