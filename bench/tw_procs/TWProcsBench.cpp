// Offering commands to a connection's registry: what every command of every connection pays.
#include <benchmark/benchmark.h>

#include "TWProcs.h"

namespace {

int g_mediatorObject;

void offer(benchmark::State& state, const char* name)
{
    TWProcs* procs = CreateProcs();
    for (auto _ : state)
        benchmark::DoNotOptimize(procs->willProcBytes(&g_mediatorObject, name, nullptr, 0));
    DeleteProcs(procs);
}

// A framework command: turned away by the prefix alone.
void BM_OfferFrameworkCommand(benchmark::State& state) { offer(state, "FlexDxGetBrightness"); }
// A registered command: one ordered-map search.
void BM_OfferRegisteredCommand(benchmark::State& state) { offer(state, "FlexTWDIGetMonitorParameter"); }
// Prefixed but unknown.
void BM_OfferUnknownCommand(benchmark::State& state) { offer(state, "FlexTWNoSuchCommand"); }

void BM_CreateAndDeleteRegistry(benchmark::State& state)
{
    for (auto _ : state)
        DeleteProcs(CreateProcs());
}

BENCHMARK(BM_OfferFrameworkCommand);
BENCHMARK(BM_OfferRegisteredCommand);
BENCHMARK(BM_OfferUnknownCommand);
BENCHMARK(BM_CreateAndDeleteRegistry);

} // namespace

BENCHMARK_MAIN();
