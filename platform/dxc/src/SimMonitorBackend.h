// The monitor-control back end over the simulated world (the world of $TWQZ_SIM_DIR at each call).
#pragma once

#include "dxc/MonitorBackend.h"

namespace twqz::sim {
struct ValueFamily;
}

namespace twqz::dxc {

// Has no data members: whatever lasts between calls lives in the world, so instances are
// interchangeable.
class SimMonitorBackend : public MonitorBackend {
public:
    std::optional<std::int32_t> fault(const char* function) override;
    void journal(const char* function, const std::string& args, std::int32_t code) override;
    std::int32_t errorCode(const std::exception& e) override;
    std::vector<std::pair<std::string, std::string>> connected() override;
    std::shared_ptr<Monitor> open(const std::string& serial, const std::string& product) override;
    // Looks in the configuration for any sensor of that serial; it neither opens nor reads it.
    bool sensorExists(const std::string& serial) override;
    std::vector<std::string> familiesUnder(const std::string& prefix) override;
    std::optional<ValueShape> catalogFamily(const std::string& name) override;

    // Static and public because SimMonitor::family() converts its families with it too, which
    // keeps both sources of shapes alike.
    static ValueShape shapeOf(const sim::ValueFamily& f);
};

} // namespace twqz::dxc
