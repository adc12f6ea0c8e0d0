/*
 * Serves the exported functions from whichever simulated world is current when a call arrives. The
 * world is fetched anew each time, so switching worlds takes effect on the next call, whereas a
 * monitor already opened keeps its own. Configuration decides which monitors and sensors exist,
 * the world's hooks supply injected faults and keep the journal, and simulation exceptions are
 * translated into result codes. Catalog lookups are static and need no world.
 */
#include "SimMonitorBackend.h"

#include "SimMonitor.h"
#include "sim/Hooks.h"
#include "sim/SimError.h"
#include "sim/ValueCatalog.h"
#include "sim/World.h"

namespace twqz::dxc {

// An empty optional lets the call proceed; a value is the answer to give instead. Zero is a
// legitimate forced answer, for example a search that finds nothing, so it cannot stand for "no
// fault".
std::optional<std::int32_t> SimMonitorBackend::fault(const char* function)
{
    return sim::World::current()->hooks().enter(function);
}

void SimMonitorBackend::journal(const char* function, const std::string& args, std::int32_t code)
{
    sim::World::current()->hooks().record(function, args, code);
}

std::int32_t SimMonitorBackend::errorCode(const std::exception& e)
{
    const auto* simError = dynamic_cast<const sim::SimError*>(&e);
    // Exceptions from outside the simulation, such as a failed allocation, carry no kind and
    // become the general failure.
    if (!simError)
        return DXC_E_FAILURE;
    switch (simError->kind()) {
    case sim::SimError::Kind::BadArgument: return DXC_E_ARGUMENT;
    case sim::SimError::Kind::Unsupported: return DXC_E_UNSUPPORTED;
    default: return DXC_E_FAILURE; // not found, corrupt store, file system, refused
    }
}

std::vector<std::pair<std::string, std::string>> SimMonitorBackend::connected()
{
    auto cfg = sim::World::current()->config(); // re-read when a monitor was plugged or unplugged since
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& m : cfg->monitors)
        if (m.plugged && cfg->model(m.product))
            found.emplace_back(m.serial, m.product);
    return found;
}

std::shared_ptr<Monitor> SimMonitorBackend::open(const std::string& serial, const std::string& product)
{
    auto world = sim::World::current();
    auto cfg = world->config();
    // The entry belongs to the configuration, so cfg has to stay in scope for as long as e is
    // used.
    const sim::MonitorEntry* e = cfg->monitor(serial, product);
    // An unknown monitor and an unplugged one look the same to the caller: a null pointer, not an
    // exception.
    if (!e || !e->plugged)
        return nullptr;
    return std::make_shared<SimMonitor>(world, world->monitor(serial, product));
}

bool SimMonitorBackend::sensorExists(const std::string& serial)
{
    return sim::World::current()->config()->sensor(serial) != nullptr;
}

// Returns names with the prefix cut off: "SelfCalTargetV5." turns "SelfCalTargetV5.Luminance" into
// "Luminance". An empty prefix matches the whole catalog.
std::vector<std::string> SimMonitorBackend::familiesUnder(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& f : sim::ValueCatalog::all())
        if (f.name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(f.name.substr(prefix.size()));
    return out;
}

std::optional<ValueShape> SimMonitorBackend::catalogFamily(const std::string& name)
{
    const sim::ValueFamily* f = sim::ValueCatalog::find(name);
    if (!f)
        return std::nullopt;
    return shapeOf(*f);
}

ValueShape SimMonitorBackend::shapeOf(const sim::ValueFamily& f)
{
    // Filled by position, so this list must follow the member order of ValueShape.
    return {f.min, f.max, f.count, f.maxCount, f.kind == sim::ValueKind::Int, f.indexMin, f.indexMax};
}

} // namespace twqz::dxc
