// The controller of a G5 self-calibration monitor with one self index and no numbered colour modes.
#pragma once

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5 : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    std::string monitorType() const override { return "SelfCalibrationG5"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;
    // The luminances of the result's primaries that add up to its white, and their XYZ, in place.
    // kDeviceOutOfRange, every XYZ 0, when a chromaticity y is not above 0 or the primaries are collinear.
    static int calclateSelfCalibrationResultXYZ(DxCtrlSelfCalibrationResultV4& result);
};

} // namespace tw::rizazoru::device
