// One brightness read of a light box (the status command and its 22-byte answer at 19200 baud) through the driver
// library, over libftdi1 on the umockdev testbed in real time; run it under
// platform/ftd2xx/tests/run-under-umockdev.sh. The answer is on the line for about 12 ms after the command: a read that
// slept out its 1000 ms time-out shows here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "BoothDriver/LightBox.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "UsbTestbed.h"
#include "ftd2xx/D2xxBackend.h"
#include "sim/World.h"

namespace {

// A world in real time with one light box on USB.
struct BenchWorld {
    std::string folder;

    BenchWorld()
    {
        folder = "/tmp/twqz-lightbox-bench-" + std::to_string(::getpid());
        std::filesystem::remove_all(folder);
        twqz::sim::World::install(folder, R"(<world version="1"><time scale="1"/>
  <lightboxes><lightbox serial="USB1" transport="d2xx" brightness1="40"/></lightboxes></world>)");
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
    }
    ~BenchWorld()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_BrightnessReadOverLibFtdi(benchmark::State& state)
{
    if (!twqz_test::UsbTestbed::active()) {
        state.SkipWithError("runs under the umockdev preload");
        return;
    }
    BenchWorld w;
    jbl::SerialPortList::setOverride(std::vector<std::string>{});
    auto bed = std::make_unique<twqz_test::UsbTestbed>();
    twqz::ftd2xx::D2xxBackend::install(twqz_test::UsbTestbed::backend());
    int32_t n = 0;
    if (LightBoxGetNumDevice(&n) != 0 || n != 1 || LightBoxSetDevice(0) != 0) {
        state.SkipWithError("no light box on the testbed");
    } else {
        for (auto _ : state) {
            double f = 0;
            if (LightBoxGetBrightness(&f) != 0) {
                state.SkipWithError("read failed");
                break;
            }
            benchmark::DoNotOptimize(f);
        }
        LightBoxReleaseDevice();
    }
    twqz::ftd2xx::D2xxBackend::install(nullptr);
    bed.reset();
    jbl::SerialPortList::setOverride(std::nullopt);
}
BENCHMARK(BM_BrightnessReadOverLibFtdi)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
