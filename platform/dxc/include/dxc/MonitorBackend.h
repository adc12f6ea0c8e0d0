// What the monitor-control library needs of the monitors beneath it; the simulated world unless a test installed
// another.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxc/DxCtrl.h"
#include "dxc/Monitor.h"
#include "dxc/ValueShape.h"

namespace twqz::dxc {

class DXC_API MonitorBackend {
public:
    virtual ~MonitorBackend() = default;

    // Test hooks: a fault injected for the exported function (its result code), and the call journal.
    virtual std::optional<std::int32_t> fault(const char* function) = 0;
    virtual void journal(const char* function, const std::string& args, std::int32_t code) = 0;
    // The result code a failure of this back end stands for.
    virtual std::int32_t errorCode(const std::exception& e) = 0;

    // Serial and product of every connected monitor, in the back end's order.
    virtual std::vector<std::pair<std::string, std::string>> connected() = 0;
    // A connected monitor; nullptr when none is connected under that serial and product.
    virtual std::shared_ptr<Monitor> open(const std::string& serial, const std::string& product) = 0;
    // Whether a sensor of that serial exists (a built-in one is "B" + the monitor's serial).
    virtual bool sensorExists(const std::string& serial) = 0;

    // The value families whose names start with `prefix` (the prefix taken off), and one family's
    // limits as every model shares them; nothing for an unknown family.
    virtual std::vector<std::string> familiesUnder(const std::string& prefix) = 0;
    virtual std::optional<ValueShape> catalogFamily(const std::string& name) = 0;

    // The process's back end: the simulated monitors unless a test installed others.
    static std::shared_ptr<MonitorBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated monitors back.
    static void install(std::shared_ptr<MonitorBackend> backend);
};

} // namespace twqz::dxc
