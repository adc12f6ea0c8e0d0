/*
 * Keeps simulated time in a file and carries out waits against it. With a time scale of 0, time is
 * purely virtual and a wait just adds to the stored value; with another scale, time is the wall
 * clock plus a stored offset and a wait really blocks. Updates to the file run under the world's
 * file lock, while the wait history has its own mutex. Interruptions are shared by the whole
 * process.
 */
#include "sim/SimClock.h"

#include "sim/AtomicFile.h"
#include "sim/FileLock.h"
#include "sim/Hooks.h"
#include "sim/SimError.h"
#include "sim/World.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>

namespace twqz::sim {

namespace {

std::mutex g_interruptLock;
std::condition_variable g_interrupted;
// A count, not a flag: two interruptions need two resumes before waits block again.
int g_interruptions = 0;

double wallMs()
{
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

SimClock::Stored SimClock::load()
{
    Stored s;
    auto text = AtomicFile::read(world_.clockPath());
    // With no clock file, the default values of Stored apply.
    if (!text)
        return s;
    if (std::sscanf(text->c_str(), "virtual %lf offset %lf", &s.virtualMs, &s.offsetMs) != 2)
        throw SimError(SimError::Kind::Corrupt, "clock file " + world_.clockPath() + " is corrupt");
    return s;
}

void SimClock::store(const Stored& s)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "virtual %.3f offset %.3f\n", s.virtualMs, s.offsetMs);
    AtomicFile::replace(world_.clockPath(), buf);
}

void SimClock::wait(double ms)
{
    // The negated test also turns NaN into 0.
    if (!(ms > 0))
        ms = 0;
    double scale = world_.config()->timeScale;
    {
        std::lock_guard<std::mutex> g(mutex_);
        waits_.push_back(ms);
        if (waits_.size() > kKeptWaits)
            waits_.pop_front();
    }
    world_.hooks().record("wait", std::to_string(static_cast<long long>(ms)), 0);
    if (ms == 0)
        return;
    if (scale == 0) {
        // The lock spans load, add and store; otherwise two simultaneous waits could lose one of
        // the additions.
        FileLock lock(world_.lockPath());
        Stored s = load();
        s.virtualMs += ms;
        store(s);
        return;
    }
    std::unique_lock<std::mutex> hold(g_interruptLock);
    // Sleeps for the scaled time, so 1000 ms at scale 0.1 blocks for 100 ms. While an interruption
    // is in force, new waits return at once too.
    g_interrupted.wait_for(hold, std::chrono::duration<double, std::milli>(ms * scale),
                           [] { return g_interruptions > 0; });
}

double SimClock::nowMs()
{
    double scale = world_.config()->timeScale;
    Stored s = load();
    return scale == 0 ? s.virtualMs : wallMs() + s.offsetMs;
}

void SimClock::advance(double ms)
{
    double scale = world_.config()->timeScale;
    FileLock lock(world_.lockPath());
    Stored s = load();
    if (scale == 0)
        s.virtualMs += ms;
    else
        s.offsetMs += ms;
    store(s);
}

std::vector<double> SimClock::waits()
{
    std::lock_guard<std::mutex> g(mutex_);
    return std::vector<double>(waits_.begin(), waits_.end());
}

void SimClock::clearWaits()
{
    std::lock_guard<std::mutex> g(mutex_);
    waits_.clear();
}

void wait(double ms) { World::current()->clock().wait(ms); }

void interruptWaits()
{
    std::lock_guard<std::mutex> hold(g_interruptLock);
    ++g_interruptions;
    g_interrupted.notify_all();
}

void resumeWaits()
{
    std::lock_guard<std::mutex> hold(g_interruptLock);
    // Stopping at zero keeps a surplus resume from cancelling a later interruption.
    if (g_interruptions > 0)
        --g_interruptions;
}

} // namespace twqz::sim
