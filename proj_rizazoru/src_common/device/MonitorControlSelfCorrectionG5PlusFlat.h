// The controller of a self-correction monitor with numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCorrectionG5PlusFlat : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCorrectionG5PlusFlat"; }
};

} // namespace tw::rizazoru::device
