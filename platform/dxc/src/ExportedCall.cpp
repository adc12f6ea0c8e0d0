#include "ExportedCall.h"

#include "DxcError.h"
#include "sim/Hooks.h"
#include "sim/SimError.h"

#include <new>

namespace twqz::dxc {

namespace {

std::int32_t codeFor(sim::SimError::Kind kind)
{
    switch (kind) {
    case sim::SimError::Kind::BadArgument: return DXC_E_ARGUMENT;
    case sim::SimError::Kind::Unsupported: return DXC_E_UNSUPPORTED;
    default: return DXC_E_FAILURE; // not found, corrupt store, file system, refused
    }
}

std::shared_ptr<sim::MonitorState> resolve(sim::World& world, const char* s, const char* p)
{
    if (!s || !p)
        throw DxcError(DXC_E_ARGUMENT, "serial and product are needed");
    auto cfg = world.config();
    const sim::MonitorEntry* e = cfg->monitor(s, p);
    if (!e || !e->plugged)
        throw DxcError(DXC_E_NO_MONITOR, std::string("no connected monitor ") + s + " " + p);
    return world.monitor(s, p);
}

} // namespace

std::int64_t ExportedCall::run(const char* function, const char* s, const char* p, bool perMonitor,
                               const std::function<std::int64_t(CallContext&)>& body, const ValueAnswer* answer,
                               const std::string& detail)
{
    std::int32_t code = DXC_OK;
    std::int64_t result = 0;
    bool failed = false;
    std::shared_ptr<sim::World> world;
    try {
        world = sim::World::current();
        if (std::optional<std::int32_t> fault = world->hooks().enter(function)) {
            code = *fault;
            result = answer && !answer->faultIsValue ? answer->onFailure : *fault;
        } else {
            CallContext c{world, nullptr};
            if (perMonitor)
                c.monitor = resolve(*world, s, p);
            result = body(c);
            code = answer && answer->handle ? DXC_OK : static_cast<std::int32_t>(result);
        }
    } catch (const DxcError& e) {
        code = e.code();
        failed = true;
    } catch (const sim::SimError& e) {
        code = codeFor(e.kind());
        failed = true;
    } catch (const std::bad_alloc&) {
        code = DXC_E_FAILURE;
        failed = true;
    } catch (const std::exception&) {
        code = DXC_E_FAILURE;
        failed = true;
    }
    if (failed)
        result = answer ? answer->onFailure : code;
    if (world) {
        try {
            std::string args;
            if (perMonitor)
                args = std::string(s ? s : "-") + " " + (p ? p : "-");
            if (!detail.empty())
                args += (args.empty() ? "" : " ") + detail;
            world->hooks().record(function, args, code);
        } catch (const sim::SimError&) {
            // The journal is a test aid; a full disk must not change the answer of the call.
        }
    }
    return result;
}

} // namespace twqz::dxc
