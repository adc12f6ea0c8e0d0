#include "clock/ClockBackend.h"

#include "backend/BackendSlot.h"
#include "clock/SimClockBackend.h"

namespace twqz::clock {

namespace {
using Slot = backend::BackendSlot<ClockBackend, SimClockBackend>;
} // namespace

std::shared_ptr<ClockBackend> ClockBackend::current() { return Slot::current(); }

void ClockBackend::install(std::shared_ptr<ClockBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::clock
