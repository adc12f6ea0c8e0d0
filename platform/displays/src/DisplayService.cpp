/*
 * Keeps the process's display services in a BackendSlot, which is given SimDisplayService as its
 * second type; current and install pass straight through.
 */
#include "displays/DisplayService.h"

#include "backend/BackendSlot.h"
#include "displays/SimDisplayService.h"

namespace twqz::displays {

namespace {
using Slot = backend::BackendSlot<DisplayService, SimDisplayService>;
} // namespace

std::shared_ptr<DisplayService> DisplayService::current() { return Slot::current(); }

void DisplayService::install(std::shared_ptr<DisplayService> service) { Slot::install(std::move(service)); }

} // namespace twqz::displays
