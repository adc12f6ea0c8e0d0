/*
 * Keeps the process's clock in a shared slot that makes the simulated one on first use, and gives
 * back ends without a steady count of their own the system's steady clock.
 */
#include "clock/ClockBackend.h"

#include <chrono>

#include "backend/BackendSlot.h"
#include "clock/SimClockBackend.h"

namespace twqz::clock {

namespace {
using Slot = backend::BackendSlot<ClockBackend, SimClockBackend>;
} // namespace

double ClockBackend::monotonicMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<ClockBackend> ClockBackend::current() { return Slot::current(); }

void ClockBackend::install(std::shared_ptr<ClockBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::clock
