// One self-calibration or self-correction result of a monitor as it is written to the front end.
#pragma once

#include <cstdint>
#include <string>

#include "dxc/DxCtrl.h"

namespace vora {
class FlexByteArray;
}

class SelfCalibrationResult {
public:
    SelfCalibrationResult(std::string serial, std::string product);

    // Asks the V5 objects (on a V5 monitor) for each group of values before it appends the group; a
    // failing getter throws dxerror_exception with what was appended before left in place.
    void writeToBytes(vora::FlexByteArray* bytes) const;
    // Releases the V5 objects (on a V5 monitor), results not examined.
    void Release();

    uint8_t enabled = 0;
    int32_t index = 0;
    uint8_t isCalibration = 0;
    DxCtrlSelfCalibrationResultV4 v4Result{};
    DxCtrlSelfCalResultV5 v5Result = nullptr;
    DxCtrlSelfCalibrationClockTime resultTime{};
    DxCtrlSelfCorrectionResult correctionResult{};
    int32_t calibrationExecutionTime = 0;
    DxCtrlSelfCalibrationResultSetting resultSetting{};
    DxCtrlSelfCalResultSettingV5 v5ResultSetting = nullptr;
    std::string serial;
    std::string product;

private:
    void writeCalibration(vora::FlexByteArray* bytes, bool v5) const;
    void writeSetting(vora::FlexByteArray* bytes, bool v5) const;
};
