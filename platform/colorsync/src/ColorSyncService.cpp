/*
 * Routes both static accessors of the interface through one backend slot type, so that installing
 * a service and fetching it meet there.
 */
#include "colorsync/ColorSyncService.h"

#include "backend/BackendSlot.h"
#include "colorsync/SimColorSync.h"

namespace twqz::colorsync {

namespace {
using Slot = backend::BackendSlot<ColorSyncService, SimColorSync>;
} // namespace

std::shared_ptr<ColorSyncService> ColorSyncService::current() { return Slot::current(); }

void ColorSyncService::install(std::shared_ptr<ColorSyncService> service) { Slot::install(std::move(service)); }

} // namespace twqz::colorsync
