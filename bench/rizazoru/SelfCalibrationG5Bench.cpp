// The G5PlusFlat post-process of fifteen colour modes against the simulator, with the 500 ms settle waits counted by
// an injected clock instead of slept: the time is what the post-process costs beyond its mandated waits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "SelfCalibrationBenchWorld.h"
#include "device/MonitorControl.h"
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

void BM_PostProcessFifteenModes(benchmark::State& state)
{
    SelfCalibrationBenchWorld world("twqz-g5-bench", kWorld);
    Poco::SharedPtr<dev::MonitorControl> controller = dev::MonitorControl::GetMonitorControl(kSerial, kProduct);
    std::vector<tw::ColorModeSettingsObject> entries;
    for (unsigned i = 0; i < kModes; ++i)
        entries.push_back(device_test::v5::entry(i % 3 ? "Calibration" : "Standard", i, 1, i % 3 != 0));
    auto command = device_test::v5::command(entries);
    // The run ends at once: no time passes.
    world.timePostProcess(state, *controller, command, 0);
}
BENCHMARK(BM_PostProcessFifteenModes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
