// The patch server on loopback. BM_PatchConfirmed: a scripted page polls once a second as the real one
// does (each fetch asks for the address the previous answer named); the time runs from setting a patch
// colour to the first moment the timing rule confirms it. It is at most two fetches plus the delay
// (the next fetch learns the colour, the one after confirms it, then the delay passes), so mean_ms should
// lie within one poll interval below bound_ms and max_ms at most a few ms above it. BM_AnswerUnderLoad:
// one JSON fetch of the client while 0 or 100 other loopback connections sit idle or send junk that never
// ends; the answer time should not grow with them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MediaEmulation/HttpServer.h"

namespace {

typedef std::chrono::steady_clock Clock;

const int kRefreshMs = 1000, kDelayMs = 300, kWindowMs = 700;

int connectLoopback(unsigned short port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// One GET of path; the whole answer up to the server's close.
std::string fetch(unsigned short port, const std::string& path)
{
    int fd = connectLoopback(port);
    if (fd < 0)
        return "";
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// The path part of the address that follows `marker` in text (the page's variable or the JSON member).
std::string addressAfter(const std::string& text, const std::string& marker)
{
    std::size_t start = text.find(marker);
    if (start == std::string::npos)
        return "";
    start += marker.size();
    std::string address = text.substr(start, text.find('"', start) - start);
    std::size_t scheme = address.find("://");
    if (scheme != std::string::npos)
        address = address.substr(std::min(address.size(), address.find('/', scheme + 3)));
    return address;
}

// Fetches the way the page's script does: once a second, the address the last answer named.
class ScriptedPage {
public:
    // root: the page's path, its token included.
    ScriptedPage(unsigned short port, const std::string& root) : port_(port)
    {
        next_ = addressAfter(fetch(port_, root), "var reqAddress = \"");
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedPage()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        Clock::time_point tick = Clock::now();
        while (!stop_) {
            tick += std::chrono::milliseconds(kRefreshMs);
            while (!stop_ && Clock::now() < tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (stop_)
                break;
            std::string named = addressAfter(fetch(port_, next_), "\"reqAddress\" : \"");
            if (!named.empty())
                next_ = named;
        }
    }

    unsigned short port_;
    std::string next_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The server on a free port with the set-up's timing; 0 (and the benchmark skipped) when it cannot start.
unsigned short startServer(HttpServer& server, benchmark::State& state)
{
    server.setPortNo(0);
    server.setTiming(kRefreshMs, kDelayMs, kWindowMs);
    if (server.begin())
        return static_cast<unsigned short>(server.portNo());
    state.SkipWithError("no port");
    return 0;
}

void BM_PatchConfirmed(benchmark::State& state)
{
    HttpServer server(nullptr);
    const unsigned short port = startServer(server, state);
    if (!port)
        return;
    server.setMeasureStatus(HttpServer::kMeasureRunning);
    ScriptedPage page(port, "/" + server.pageToken() + "/");
    std::mt19937 random(67);
    double total = 0, longest = 0;
    int colour = 0;
    for (auto _ : state) {
        // A different phase against the page's polls each time.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % kRefreshMs));
        ++colour;
        const Clock::time_point set = Clock::now();
        server.setPatchRGB(colour % 256, (colour * 7) % 256, (colour * 13) % 256);
        while (!server.canMeasureTiming())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - set).count();
        state.SetIterationTime(seconds);
        total += seconds * 1000;
        longest = std::max(longest, seconds * 1000);
    }
    state.counters["mean_ms"] = total / static_cast<double>(state.iterations());
    state.counters["max_ms"] = longest;
    state.counters["bound_ms"] = 2 * kRefreshMs + kDelayMs;
    server.stop();
}
BENCHMARK(BM_PatchConfirmed)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peers that hold a connection: half say nothing, half send junk without an end.
class Load {
public:
    Load(unsigned short port, int count)
    {
        for (int i = 0; i < count; ++i) {
            int fd = connectLoopback(port);
            if (fd < 0)
                continue;
            if (i % 2)
                ::send(fd, "xxxxxxxxxxxxxxxxxxxxxxxxxxxx", 28, MSG_NOSIGNAL);
            fds_.push_back(fd);
            // The listen queue is short (10): give the accept loop time to keep up.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Load()
    {
        for (int fd : fds_)
            ::close(fd);
    }

private:
    std::vector<int> fds_;
};

void BM_AnswerUnderLoad(benchmark::State& state)
{
    HttpServer server(nullptr);
    const unsigned short port = startServer(server, state);
    if (!port)
        return;
    const std::string root = "/" + server.pageToken() + "/";
    fetch(port, root);
    server.setPatchRGB(10, 20, 30);
    std::unique_ptr<Load> load;
    Clock::time_point loaded;
    for (auto _ : state) {
        // The server drops the load after its receive time-out; renew it well before.
        if (!load || Clock::now() - loaded > std::chrono::milliseconds(1000)) {
            load.reset();
            load = std::make_unique<Load>(port, static_cast<int>(state.range(0)));
            loaded = Clock::now();
        }
        const Clock::time_point start = Clock::now();
        std::string answer = fetch(port, root + "Patch(010.020.030).html");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (answer.rfind("HTTP/1.1 200 OK\n", 0) != 0) {
            state.SkipWithError("no answer");
            break;
        }
    }
    load.reset();
    server.stop();
}
BENCHMARK(BM_AnswerUnderLoad)->Arg(0)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
