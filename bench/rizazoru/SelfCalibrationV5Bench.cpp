// The V5 controller's post-process of ten colour modes on the default world's RK122, with the 500 ms settle waits
// counted by an injected clock instead of slept: the time is what the post-process costs beyond its mandated waits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "SelfCalibrationBenchWorld.h"
#include "device/MonitorControl.h"
#include "sim/DefaultWorld.h"
#include "tests/SelfCalibrationV5Commands.h"

namespace {

namespace dev = tw::netagent::device;

// The default world with no time scale and, without self-correction, a monitor that switches to any of its
// preset modes, so ten modes can be applied.
std::string benchWorldXml()
{
    std::string xml = twqz::sim::DefaultWorld::xml();
    const std::size_t at = xml.find("scale=\"1\"");
    if (at != std::string::npos)
        xml.replace(at, 9, "scale=\"0\"");
    const std::size_t correction = xml.find(" SelfCorrection ");
    if (correction != std::string::npos)
        xml.replace(correction, 16, " ");
    return xml;
}

void BM_PostProcessTenModes(benchmark::State& state)
{
    SelfCalibrationBenchWorld world("twqz-v5-bench", benchWorldXml());
    Poco::SharedPtr<dev::MonitorControl> controller = dev::MonitorControl::GetMonitorControl("10000001", "RK122");
    std::vector<tw::ColorModeSettingsObject> entries;
    for (unsigned i = 0; i < 10; ++i)
        entries.push_back(device_test::v5::entry(i % 2 ? "Standard" : "Calibration", i, 1, i % 2 == 0));
    auto command = device_test::v5::command(entries);
    // The monitor runs the prepared calibration for a minute.
    world.timePostProcess(state, *controller, command, 61000);
}
BENCHMARK(BM_PostProcessTenModes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
