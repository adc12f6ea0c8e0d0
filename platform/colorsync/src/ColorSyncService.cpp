#include "colorsync/ColorSyncService.h"

#include <mutex>

#include "colorsync/SimColorSync.h"

namespace twqz::colorsync {

namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<ColorSyncService>& slot()
{
    static std::shared_ptr<ColorSyncService> service;
    return service;
}

} // namespace

std::shared_ptr<ColorSyncService> ColorSyncService::current()
{
    std::lock_guard<std::mutex> g(slotMutex());
    if (!slot())
        slot() = std::make_shared<SimColorSync>();
    return slot();
}

void ColorSyncService::install(std::shared_ptr<ColorSyncService> service)
{
    std::lock_guard<std::mutex> g(slotMutex());
    slot() = std::move(service);
}

} // namespace twqz::colorsync
