// The colorimeter's C interface in real time: how long an auto-ranging measurement takes for a given integration
// time of the device, with the measurement cycles it made, and how many single commands go through per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ORBITA/ORBITA.h"
#include "sim/DisplayState.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"

namespace {

constexpr const char* kSerial = "ORB00001";

// A world in real time with one colorimeter on a lit monitor's display; integrationMs is what each reading takes.
struct BenchWorld {
    std::string folder;
    std::shared_ptr<twqz::sim::World> world;
    ORBITAdevhdl handle = 0;

    explicit BenchWorld(long integrationMs)
    {
        folder = "/tmp/twqz-orbita-api-bench-" + std::to_string(::getpid());
        std::filesystem::remove_all(folder);
        auto b = twqz_test::WorldBuilder::calibrationPanels();
        b.timeScale(1).measurementMs(double(integrationMs)).withoutSensors();
        b.monitor("10000001", "RK101", 1);
        b.sensor(kSerial, "ORBITA", 40, 1, {{"link", "ftdi"}});
        twqz::sim::World::install(folder, b.xml());
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
        world = twqz::sim::World::current();
        world->display(1)->setBackground({0.5, 0.5, 0.5});
    }
    bool open(benchmark::State& state)
    {
        if (ORBITAopen(&handle, 0) == ORBITA_OK)
            return true;
        state.SkipWithError("open failed");
        return false;
    }
    std::size_t measurementCycles()
    {
        auto commands = world->colorimeter(kSerial)->commands();
        return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), 0x0D));
    }
    ~BenchWorld()
    {
        if (handle != 0)
            ORBITAclose(handle);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Argument: the device's integration time in ms.
void BM_AutomeasLatency(benchmark::State& state)
{
    BenchWorld w(state.range(0));
    if (!w.open(state))
        return;
    const std::size_t before = w.measurementCycles();
    for (auto _ : state) {
        ORBITAresult r{};
        if (ORBITAautomeas(w.handle, &r) != ORBITA_OK)
            state.SkipWithError("measurement failed");
    }
    state.counters["cycles"] = benchmark::Counter(double(w.measurementCycles() - before) / double(state.iterations()));
}
BENCHMARK(BM_AutomeasLatency)->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame out and its reply back per call.
void BM_SingleCommands(benchmark::State& state)
{
    BenchWorld w(0);
    if (!w.open(state))
        return;
    for (auto _ : state) {
        std::uint16_t index = 0;
        if (ORBITAgetcurrentdevicecal(w.handle, &index) != ORBITA_OK)
            state.SkipWithError("command failed");
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SingleCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
