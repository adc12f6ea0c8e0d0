// GetMonitorConfiguration and SetMonitorConfiguration on a 10-mode monitor in virtual time: the cost of the
// calls themselves, and the settle waits they ask for, which must be exactly 500 ms per switch and name.
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TempDir.h"

namespace {

constexpr const char* kSerial = "89000001";
constexpr const char* kProduct = "RK305";
constexpr int kModes = 10;
constexpr double kSettleMs = 500;

// The world for the whole run: one colour-mode monitor with ten modes, removed after.
struct BenchWorld {
    twqz_test::TempDir dir;
    std::unique_ptr<twqz_test::SimWorld> sim = std::make_unique<twqz_test::SimWorld>(dir.path());

    BenchWorld()
    {
        twqz_test::WorldBuilder b;
        b.model(twqz_test::ModelSpec(kProduct, R"(modes="colour" modeCount="10" lut8="256")")
                    .features("Flavor Brightness PresetMode ColorTemperatureIndex GammaIndex GamutIndex "
                              "6ColorsHue 6ColorsSaturation CalibrationAlertTime")
                    .value("InputPorts", R"(default="1 2")"));
        b.display(1, 0, 1920, 1080, true);
        b.monitor(kSerial, kProduct, 1);
        sim->install(b);
    }
    ~BenchWorld() { sim.reset(); }

    double waited()
    {
        const std::vector<double> w = sim->takeWaits();
        return std::accumulate(w.begin(), w.end(), 0.0);
    }
};

BenchWorld& world()
{
    static BenchWorld w;
    return w;
}

void BM_GetMonitorConfiguration(benchmark::State& state)
{
    BenchWorld& w = world();
    w.waited();
    double waited = 0;
    for (auto _ : state) {
        MonitorConfiguration configuration;
        if (TintwiseDIUtil::GetMonitorConfiguration(kSerial, kProduct, &configuration) != 0) {
            state.SkipWithError("the configuration read failed");
            break;
        }
        waited = w.waited();
    }
    // One switch per mode and the switch back.
    const double expected = (kModes + 1) * kSettleMs;
    state.counters["waits_ms"] = waited;
    state.counters["expected_ms"] = expected;
    if (waited != expected)
        state.SkipWithError("the waits asked for differ from the specified ones");
}
BENCHMARK(BM_GetMonitorConfiguration)->Unit(benchmark::kMillisecond);

void BM_SetMonitorConfiguration(benchmark::State& state)
{
    BenchWorld& w = world();
    MonitorConfiguration configuration;
    if (TintwiseDIUtil::GetMonitorConfiguration(kSerial, kProduct, &configuration) != 0) {
        state.SkipWithError("the configuration read failed");
        return;
    }
    configuration.colorModeCount = kModes;
    for (int i = 0; i < kModes; ++i)
        configuration.colorModeSettings[static_cast<std::size_t>(i)].name = "Mode " + std::to_string(i);
    w.waited();
    double waited = 0;
    for (auto _ : state) {
        if (TintwiseDIUtil::SetMonitorConfiguration(kSerial, kProduct, configuration, {}) != 0) {
            state.SkipWithError("the configuration write failed");
            break;
        }
        waited = w.waited();
    }
    // A switch and a name per mode (no type changes: every mode stays standard), then the switch back.
    const double expected = kModes * 2 * kSettleMs + kSettleMs;
    state.counters["waits_ms"] = waited;
    state.counters["expected_ms"] = expected;
    if (waited != expected)
        state.SkipWithError("the waits asked for differ from the specified ones");
}
BENCHMARK(BM_SetMonitorConfiguration)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
