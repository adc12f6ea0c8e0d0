#include "clock/ClockBackend.h"

#include <mutex>

#include "clock/SimClockBackend.h"

namespace twqz::clock {

namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<ClockBackend>& slot()
{
    static std::shared_ptr<ClockBackend> backend;
    return backend;
}

} // namespace

std::shared_ptr<ClockBackend> ClockBackend::current()
{
    std::lock_guard<std::mutex> g(slotMutex());
    if (!slot())
        slot() = std::make_shared<SimClockBackend>();
    return slot();
}

void ClockBackend::install(std::shared_ptr<ClockBackend> backend)
{
    std::lock_guard<std::mutex> g(slotMutex());
    slot() = std::move(backend);
}

} // namespace twqz::clock
