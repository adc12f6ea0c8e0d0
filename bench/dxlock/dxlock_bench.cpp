// Lock/unlock pairs per second: alone, and with four processes on one lock.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dxlock/dxlock.h"

namespace {

// A private shared folder for the whole run.
class BenchFolder {
public:
    BenchFolder()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/dxlock-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        path_ = tmpl;
        // The benchmarks call folder() before DXLInit(), so the variable is already set when the
        // lock library starts, and forked children inherit it.
        setenv(DXL_SHARED_DIR_ENV, path_.c_str(), 1);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

BenchFolder& folder()
{
    static BenchFolder f;
    return f;
}

void BM_ShortLockUnlock(benchmark::State& state)
{
    folder();
    DXLInit();
    for (auto _ : state) {
        // The unlock is tried only after the lock was obtained. SkipWithError does not leave the
        // loop by itself, hence the break, after which DXLRelease() still runs.
        if (DXLShortProcLock("Tintwise", "S1", "P1", 1) != DXL_OK ||
            DXLShortProcUnlock("Tintwise", "S1", "P1") != DXL_OK) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    DXLRelease();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortLockUnlock);

void BM_OrderLockUnlock(benchmark::State& state)
{
    folder();
    DXLInit();
    for (auto _ : state) {
        if (DXLOrderLock("Tintwise", "S1", "P1") != DXL_OK || DXLOrderUnlock("Tintwise", "S1", "P1") != DXL_OK) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    DXLRelease();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderLockUnlock);

// Run by the parent and by each child, so every process has its own DXLInit() and DXLRelease(). It
// stops at the first failed lock or unlock and still releases.
bool orderPairs(int n)
{
    DXLInit();
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
        ok = DXLOrderLock("Tintwise", "S2", "P2") == DXL_OK && DXLOrderUnlock("Tintwise", "S2", "P2") == DXL_OK;
    DXLRelease();
    return ok;
}

// Four processes (this one and three children) each take and give back the
// same order lock; the children start together when the parent opens the gate.
void BM_OrderLockContended4Processes(benchmark::State& state)
{
    folder();
    const int pairs = static_cast<int>(state.range(0));
    constexpr int kChildren = 3;
    for (auto _ : state) {
        // No byte is ever written to this pipe. The children block in read() until the last write
        // end is closed, which read() reports as 0.
        int gate[2];
        if (pipe(gate) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        std::vector<pid_t> children;
        for (int c = 0; c < kChildren; ++c) {
            const pid_t pid = fork();
            if (pid == 0) {
                // A child must close its inherited write end; otherwise its own copy would keep
                // the pipe open and its read() would never see the end.
                close(gate[1]);
                char byte;
                while (read(gate[0], &byte, 1) > 0) {
                }
                // _exit skips static destructors, so a child does not remove the shared folder
                // that the other processes still use.
                _exit(orderPairs(pairs) ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        // This close opens the gate. The parent then runs its own pairs before waiting, so that it
        // competes with the children.
        close(gate[1]);
        bool ok = orderPairs(pairs);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!ok) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    // With 2000 pairs, one iteration counts 2000 * 4 = 8000 items.
    state.SetItemsProcessed(state.iterations() * pairs * (kChildren + 1));
}
// Real time is used because the parent's CPU time would miss both the children's work and the time
// spent blocked on the lock.
BENCHMARK(BM_OrderLockContended4Processes)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
