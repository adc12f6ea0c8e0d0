// The client-report cycle with 1, 4 and 8 monitors against a server that answers at once or after 200 ms, the CPU
// of an idle local-watch tick with 8 monitors, and a newly attached monitor's first watch tick (CAL data read,
// profiles made, signal checked).
#include <benchmark/benchmark.h>

#include <Poco/File.h>

#include <memory>
#include <string>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/SettingsFileWriters.h"
#include "device/MonitorControl.h"
#include "dxlock/dxlock.h"
#include "task/ClientReportTask.h"
#include "task/SubPollingTask.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "tw/MonitorInfo.h"
#include "twqz_test/TempDir.h"
#include "twqz_test/TestManagementServer.h"
#include "utils/Logger.h"

namespace {

using tw::netagent::config::DetailConfig;

const char* const kAnswer = "<?xml version=\"1.0\"?><Report Version=\"1\" Type=\"PCInfo\"><Command>ClientReport"
                            "</Command><Result>0</Result><Updated>2026-05-06 07:08:09</Updated><Value/></Report>";

// n fifth-generation monitors with CAL data, their records and profiles in the bench's folder, the log at
// information level in a file.
class Bench {
public:
    explicit Bench(int monitors) : sim_(dir_.path())
    {
        sim_.setFolder("TWQZ_COMMON_DATA_DIR", "common");
        tw::netagent::SetupLogger(dir_.file("agent.log"), false, false);
        tw::netagent::SetLogLevel("information");
        DetailConfig& options = DetailConfig::Inst();
        options.reset();
        Poco::File(dir_.file("records")).createDirectories();
        Poco::File(dir_.file("profiles")).createDirectories();
        options.AdjustmentDataPath = {dir_.file("records"), true};
        options.ProfileDirectory = {dir_.file("profiles"), true};
        options.setOption("EnableMonitorManagement", "false");
        DXLInit();

        twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
        twqz_test::ModelSpec model = world.modelOf("RK122");
        model.set("product", "RK120").set("calRecords", "11");
        world.withoutMonitors().withoutDisplays().model(model);
        for (int i = 0; i < monitors; ++i)
            world.display(i + 1, 3840L * i, 3840, 2160, i == 0).monitor(serial(i), "RK120", i + 1);
        sim_.install(world);
        tw::MonitorInfo info;
        info.UUID = {"uuid-bench", true};
        for (int i = 0; i < monitors; ++i)
            tw::netagent::device::MonitorControl::GetMonitorControl(serial(i), "RK120")
                ->setCALDataString(info.toXMLString(true, true));
    }
    ~Bench()
    {
        DXLRelease();
        tw::netagent::ReleaseLogger();
        DetailConfig::Inst().reset();
        tw::netagent::config::Connection::Inst().reset();
        tw::netagent::config::Config::Inst().reset();
    }

    void useServer(const twqz_test::TestManagementServer& server)
    {
        const std::string connection = dir_.file("Connection.xml");
        tw::netagent::WriteConnectionFile(connection.c_str(), server.url("/api").c_str(), "CONN-7", "Group", 3);
        tw::netagent::config::Connection::Inst().load(connection);
    }

    static std::string serial(int i) { return std::to_string(12345678 + i); }

private:
    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_;
};

void ReportCycle(benchmark::State& state)
{
    Bench bench(static_cast<int>(state.range(0)));
    twqz_test::TestManagementServer server;
    twqz_test::ScriptedReply reply{200, kAnswer};
    reply.delayMs = static_cast<int>(state.range(1));
    server.setDefaultReply(reply);
    bench.useServer(server);
    tw::netagent::task::ClientReportTask cycle;
    for (auto _ : state)
        cycle.run();
    state.counters["exchanges"] =
        benchmark::Counter(static_cast<double>(server.requestCount()), benchmark::Counter::kAvgIterations);
}

void IdleWatchTick(benchmark::State& state)
{
    Bench bench(8);
    tw::netagent::task::SubPollingTask watch;
    // The first tick makes the profiles and records the modes; the rest find nothing new.
    watch.run();
    for (auto _ : state)
        watch.run();
}

void FirstTickOfAttachedMonitor(benchmark::State& state)
{
    Bench bench(1);
    for (auto _ : state) {
        // A fresh watch sees the monitor as just attached.
        tw::netagent::task::SubPollingTask watch;
        watch.run();
    }
}

} // namespace

BENCHMARK(ReportCycle)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({1, 200})
    ->Args({4, 200})
    ->Args({8, 200})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// CPU time is the figure to read: the goal is under 1 ms a tick for 8 monitors.
BENCHMARK(IdleWatchTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstTickOfAttachedMonitor)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
