// What one exported call works on: the world and, for per-monitor calls, the addressed monitor.
#pragma once

#include <memory>

#include "sim/MonitorState.h"
#include "sim/World.h"

namespace twqz::dxc {

struct CallContext {
    std::shared_ptr<sim::World> world;
    std::shared_ptr<sim::MonitorState> monitor; // null for library-wide calls

    sim::MonitorState& m() const { return *monitor; }
    const sim::MonitorModel& model() const { return monitor->model(); }
};

} // namespace twqz::dxc
