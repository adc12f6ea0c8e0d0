// The V5 controller's post-process of ten colour modes on the default world's RK122, with the 500 ms settle waits
// counted by an injected clock instead of slept: the time is what the post-process costs beyond its mandated waits.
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
#include "sim/DefaultWorld.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/SelfCalibrationV5Commands.h"

namespace {

namespace dev = tw::netagent::device;

// Counts the waits and their milliseconds; time stands still.
class CountingClock : public twqz::clock::ClockBackend {
public:
    void wait(double ms) override
    {
        ++waits;
        waitedMs += ms;
    }
    double nowMs() override { return 1.8e12; }

    long waits = 0;
    double waitedMs = 0;
};

struct BenchWorld {
    std::string folder = "/tmp/twqz-v5-bench-" + std::to_string(::getpid());
    std::shared_ptr<CountingClock> clock = std::make_shared<CountingClock>();

    BenchWorld()
    {
        std::string xml = twqz::sim::DefaultWorld::xml();
        const std::size_t at = xml.find("scale=\"1\"");
        if (at != std::string::npos)
            xml.replace(at, 9, "scale=\"0\"");
        // Without self-correction the monitor switches to any of its preset modes, so ten modes can be applied.
        const std::size_t correction = xml.find(" SelfCorrection ");
        if (correction != std::string::npos)
            xml.replace(correction, 16, " ");
        ::setenv("TWQZ_SIM_DIR", (folder + "/sim").c_str(), 1);
        twqz::sim::World::install(folder + "/sim", xml);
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

void BM_PostProcessTenModes(benchmark::State& state)
{
    BenchWorld world;
    Poco::SharedPtr<dev::MonitorControl> controller = dev::MonitorControl::GetMonitorControl("10000001", "RK122");
    std::vector<tw::ColorModeSettingsObject> entries;
    for (unsigned i = 0; i < 10; ++i)
        entries.push_back(device_test::v5::entry(i % 2 ? "Standard" : "Calibration", i, 1, i % 2 == 0));
    auto command = device_test::v5::command(entries);
    long waits = 0;
    double postProcessMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unsigned agentError = 0;
        int prepared = controller->executePreProcess(&command, &agentError);
        // The monitor runs the prepared calibration; reading its state finishes the run outside the timing.
        if (prepared == 0)
            prepared = controller->executeSelfCalibrationImmediately();
        twqz::sim::World::current()->clock().advance(61000);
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
BENCHMARK(BM_PostProcessTenModes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
