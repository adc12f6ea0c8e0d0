// The world's clock and the one wait function every settle wait of the system goes through.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace twqz::sim {

class World;

// Time scale 1: waits sleep and the clock is the wall clock (plus any offset the control tool
// added). Time scale 0: waits return at once, advance a virtual clock kept in the world folder
// (shared with other processes) and are recorded so a test can assert them. Other scales sleep
// the scaled time.
class SimClock {
public:
    // The virtual clock of a new world: 2026-01-01 00:00:00.
    static constexpr double kStartMs = 1767225600000.0;

    explicit SimClock(World& world) : world_(world) {}

    void wait(double ms);
    // Milliseconds since 1970 on the world's clock.
    double nowMs();
    // Moves the clock forward (or back with a negative value) without waiting.
    void advance(double ms);

    // The most waits kept (half a megabyte): a long-running process forgets the oldest rather than
    // grow, while a test still sees every wait of one device exchange that rests a millisecond at a time.
    static constexpr std::size_t kKeptWaits = 65536;

    // Waits of this process since the last clearWaits() (the last kKeptWaits of them), in
    // milliseconds as asked.
    std::vector<double> waits();
    void clearWaits();

private:
    struct Stored {
        double virtualMs = kStartMs;
        double offsetMs = 0;
    };
    Stored load();
    void store(const Stored& s);

    World& world_;
    std::mutex mutex_;
    std::deque<double> waits_;
};

// The system's wait: the current world's clock.
void wait(double ms);

// The process is stopping: sleeping waits of every world end now and later ones return at once
// (virtual ones still move the clock), until the matching resumeWaits(). Calls nest.
void interruptWaits();
void resumeWaits();

} // namespace twqz::sim
