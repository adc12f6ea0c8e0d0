// A whole device measurement in process: the job measures a 9 x 9 x 9 grid shown by a scripted page that fetches
// once a second, in scaled time (the job's waits and the page's clock both run twenty times fast). Each patch
// takes about two fetches (the first learns the colour, the second confirms it) plus the 300 ms delay, measured
// from the reading before: per_patch_ms (world time) should lie within one poll interval (1000 ms) of bound_ms.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionJobs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "caljob/ConnectionRegistry.h"
#include "meterhub/MeterHub.h"
#include "sim/DefaultWorld.h"
#include "sim/DisplayState.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "vora/FlexByteArray.h"

namespace {

typedef std::chrono::steady_clock Clock;

// One world second lasts 50 ms of real time: world durations are multiplied by this before a real
// sleep, and real durations are divided by it before they are reported.
constexpr double kScale = 0.05;
constexpr int kRefreshMs = 1000, kDelayMs = 300, kWindowMs = 700;
// Only the address of this variable is used, as the key that ties the job to the connectionEnded
// call at the end.
int g_mediatorTag;
void* const kMediator = &g_mediatorTag;

double realMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The match needs exactly one space on each side of the colon. A missing member gives an empty
// string, which the page loop treats as nothing new.
std::string field(const std::string& answer, const std::string& name)
{
    const std::string key = "\"" + name + "\" : \"";
    const std::size_t at = answer.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + key.size();
    return answer.substr(start, answer.find('"', start) - start);
}

// One GET of path on loopback; the whole answer.
std::string fetch(unsigned short port, const std::string& path)
{
    // Every failure gives an empty string. The receive loop stops only when the peer closes or an
    // error comes, so it relies on the server closing after its answer.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: page\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (fd >= 0)
        ::close(fd);
    return out;
}

void BM_GridAtOneHertz(benchmark::State& state)
{
    // The world a new user gets (a monitor with the reference colorimeter on display 1), in scaled time.
    char folderName[] = "/tmp/device-measurement-bench-XXXXXX";
    if (!::mkdtemp(folderName)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string folder = folderName;
    std::string xml = twqz::sim::DefaultWorld::xml();
    const std::string realTime = "<time scale=\"1\"";
    xml.replace(xml.find(realTime), realTime.size(), "<time scale=\"" + std::to_string(kScale) + "\"");
    twqz::sim::World::install(folder, xml);
    ::setenv("TWQZ_SIM_DIR", folder.c_str(), 1);
    auto world = twqz::sim::World::current();
    MDDeviceID id{};
    void* device = nullptr;
    void* sensor = nullptr;
    if (MDEnumConnectedDevices(0, &id, &device) != 0 || MDOpenWithIndividualID(device, &sensor) != 0) {
        state.SkipWithError("no sensor");
        return;
    }
    FrameRecorder::setColorSensorHandle("1", sensor);
    std::mutex lock;
    std::vector<double> readings;
    // The callback holds references to locals of this function, so from here on failures leave the
    // loop with break, not return, and reach the clean-up that removes it.
    FrameRecorder::setAsyncObserver([&](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWMediaEmulationMeasureProgress") {
            std::lock_guard<std::mutex> g(lock);
            readings.push_back(realMs());
        }
    });
    const std::vector<colour> grid = MediaEmulationMeasurementProc::getColorPatchesFor3DLUT(9);

    for (auto _ : state) {
        readings.clear();
        FrameRecorder::clear();
        auto job = std::make_unique<MediaEmulationMeasurementProc>(kMediator);
        const double origin = realMs();
        // The origin is captured by value and taken anew for each job, so each clock starts near
        // 0; 50 ms of real time later it reads 1000.
        job->server().setClock([origin] { return static_cast<std::int64_t>((realMs() - origin) / kScale); });
        if (!job->startWebServer(0, kRefreshMs, kDelayMs, kWindowMs, "bench")) {
            state.SkipWithError("no server");
            break;
        }
        const unsigned short port = static_cast<unsigned short>(job->server().portNo());
        std::atomic<bool> stop{false};
        // The page: once a second it asks for the address the previous answer named and shows its colour.
        std::thread page([&] {
            // The root page is fetched once before polling starts, and its answer is dropped.
            const std::string root = "/" + job->server().pageToken() + "/";
            fetch(port, root);
            std::string path = root + "prepare.html";
            while (!stop) {
                const std::string answer = fetch(port, path);
                const std::string address = field(answer, "reqAddress");
                const std::string back = field(answer, "backColor");
                unsigned r = 0, g = 0, bl = 0;
                // All three parts must parse, else the display keeps its colour: "#0A141E" gives
                // 10, 20, 30, each then divided by 255.
                if (std::sscanf(back.c_str(), "#%2x%2x%2x", &r, &g, &bl) == 3)
                    world->display(1)->setBackground({r / 255.0, g / 255.0, bl / 255.0});
                // The search starts after the scheme, so the first slash found begins the path. An
                // empty address finds none, and the previous path is asked for again.
                const std::size_t slash = address.find('/', address.find("://") + 3);
                if (slash != std::string::npos)
                    path = address.substr(slash);
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kRefreshMs * kScale));
            }
        });
        // The leading "1" is the name the sensor was registered under. The count must equal the
        // number of colour triples written after it.
        vora::FlexByteArray args;
        args.writeString("1");
        args.writeInt(0);
        args.writeInt(0);
        args.writeInt(0);
        args.writeInt(static_cast<int32_t>(grid.size()));
        for (const colour& c : grid) {
            args.writeShort(static_cast<short>(c.red));
            args.writeShort(static_cast<short>(c.green));
            args.writeShort(static_cast<short>(c.blue));
        }
        vora::FlexByteArray in(args.data(), static_cast<unsigned>(args.size()));
        const double started = realMs();
        job->begin(in);
        job->end();
        // Taken before the page is stopped, so its last sleep and fetch do not count. The page
        // thread uses the job's server, so it must be joined before the job is destroyed.
        const double ended = realMs();
        stop = true;
        page.join();
        job.reset();
        // This is real time, not world time.
        state.SetIterationTime((ended - started) / 1000.0);
        std::lock_guard<std::mutex> g(lock);
        // Two readings are the least that enclose a gap; with fewer, the division below would have
        // no valid divisor.
        if (readings.size() < 2) {
            state.SkipWithError("no readings");
            break;
        }
        state.counters["patches"] = static_cast<double>(readings.size());
        // N readings enclose N - 1 gaps: 729 readings spread over 83720 ms give 115 ms each, which
        // is 2300 ms of world time.
        state.counters["per_patch_ms"] = (readings.back() - readings.front()) / (readings.size() - 1) / kScale;
    }
    state.counters["bound_ms"] = 2 * kRefreshMs + kDelayMs;
    state.counters["poll_quantum_ms"] = kRefreshMs;
    // Removed before the mutex and the vector it refers to go out of scope.
    FrameRecorder::setAsyncObserver({});
    // The registration is withdrawn before the sensor is closed, so no closed handle stays
    // registered.
    FrameRecorder::setColorSensorHandle("1", nullptr);
    ConnectionRegistry::connectionEnded(kMediator);
    MDClose(&sensor);
    ::unsetenv("TWQZ_SIM_DIR");
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace

// One iteration is a whole grid: 729 patches at 2300 world ms take about 84 real seconds, so the
// count is fixed at one.
BENCHMARK(BM_GridAtOneHertz)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
