/*
 * Injects configured faults into named calls and logs calls to a journal file. enter() counts the
 * calls of each function and either returns an error code, stalls, or lets the call go on;
 * record() appends a line that journal() reads back. The faults come from the world's
 * configuration at every call, so they can change during a run, and mutex_ guards the counts.
 */
#include "sim/Hooks.h"

#include "sim/AtomicFile.h"
#include "sim/FileLock.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/World.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace twqz::sim {

namespace {

// Order matters too: the same faults in another order count as a new list.
bool sameFaults(const std::vector<FaultSpec>& a, const std::vector<FaultSpec>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].function != b[i].function || a[i].call != b[i].call || a[i].code != b[i].code ||
            a[i].action != b[i].action)
            return false;
    return true;
}

// The code is not compared, so changing it alone does not end a stall.
bool listed(const WorldConfig& cfg, const FaultSpec& fault)
{
    for (const auto& f : cfg.faults)
        if (f.function == fault.function && f.call == fault.call && f.action == fault.action)
            return true;
    return false;
}

} // namespace

std::optional<std::int32_t> Hooks::enter(const std::string& function)
{
    auto cfg = world_.config();
    if (cfg->faults.empty())
        return std::nullopt;
    std::optional<FaultSpec> hit;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // A new list restarts the counts, so call 3 means the third call since this list was first
        // seen.
        if (!sameFaults(seenFaults_, cfg->faults)) {
            seenFaults_ = cfg->faults;
            counts_.clear();
        }
        long n = ++counts_[function];
        for (const auto& f : cfg->faults)
            if (f.function == function && f.call == n) {
                hit = f;
                break;
            }
    }
    if (!hit)
        return std::nullopt;
    if (hit->action == FaultSpec::Action::Fail)
        return hit->code;
    // The mutex is already released, so other threads can still enter while this one is stuck.
    stall(*hit);
    return std::nullopt;
}

void Hooks::stall(const FaultSpec& fault)
{
    // Deaf to everything but the world file, as a device call that never comes back is.
    using Clock = std::chrono::steady_clock;
    // volatile keeps the compiler from dropping the busy loop.
    volatile unsigned long busy = 0;
    // The configuration is fetched anew each round, so removing the fault from it frees the caller
    // within one sleep or spin.
    while (listed(*world_.config(), fault)) {
        if (fault.action == FaultSpec::Action::Hang) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        for (auto until = Clock::now() + std::chrono::milliseconds(5); Clock::now() < until;)
            busy = busy + 1;
    }
}

// Writes time, process, function, arguments and result with tabs between them; a result of -1
// shows as 0xFFFFFFFF.
void Hooks::record(const std::string& function, const std::string& args, std::int32_t result)
{
    auto cfg = world_.config();
    if (!cfg->journal)
        return;
    char head[64];
    std::snprintf(head, sizeof head, "%.0f\t%d\t", world_.clock().nowMs(), static_cast<int>(::getpid()));
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    std::string line = std::string(head) + function + "\t" + args + "\t" + code + "\n";
    int fd = ::open(world_.journalPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw SimError(SimError::Kind::Io,
                       "cannot open the journal " + world_.journalPath() + ": " + std::strerror(errno));
    // One write per line: O_APPEND keeps lines of several processes whole.
    ssize_t n = ::write(fd, line.data(), line.size());
    // Saved first, because close may change errno.
    int err = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(line.size()))
        throw SimError(SimError::Kind::Io, "cannot write the journal: " + std::string(std::strerror(err)));
}

std::vector<std::string> Hooks::journal()
{
    std::vector<std::string> out;
    // With no journal to read the list is empty, not an error.
    auto text = AtomicFile::read(world_.journalPath());
    if (!text)
        return out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(line);
    return out;
}

void Hooks::clearJournal()
{
    FileLock lock(world_.lockPath());
    if (::unlink(world_.journalPath().c_str()) != 0 && errno != ENOENT)
        throw SimError(SimError::Kind::Io, "cannot clear the journal: " + std::string(std::strerror(errno)));
}

} // namespace twqz::sim
