#include "displays/DisplayService.h"

#include <mutex>

#include "displays/SimDisplayService.h"

namespace twqz::displays {

namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<DisplayService>& slot()
{
    static std::shared_ptr<DisplayService> service;
    return service;
}

} // namespace

std::shared_ptr<DisplayService> DisplayService::current()
{
    std::lock_guard<std::mutex> g(slotMutex());
    if (!slot())
        slot() = std::make_shared<SimDisplayService>();
    return slot();
}

void DisplayService::install(std::shared_ptr<DisplayService> service)
{
    std::lock_guard<std::mutex> g(slotMutex());
    slot() = std::move(service);
}

} // namespace twqz::displays
