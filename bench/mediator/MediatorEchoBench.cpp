// "FlexEcho" round trips through the whole server (accept loop, mediator,
// dispatch, handler) for 1, 8 and 64 concurrent connections with a short
// argument, and for 1 and 8 with a 64 KiB one, beside a minimal echo over a
// plain loopback socket written here: the physical floor.
// Counters: round trips per second, p50 and p99 latency in microseconds, and
// for the server its rate (vs_raw) and its median speed (p50_vs_raw) as
// fractions of the raw socket's at the same count. Those fractions come from
// rounds that measure the raw echo and the server back to back, each round
// against its own floor, so that a load which comes and goes on a shared
// machine falls on both alike; they are the medians over the rounds.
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
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediatorManager.h"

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

// The client end, on plain sockets like the raw floor: it reads into one kept buffer and only looks at
// frame lengths, so that its own copies neither add to every round trip nor depend on the code under test.
class EchoClient {
public:
    explicit EchoClient(unsigned short port) : buffer_(1 << 18)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        int on = 1;
        if (fd_ >= 0)
            setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~EchoClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    bool send(const std::vector<unsigned char>& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads until one whole frame is in and drops it; false when the server closed.
    bool awaitFrame()
    {
        for (;;) {
            if (held_ >= 4) {
                const std::size_t length = static_cast<std::size_t>(buffer_[0]) | (buffer_[1] << 8) |
                                           (buffer_[2] << 16) | (static_cast<std::size_t>(buffer_[3]) << 24);
                if (held_ >= length) {
                    held_ -= length;
                    if (held_)
                        std::memmove(buffer_.data(), buffer_.data() + length, held_);
                    return true;
                }
                if (length > buffer_.size())
                    buffer_.resize(length);
            }
            ssize_t n = ::recv(fd_, buffer_.data() + held_, buffer_.size() - held_, 0);
            if (n <= 0)
                return false;
            held_ += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_ = -1;
    std::vector<unsigned char> buffer_;
    std::size_t held_ = 0;
};

// One client: connect, handshake when asked, then round trips of one echo frame.
bool clientRun(unsigned short port, bool handshake, int count, int bytes, std::vector<double>& latenciesUs,
               StartLine& line)
{
    EchoClient client(port);
    if (!client.connected() ||
        (handshake && !(client.send(vora::FlexFrame::encodeStrings(
                            {"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier}, 1, false)) &&
                        client.awaitFrame()))) {
        line.arrive();
        return false;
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
        if (!client.send(request) || !client.awaitFrame())
            return false;
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    return true;
}

// Each client makes its share of the round trips: 1 the whole count, 3 a third of it.
Result measure(unsigned short port, bool handshake, int connections, int bytes, int share = 1)
{
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::vector<std::thread> clients;
    std::atomic<int> failed{0};
    StartLine line(connections);
    for (int c = 0; c < connections; ++c)
        clients.emplace_back([&, c] {
            if (!clientRun(port, handshake, roundTripsPerConnection(connections, bytes) / share, bytes,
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

// Pairs of back-to-back measurements behind each server figure; many short ones follow a changing load
// more closely than a few long ones.
const int kRounds = 15;
const int kRoundShare = 3;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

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
}

void BM_FlexEcho(benchmark::State& state)
{
    FlexServer server;
    RawEchoServer floor;
    const int connections = static_cast<int>(state.range(0)), bytes = static_cast<int>(state.range(1));
    std::vector<double> rates, p50s, p99s, vsRaw, p50VsRaw;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Which goes first alternates, so that neither always follows the other's warm-up.
            Result raw, flex;
            if (round % 2) {
                flex = measure(server.port(), true, connections, bytes, kRoundShare);
                raw = measure(floor.port(), false, connections, bytes, kRoundShare);
            } else {
                raw = measure(floor.port(), false, connections, bytes, kRoundShare);
                flex = measure(server.port(), true, connections, bytes, kRoundShare);
            }
            if (raw.roundTripsPerSecond <= 0 || flex.p50Us <= 0) {
                state.SkipWithError("a client could not complete its round trips");
                return;
            }
            rates.push_back(flex.roundTripsPerSecond);
            p50s.push_back(flex.p50Us);
            p99s.push_back(flex.p99Us);
            vsRaw.push_back(flex.roundTripsPerSecond / raw.roundTripsPerSecond);
            // The median is steadier than the rate on a busy machine.
            p50VsRaw.push_back(raw.p50Us / flex.p50Us);
        }
    }
    Result r;
    r.roundTripsPerSecond = median(rates);
    r.p50Us = median(p50s);
    r.p99Us = median(p99s);
    report(state, r);
    state.counters["vs_raw"] = median(vsRaw);
    state.counters["p50_vs_raw"] = median(p50VsRaw);
}

// Arguments: connections, then the argument's size in bytes (0: a short one).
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
