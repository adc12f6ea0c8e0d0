/*
 * Fetches and replaces the current script host by forwarding both calls to a BackendSlot typed on
 * ScriptHost and SimScriptHost.
 */
#include "osa/ScriptHost.h"

#include "backend/BackendSlot.h"
#include "osa/SimScriptHost.h"

namespace twqz::osa {

namespace {
using Slot = twqz::backend::BackendSlot<ScriptHost, SimScriptHost>;
}

std::shared_ptr<ScriptHost> ScriptHost::current() { return Slot::current(); }

void ScriptHost::install(std::shared_ptr<ScriptHost> host) { Slot::install(std::move(host)); }

} // namespace twqz::osa
