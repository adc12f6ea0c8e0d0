// How many agent log lines a second the synchronous file channel takes: pattern formatting, the
// shared root channel, the file write and, every 10 MB, a rotation with purging of old archives.
#include <benchmark/benchmark.h>

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <string>

#include "utils/Logger.h"

namespace {

void LogLinesToRotatingFile(benchmark::State& state)
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    tw::netagent::SetupLogger(folder + "/tw_rizazoru.log", false, false);
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    Poco::LogStream& log = tw::netagent::GetLogStream();
    for (auto _ : state)
        log.information() << "<Bench> " << text << std::endl;
    tw::netagent::ReleaseLogger();
    Poco::File(folder).remove(true);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// A typical line, and a long one (request XML at debug level) that rotates often.
BENCHMARK(LogLinesToRotatingFile)->Arg(80)->Arg(4096)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
