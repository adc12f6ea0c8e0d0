// A controller whose own operations are not built yet: each answers kDeviceNotSupported, as the base does.
#pragma once

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlPending : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
};

} // namespace tw::rizazoru::device
