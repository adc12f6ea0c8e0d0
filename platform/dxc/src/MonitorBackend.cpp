/*
 * Forwards both static calls of MonitorBackend to one BackendSlot, instantiated with
 * SimMonitorBackend as its second type, so they work on the same slot.
 */
#include "dxc/MonitorBackend.h"

#include "SimMonitorBackend.h"
#include "backend/BackendSlot.h"

namespace twqz::dxc {

namespace {
using Slot = backend::BackendSlot<MonitorBackend, SimMonitorBackend>;
} // namespace

// The caller gets a shared pointer, so the back end it holds stays alive even if another is
// installed meanwhile.
std::shared_ptr<MonitorBackend> MonitorBackend::current() { return Slot::current(); }

// The pointer arrives by value and is moved on, so forwarding it needs no further copy here.
void MonitorBackend::install(std::shared_ptr<MonitorBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::dxc
