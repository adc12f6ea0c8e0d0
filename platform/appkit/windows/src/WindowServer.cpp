/*
 * Holds the process's window server in a shared slot, which makes the simulated one on first use
 * unless another is installed.
 */
#include "appkit/WindowServer.h"

#include "appkit/SimWindowServer.h"
#include "backend/BackendSlot.h"

namespace twqz::appkit {

namespace {
using Slot = backend::BackendSlot<WindowServer, SimWindowServer>;
} // namespace

std::shared_ptr<WindowServer> WindowServer::current() { return Slot::current(); }

void WindowServer::install(std::shared_ptr<WindowServer> server) { Slot::install(std::move(server)); }

} // namespace twqz::appkit
