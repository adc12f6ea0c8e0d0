// The G5PlusFlat post-process of fifteen colour modes against the simulator, with the 500 ms settle waits counted by
// an injected clock instead of slept: the time is what the post-process costs beyond its mandated waits.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <Poco/SharedPtr.h>

#include "clock/ClockBackend.h"
#include "device/MonitorControl.h"
#include "sim/World.h"
#include "tests/SelfCalibrationV5Commands.h"

namespace {

namespace dev = tw::netagent::device;

constexpr unsigned kModes = 15;
const char* kSerial = "50000003";
const char* kProduct = "RK143";

const char* kWorld = R"(<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK143" modes="colour" modeCount="15" selfTargets="15" lut8="256" lut10="1024" matrices="3"
           selfCalDurationMs="0">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <black cd="0.12"/>
      <sensor device="301" noiseRelative="0" noiseAbsolute="0"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit 3DLUT 6ColorsHue 6ColorsSaturation
        6ColorsLightness SelfCalibration CalibrationExecutionTime Flavor MediaEmu XYZFormat
        SelfCalibrationScheduleV2</features>
    </model>
  </models>
  <displays><display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/></displays>
  <monitors><monitor serial="50000003" product="RK143" display="1" plugged="1"/></monitors>
</world>
)";

// Counts the waits; time stands still.
class CountingClock : public twqz::clock::ClockBackend {
public:
    void wait(double) override { ++waits; }
    double nowMs() override { return 1.8e12; }

    long waits = 0;
};

struct BenchWorld {
    std::string folder = "/tmp/twqz-g5-bench-" + std::to_string(::getpid());
    std::shared_ptr<CountingClock> clock = std::make_shared<CountingClock>();

    BenchWorld()
    {
        ::setenv("TWQZ_SIM_DIR", (folder + "/sim").c_str(), 1);
        twqz::sim::World::install(folder + "/sim", kWorld);
        // The bench owns the world: the monitors' stores stay in memory, so a monitor call costs no file
        // write, and are written once at the end.
        twqz::sim::World::current()->holdStores(true);
        dev::MonitorControl::GetMonitors(true);
        twqz::clock::ClockBackend::install(clock);
    }
    ~BenchWorld()
    {
        twqz::clock::ClockBackend::install(nullptr);
        dev::MonitorControl::ReleaseMonitors();
        twqz::sim::World::current()->holdStores(false);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_PostProcessFifteenModes(benchmark::State& state)
{
    BenchWorld world;
    Poco::SharedPtr<dev::MonitorControl> controller = dev::MonitorControl::GetMonitorControl(kSerial, kProduct);
    std::vector<tw::ColorModeSettingsObject> entries;
    for (unsigned i = 0; i < kModes; ++i)
        entries.push_back(device_test::v5::entry(i % 3 ? "Calibration" : "Standard", i, 1, i % 3 != 0));
    auto command = device_test::v5::command(entries);
    long waits = 0;
    double postProcessMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unsigned agentError = 0;
        // Prepared and calibrated (the run ends at once) outside the timing.
        int prepared = controller->executePreProcess(&command, &agentError);
        if (prepared == 0)
            prepared = controller->executeSelfCalibrationImmediately();
        bool running = true;
        controller->getSelfCalibrationStatus(&running);
        world.clock->waits = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int applied = prepared == 0 ? controller->executePostProcess(&command) : prepared;
        postProcessMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (applied != 0) {
            state.SkipWithError(("pre- or post-process failed: " + std::to_string(applied)).c_str());
            break;
        }
        waits = world.clock->waits;
    }
    state.counters["waits"] = static_cast<double>(waits);
    state.counters["mandated_wait_s"] = static_cast<double>(waits) * 0.5;
    // The time beside the waits, as a counter too so that it stands next to their count.
    if (state.iterations() > 0)
        state.counters["ms_excluding_waits"] = postProcessMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostProcessFifteenModes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
