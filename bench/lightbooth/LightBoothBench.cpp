// A full adjustment by bisection and a status read that retries five times, both over a simulated box on USB in
// virtual time. work_share is the real time spent per millisecond of the waits the protocol and the tuner make
// (5 s after each setting, 200 ms between status tries, 10 ms before each write, the read time-outs); it stays
// under 0.05, else the run is marked as an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BoothDriver/LightBox.h"
#include "BoothTuner/BoothTuner.h"
#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "sim/LightBox.h"
#include "sim/SimClock.h"
#include "sim/World.h"

using twqz::sim::World;

namespace {

constexpr double kMaxWorkShare = 0.05;

// A private world with one box on USB, in virtual time; TWQZ_SIM_DIR points at it while it lives.
struct BenchWorld {
    std::string folder;

    explicit BenchWorld(const std::string& reply)
    {
        folder = "/tmp/twqz-lightbooth-bench-" + std::to_string(::getpid());
        World::install(folder, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<world version=\"1\">\n"
                               "  <time scale=\"0\" measurementMs=\"0\"/>\n  <models>\n  </models>\n"
                               "  <displays>\n  </displays>\n  <monitors>\n  </monitors>\n  <sensors>\n  </sensors>\n"
                               "  <lightboxes>\n    <lightbox serial=\"BENCH\" transport=\"d2xx\" reply=\"" +
                                   reply + "\"/>\n  </lightboxes>\n</world>\n");
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
        jbl::SerialPortList::setOverride(std::vector<std::string>{});
    }
    ~BenchWorld()
    {
        LightBoxReleaseDevice();
        jbl::SerialPortList::setOverride(std::nullopt);
        ::unsetenv("TWQZ_SIM_DIR");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void setBrightness(int percent)
    {
        auto world = World::current();
        auto box = *world->config()->lightBox("BENCH");
        box.brightness1 = percent;
        world->setLightBox(box);
    }
};

unsigned char measureBox(colour* c)
{
    *c = colour{};
    c->Y = twqz::sim::LightBox(*World::current(), "BENCH").luminance();
    return 1;
}

void done(int32_t) {}

// Runs f once per iteration; reports real time per millisecond of virtual waiting.
template <typename Setup, typename Body>
void timeAgainstWaits(benchmark::State& state, Setup setup, Body body)
{
    double realMs = 0, waitedMs = 0;
    for (auto _ : state) {
        setup();
        const double virtualStart = World::current()->clock().nowMs();
        const auto realStart = std::chrono::steady_clock::now();
        body();
        realMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
        waitedMs += World::current()->clock().nowMs() - virtualStart;
    }
    const double share = waitedMs > 0 ? realMs / waitedMs : 0;
    state.counters["waited_ms"] = waitedMs / static_cast<double>(state.iterations());
    state.counters["work_share"] = share;
    if (share >= kMaxWorkShare)
        state.SkipWithError("the work beyond the waits is 5 % of them or more");
}

void BM_FullAdjustment(benchmark::State& state)
{
    BenchWorld w("ok");
    int32_t n = 0;
    if (LightBoxGetNumDevice(&n) != 0 || n != 1) {
        state.SkipWithError("no box listed");
        return;
    }
    BoothTunerSetWaitingTime(5000);
    BoothTunerSetTolerance(10.0);
    int32_t result = 0;
    timeAgainstWaits(
        state,
        [&] {
            w.setBrightness(100);
            LightBoxSetDevice(0);
        },
        [&] {
            result = BoothTunerStart(120.0, measureBox, done);
            LightBoxReleaseDevice();
        });
    if (result != 0)
        state.SkipWithError("the adjustment failed");
}
BENCHMARK(BM_FullAdjustment)->Unit(benchmark::kMillisecond);

void BM_StatusRetries(benchmark::State& state)
{
    BenchWorld w("ok");
    int32_t n = 0;
    if (LightBoxGetNumDevice(&n) != 0 || LightBoxSetDevice(0) != 0) {
        state.SkipWithError("no box selected");
        return;
    }
    // From here the box answers every status with half a reply: five tries, each a failure.
    auto world = World::current();
    auto box = *world->config()->lightBox("BENCH");
    box.reply = twqz::sim::LightBoxSpec::Reply::Short;
    world->setLightBox(box);
    timeAgainstWaits(
        state, [] {},
        [] {
            double f = 0;
            benchmark::DoNotOptimize(LightBoxGetBrightness(&f));
        });
}
BENCHMARK(BM_StatusRetries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
