// What one exported call works on: the back end and, for per-monitor calls, the addressed monitor.
#pragma once

#include <memory>

#include "dxc/Monitor.h"
#include "dxc/MonitorBackend.h"

namespace twqz::dxc {

struct CallContext {
    std::shared_ptr<MonitorBackend> backend;
    std::shared_ptr<Monitor> monitor; // null for library-wide calls

    Monitor& m() const { return *monitor; }
};

} // namespace twqz::dxc
