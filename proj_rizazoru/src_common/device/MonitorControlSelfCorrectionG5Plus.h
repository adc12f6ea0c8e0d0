// The controller of a self-correction monitor without numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCorrectionG5Plus : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCorrectionG5Plus"; }
};

} // namespace tw::rizazoru::device
