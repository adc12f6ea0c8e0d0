// What the system needs of a clock: a settle wait and the time; the simulated world's clock unless a test installed
// another.
#pragma once

#include <memory>

namespace twqz::clock {

class ClockBackend {
public:
    virtual ~ClockBackend() = default;

    virtual void wait(double ms) = 0;
    // Milliseconds since 1970.
    virtual double nowMs() = 0;
    // A steady count of milliseconds for deadlines; the process's steady clock unless the back end keeps time
    // of its own.
    virtual double monotonicMs();
    // The process begins (true) or ends (false) a stop: a back end whose waits sleep ends the
    // sleeping ones. Calls nest like beginStop() and endStop().
    virtual void interrupt(bool /*stopping*/) {}

    // The process's clock: the simulated world's unless a test installed another.
    static std::shared_ptr<ClockBackend> current();
    // Replaces the process's clock (tests); nullptr brings the simulated one back.
    static void install(std::shared_ptr<ClockBackend> backend);
};

} // namespace twqz::clock
