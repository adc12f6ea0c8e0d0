#include "dxc/MonitorBackend.h"

#include <mutex>

#include "SimMonitorBackend.h"

namespace twqz::dxc {

namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<MonitorBackend>& slot()
{
    static std::shared_ptr<MonitorBackend> backend;
    return backend;
}

} // namespace

std::shared_ptr<MonitorBackend> MonitorBackend::current()
{
    std::lock_guard<std::mutex> g(slotMutex());
    if (!slot())
        slot() = std::make_shared<SimMonitorBackend>();
    return slot();
}

void MonitorBackend::install(std::shared_ptr<MonitorBackend> backend)
{
    std::lock_guard<std::mutex> g(slotMutex());
    slot() = std::move(backend);
}

} // namespace twqz::dxc
