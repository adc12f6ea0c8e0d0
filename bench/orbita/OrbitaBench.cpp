// The colorimeter link in real time: a results round trip and a measurement through the device class, the same
// round trip written straight on the D2XX calls, both again over libftdi1 on the umockdev testbed beside the round
// trip written straight on libftdi1 (run those under platform/ftd2xx/tests/run-under-umockdev.sh), and the CPU a 3 s
// silent receive costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "CColorMouse.h"
#include "PR84ResultCodes.h"
#include <ftdi.h>

#include "UsbTestbed.h"
#include "ftd2xx/D2xxBackend.h"
#include "ftd2xx/ftd2xx.h"
#include "sim/World.h"

namespace {

char kOrbita[] = "ORBITA";

// A world in real time with one colorimeter (faults as given) on a lit display.
struct BenchWorld {
    std::string folder;

    explicit BenchWorld(const std::string& device = "")
    {
        // A folder of its own each time: the process keeps the device model of a folder it has seen.
        static int worlds = 0;
        folder = "/tmp/twqz-orbita-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++worlds);
        std::filesystem::remove_all(folder);
        const std::string xml = R"(<world version="1"><time scale="1"/>
  <displays><display id="1" width="1920" height="1200" main="1"/></displays>
  <sensors><sensor serial="ORB00001" name="ORBITA" device="40" display="1" link="ftdi" )" +
                                device + R"(/></sensors></world>)";
        twqz::sim::World::install(folder, xml);
        ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
    }
    ~BenchWorld()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// libftdi1 over the testbed beneath the D2XX calls for as long as it lives.
struct OverUsb {
    std::unique_ptr<twqz_test::UsbTestbed> bed;
    explicit OverUsb(benchmark::State& state)
    {
        if (!twqz_test::UsbTestbed::active()) {
            state.SkipWithError("runs under the umockdev preload");
            return;
        }
        bed = std::make_unique<twqz_test::UsbTestbed>();
        twqz::ftd2xx::D2xxBackend::install(twqz_test::UsbTestbed::backend());
    }
    ~OverUsb() { twqz::ftd2xx::D2xxBackend::install(nullptr); }
};

bool opened(benchmark::State& state, CColorMouse& m)
{
    if (m.iPR84OpenUSBPort(kOrbita) == kPR84Ok)
        return true;
    state.SkipWithError("open failed");
    return false;
}

void BM_ResultsThroughTheClass(benchmark::State& state)
{
    BenchWorld w;
    CColorMouse m;
    if (!opened(state, m))
        return;
    PR84_INTERNAL_STATE s{};
    for (auto _ : state)
        if (m.iGetAllResults(&s) != kPR84Ok)
            state.SkipWithError("exchange failed");
}
BENCHMARK(BM_ResultsThroughTheClass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 0x07 exchange on the bare calls: write the frame, wait for the 99 reply bytes, read them.
void BM_ResultsOnTheBareCalls(benchmark::State& state)
{
    BenchWorld w;
    char serial[] = "ORB00001";
    FT_HANDLE h = FT_W32_CreateFile(serial, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FT_OPEN_BY_SERIAL_NUMBER, nullptr);
    FTDCB d{};
    FT_W32_GetCommState(h, &d);
    d.BaudRate = CColorMouse::kBaudRate;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    FT_W32_SetCommState(h, &d);
    FT_SetLatencyTimer(h, 5);
    unsigned char frame[6] = {0x02, 0x00, 0xFE, 0x07, 0xF9, 0x00};
    unsigned char reply[CColorMouse::kFrameBufferSize];
    for (auto _ : state) {
        DWORD done = 0, queued = 0;
        FT_W32_WriteFile(h, frame, 6, &done, nullptr);
        while (FT_GetQueueStatus(h, &queued) == FT_OK && queued < 99)
            ::usleep(1000);
        FT_W32_ReadFile(h, reply, 99, &done, nullptr);
        if (done != 99)
            state.SkipWithError("short reply");
    }
    FT_W32_CloseHandle(h);
}
BENCHMARK(BM_ResultsOnTheBareCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResultsThroughTheClassOverUsb(benchmark::State& state)
{
    BenchWorld w;
    OverUsb usb(state);
    if (!usb.bed)
        return;
    BM_ResultsThroughTheClass(state);
}
BENCHMARK(BM_ResultsThroughTheClassOverUsb)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 0x07 exchange written straight on libftdi1 against the same testbed.
void BM_ResultsOnLibftdi(benchmark::State& state)
{
    BenchWorld w;
    OverUsb usb(state);
    if (!usb.bed)
        return;
    ftdi_context* c = ftdi_new();
    if (ftdi_usb_open_desc(c, 0x0403, 0x6001, nullptr, "ORB00001") < 0 || ftdi_set_baudrate(c, 117647) < 0 ||
        ftdi_set_line_property(c, BITS_8, STOP_BIT_1, NONE) < 0 || ftdi_setdtr_rts(c, 1, 1) < 0 ||
        ftdi_set_latency_timer(c, 5) < 0) {
        state.SkipWithError(ftdi_get_error_string(c));
        ftdi_free(c);
        return;
    }
    c->usb_read_timeout = 20;
    unsigned char frame[6] = {0x02, 0x00, 0xFE, 0x07, 0xF9, 0x00};
    unsigned char reply[CColorMouse::kFrameBufferSize];
    for (auto _ : state) {
        ftdi_write_data(c, frame, 6);
        int got = 0;
        while (got < 99) {
            int n = ftdi_read_data(c, reply + got, 99 - got);
            if (n < 0)
                break;
            if (n == 0)
                ::usleep(1000);
            got += n;
        }
        if (got != 99)
            state.SkipWithError("short reply");
    }
    ftdi_usb_close(c);
    ftdi_free(c);
}
BENCHMARK(BM_ResultsOnLibftdi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeasureThroughTheClass(benchmark::State& state)
{
    BenchWorld w;
    CColorMouse m;
    if (!opened(state, m))
        return;
    PR84_MEASURE_PARAMS p{9, 1, 0};
    PR84_INTERNAL_STATE s{};
    for (auto _ : state)
        if (m.iMeasure(&p, &s) != kPR84Ok)
            state.SkipWithError("measurement failed");
}
BENCHMARK(BM_MeasureThroughTheClass)->Unit(benchmark::kMillisecond)->UseRealTime();

double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A command to a silent device: two 3 s receives; the counter is the share of one core they kept busy.
void BM_SilentReceiveCpu(benchmark::State& state)
{
    BenchWorld w(R"(fault="silent" faultAfter="3")");
    CColorMouse m;
    if (!opened(state, m))
        return;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::uint32_t id = 0;
        if (m.iGetDeviceID(&id) != kPR84NoStartByte)
            state.SkipWithError("the silent device answered");
        cpu += cpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["core_share"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_SilentReceiveCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
