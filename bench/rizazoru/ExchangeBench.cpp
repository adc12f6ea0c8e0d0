// The server exchange's own text work on 1 MB and 5 MB of XML (the form body's encoding and the answer's decoding)
// beside the URI library's encode and decode called directly, and how long pause and exit take against a server
// stalled in each step: one that takes the request in and never answers, one whose queue is full (connect), one
// that never answers the TLS handshake, one that reads nothing of a large request, and one that drips its answer.
#include <benchmark/benchmark.h>

#include <Poco/URI.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "api/RequestBase.h"
#include "config/Application.h"
#include "config/DetailConfig.h"
#include "task/ApplicationImpl.h"
#include "task/TaskBase.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TestManagementServer.h"
#include "utils/Logger.h"

namespace {

class FixedRequest : public tw::netagent::api::RequestBase {
public:
    explicit FixedRequest(std::string xml) : RequestBase(1, "ClientReport"), xml_(std::move(xml)) {}
    std::string createXMLString() override { return xml_; }

private:
    std::string xml_;
};

// Monitor records as the client report carries them: tags, attributes, numbers, a name with non-ASCII letters.
std::string reportXml(std::size_t bytes)
{
    const std::string record = "<Monitor><MonitorSerial>40000001</MonitorSerial><Name a=\"b&amp;c\">Caf\xC3\xA9 "
                               "+ 100%; \xE6\x97\xA5</Name><LUT>0,257,514,771,1028,1285,1542</LUT></Monitor>\n";
    std::string xml = "<?xml version=\"1.0\"?>\n<Report Version=\"1\" Type=\"0\">\n";
    while (xml.size() < bytes)
        xml += record;
    return xml + "</Report>\n";
}

void CreatePostString(benchmark::State& state)
{
    FixedRequest request(reportXml(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(request.createPostString());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void UriEncodeDirect(benchmark::State& state)
{
    const std::string xml = reportXml(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string encoded;
        Poco::URI::encode(xml, "&;+", encoded);
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

std::string encodedAnswer(std::size_t bytes)
{
    std::string encoded;
    Poco::URI::encode(reportXml(bytes), "&;+<>", encoded);
    return encoded;
}

void DecodeResponse(benchmark::State& state)
{
    const std::string body = encodedAnswer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::netagent::task::TaskBase::DecodeResponseBody(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void UriDecodeDirect(benchmark::State& state)
{
    const std::string body = encodedAnswer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string decoded;
        Poco::URI::decode(body, decoded);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

class ProbeTask : public tw::netagent::task::TaskBase {
public:
    ProbeTask() : TaskBase("ProbeTask") {}
    bool runTask() override { return true; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// state.range(0): 0 pause, 1 exit.
// The server of each stalled step, and the large request the unread one needs.
std::unique_ptr<twqz_test::TestManagementServer> stalledServer(int kind)
{
    using Server = twqz_test::TestManagementServer;
    switch (kind) {
    case 1: return std::make_unique<Server>(Server::Stall::Connect);
    case 2: return std::make_unique<Server>(Server::Stall::Handshake);
    case 3: return std::make_unique<Server>(Server::Stall::Unread);
    default: {
        auto server = std::make_unique<Server>();
        if (kind == 4)
            server->setDefaultReply({200, std::string(1000, 'x'), "text/xml", std::string::npos, 0, 200});
        else
            server->hang(true);
        return server;
    }
    }
}

// Until the agent's next exchange is in the stalled step.
void waitForStall(int kind, const twqz_test::TestManagementServer& server, std::size_t& seen)
{
    ++seen;
    if (kind == 2 || kind == 3)
        server.waitForConnections(seen, 5000);
    else if (kind != 1)
        server.waitForRequests(seen, 5000);
    // A connect leaves no trace at the server, and a large request takes a moment to fill the buffers.
    if (kind == 1 || kind == 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void StopAgainstAHungServer(benchmark::State& state)
{
    static const char* const kSteps[] = {"answer", "connect", "TLS handshake", "request", "dripping answer"};
    const int kind = static_cast<int>(state.range(1));
    twqz_test::TestWorld world;
    world.setFolder("TWQZ_COMMON_DATA_DIR", "common");
    world.install(twqz_test::WorldBuilder().timeScale(1));
    std::unique_ptr<twqz_test::TestManagementServer> server = stalledServer(kind);
    tw::netagent::Application app;
    app.init();
    tw::netagent::config::DetailConfig& options = tw::netagent::config::DetailConfig::Inst();
    options.setOption("EnableMonitorManagement", "false");
    // No connection file: each tick runs only the watch, which here is the stalled exchange.
    options.setOption("RunWithoutConnectionFile", "true");
    options.setOption("LogFile", world.root() + "/agent.log");
    const std::string url = server->url("/");
    const std::string xml = kind == 3 ? std::string(16u << 20, 'x') : std::string("<Report/>");
    tw::netagent::sharedImpl->pollingTask().setLocalWatch([url, xml] {
        ProbeTask task;
        FixedRequest request(xml);
        try {
            task.runClientSession(Poco::URI(url), &request);
        } catch (const Poco::Exception&) {
        }
    });
    const bool pause = state.range(0) == 0;
    std::size_t seen = 0;
    if (pause)
        app.run(true);
    for (auto _ : state) {
        if (!pause)
            app.run(true);
        waitForStall(kind, *server, seen);
        const auto start = std::chrono::steady_clock::now();
        if (pause)
            app.pause();
        else
            app.exit();
        state.SetIterationTime(secondsSince(start));
        if (pause)
            app.resume();
    }
    app.exit();
    state.SetLabel(std::string(pause ? "pause" : "exit") + " in the " + kSteps[kind]);
}

} // namespace

BENCHMARK(CreatePostString)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(UriEncodeDirect)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeResponse)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(UriDecodeDirect)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(StopAgainstAHungServer)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
