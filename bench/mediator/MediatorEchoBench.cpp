// "FlexEcho" round trips through the whole server (accept loop, mediator,
// dispatch, handler) for 1, 8 and 64 concurrent connections with a short
// argument, and for 1 and 8 with a 64 KiB one, beside a minimal echo over a
// plain loopback socket written here: the physical floor.
// Counters: round trips per second, p50 and p99 latency in microseconds, and
// for the server its rate (vs_raw) and its median speed (p50_vs_raw) as
// fractions of the raw socket's at the same count.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediatorManager.h"
#include "vora/Socket.h"

namespace {

typedef std::chrono::steady_clock Clock;

// About the same number of round trips at every connection count.
int roundTripsPerConnection(int connections, int bytes)
{
    return std::max(bytes > 4096 ? 200 : 2000, (bytes > 4096 ? 6400 : 64000) / connections);
}

// The raw floor: one thread per connection that reads whatever arrives and writes it back.
class RawEchoServer {
public:
    RawEchoServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 128);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~RawEchoServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        ::close(listener_);
        for (std::thread& t : workers_)
            t.join();
    }
    unsigned short port() const { return port_; }

private:
    void acceptLoop()
    {
        for (;;) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            workers_.emplace_back([fd] {
                // Room for a whole 64 KiB frame per read, as the server's reader has.
                std::vector<unsigned char> buffer(1 << 17);
                for (;;) {
                    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        break;
                    if (::send(fd, buffer.data(), static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                        break;
                }
                ::close(fd);
            });
        }
    }

    int listener_ = -1;
    unsigned short port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

// The server under test, in a private home so that its port file lands there.
class FlexServer {
public:
    FlexServer()
    {
        char pattern[] = "/tmp/mediator-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        ::setenv("TWQZ_HOME", home_.c_str(), 1);
        ::setenv("TWQZ_COMMON_DATA_DIR", (home_ + "/common").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
        manager_.run(true, 0, "mediatorbench");
        while (!manager_.getBoundPort())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FlexServer()
    {
        manager_.exit();
        std::system(("rm -rf '" + home_ + "'").c_str());
    }
    unsigned short port() const { return manager_.getBoundPort(); }

private:
    std::string home_;
    vora::FlexMediatorManager manager_{vora::FlexMediatorParamsFactory::DefaultFactory()};
};

struct Result {
    double roundTripsPerSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
};

// Lets every client start its round trips at once, after all have connected.
class StartLine {
public:
    explicit StartLine(int count) : waiting_(count) {}
    void arrive()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        if (--waiting_ == 0) {
            started_ = Clock::now();
            go_.notify_all();
        }
        go_.wait(hold, [this] { return waiting_ == 0; });
    }
    Clock::time_point started()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable go_;
    int waiting_;
    Clock::time_point started_;
};

// One client: connect, handshake when asked, then round trips of one echo frame.
bool clientRun(unsigned short port, bool handshake, int count, int bytes, std::vector<double>& latenciesUs,
               StartLine& line)
{
    vora::Socket socket;
    if (socket.connect("127.0.0.1", port) != 0) {
        line.arrive();
        return false;
    }
    vora::FlexFrameReader reader;
    vora::FlexFrame frame;
    if (handshake) {
        socket.send(vora::FlexFrame::encodeStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier}, 1,
                                                   false));
        while (!reader.next(frame))
            reader.append(socket.receive(vora::Socket::kInfinite));
    }
    vora::FlexByteArray message;
    message.writeString("FlexEcho");
    message.writeInt(42);
    message.writeString(bytes > 0 ? std::string(static_cast<std::size_t>(bytes), 'a') : "a short argument");
    const std::vector<unsigned char> request = vora::FlexFrame::encodeBytes(message.data(), message.size(), 1, false);
    latenciesUs.reserve(latenciesUs.size() + static_cast<std::size_t>(count));
    line.arrive();
    for (int i = 0; i < count; ++i) {
        auto sent = Clock::now();
        socket.send(request);
        while (!reader.next(frame))
            reader.append(socket.receive(vora::Socket::kInfinite));
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    return true;
}

Result measure(unsigned short port, bool handshake, int connections, int bytes)
{
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::vector<std::thread> clients;
    std::atomic<int> failed{0};
    StartLine line(connections);
    for (int c = 0; c < connections; ++c)
        clients.emplace_back([&, c] {
            if (!clientRun(port, handshake, roundTripsPerConnection(connections, bytes), bytes,
                           latencies[static_cast<std::size_t>(c)], line))
                ++failed;
        });
    for (std::thread& t : clients)
        t.join();
    // From the moment all were connected until the last round trip.
    double seconds = std::chrono::duration<double>(Clock::now() - line.started()).count();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    Result r;
    if (all.empty() || failed)
        return r;
    std::sort(all.begin(), all.end());
    r.roundTripsPerSecond = static_cast<double>(all.size()) / seconds;
    r.p50Us = all[all.size() / 2];
    r.p99Us = all[all.size() * 99 / 100];
    return r;
}

std::mutex gRawLock;
std::map<std::pair<int, int>, Result> gRaw;

void report(benchmark::State& state, const Result& r)
{
    state.counters["round_trips_per_s"] = r.roundTripsPerSecond;
    state.counters["p50_us"] = r.p50Us;
    state.counters["p99_us"] = r.p99Us;
}

void BM_RawSocketEcho(benchmark::State& state)
{
    RawEchoServer server;
    const int connections = static_cast<int>(state.range(0)), bytes = static_cast<int>(state.range(1));
    Result r;
    for (auto _ : state)
        r = measure(server.port(), false, connections, bytes);
    report(state, r);
    std::lock_guard<std::mutex> hold(gRawLock);
    gRaw[{connections, bytes}] = r;
}

void BM_FlexEcho(benchmark::State& state)
{
    FlexServer server;
    const int connections = static_cast<int>(state.range(0)), bytes = static_cast<int>(state.range(1));
    Result r;
    for (auto _ : state)
        r = measure(server.port(), true, connections, bytes);
    report(state, r);
    std::lock_guard<std::mutex> hold(gRawLock);
    auto raw = gRaw.find({connections, bytes});
    if (raw != gRaw.end() && raw->second.roundTripsPerSecond > 0 && r.p50Us > 0) {
        state.counters["vs_raw"] = r.roundTripsPerSecond / raw->second.roundTripsPerSecond;
        // The median is steadier than the rate on a busy machine.
        state.counters["p50_vs_raw"] = raw->second.p50Us / r.p50Us;
    }
}

// Raw first, so that each server run can report its fraction of the floor. Arguments: connections, then the
// argument's size in bytes (0: a short one).
void cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"connections", "bytes"});
    for (const auto& c : std::vector<std::pair<int, int>>{{1, 0}, {8, 0}, {64, 0}, {1, 65536}, {8, 65536}})
        b->Args({c.first, c.second});
    b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RawSocketEcho)->Apply(cases);
BENCHMARK(BM_FlexEcho)->Apply(cases);

} // namespace

BENCHMARK_MAIN();
