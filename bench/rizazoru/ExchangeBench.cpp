// The server exchange's own text work on 1 MB and 5 MB of XML (the form body's encoding and the answer's decoding)
// beside the URI library's encode and decode called directly, and how long pause and exit take against a server
// that takes the request in and never answers.
#include <benchmark/benchmark.h>

#include <Poco/URI.h>

#include <chrono>
#include <string>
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
void StopAgainstAHungServer(benchmark::State& state)
{
    twqz_test::TestWorld world;
    world.setFolder("TWQZ_COMMON_DATA_DIR", "common");
    world.install(twqz_test::WorldBuilder().timeScale(1));
    twqz_test::TestManagementServer server;
    server.hang(true);
    tw::netagent::Application app;
    app.init();
    tw::netagent::config::DetailConfig& options = tw::netagent::config::DetailConfig::Inst();
    options.setOption("EnableMonitorManagement", "false");
    // No connection file: each tick runs only the watch, which here is the hung exchange.
    options.setOption("RunWithoutConnectionFile", "true");
    options.setOption("LogFile", world.root() + "/agent.log");
    const std::string url = server.url("/");
    tw::netagent::sharedImpl->pollingTask().setLocalWatch([url] {
        ProbeTask task;
        FixedRequest request("<Report/>");
        try {
            task.runClientSession(Poco::URI(url), &request);
        } catch (const Poco::Exception&) {
        }
    });
    const bool pause = state.range(0) == 0;
    if (pause)
        app.run(true);
    for (auto _ : state) {
        if (!pause)
            app.run(true);
        server.waitForRequests(server.requestCount() + 1, 5000);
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
    state.SetLabel(pause ? "pause" : "exit");
}

} // namespace

BENCHMARK(CreatePostString)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(UriEncodeDirect)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeResponse)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(UriDecodeDirect)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(StopAgainstAHungServer)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
