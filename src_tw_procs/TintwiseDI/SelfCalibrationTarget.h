// One self-calibration target as the front end sends it, corrected for the built-in sensor while it is read.
#pragma once

#include <cstdint>
#include <string>

#include "dxc/DxCtrl.h"

namespace vora {
class FlexByteArray;
}

class SelfCalibrationTarget {
public:
    SelfCalibrationTarget(std::string serial, std::string product);

    // Reads one target; its layout depends on whether the monitor is a V5 monitor. On a V5 monitor it
    // builds the library's target and result-setting objects (releasing those of an earlier read first).
    // A failing library call, or a count the bytes cannot hold, throws dxerror_exception; the objects
    // made by then stay with this record for Release.
    void readFromBytes(vora::FlexByteArray& bytes);
    // Releases the V5 objects, target first; a failed release throws before its handle is cleared.
    void Release();

    DxCtrlSelfCalibrationTargetV3 v3Target{};
    DxCtrlSelfCalTargetV5 v5Target = nullptr;
    DxCtrlSelfCalibrationClockTime resultTime{};
    int32_t calibrationExecutionTime = 0;
    DxCtrlSelfCalibrationResultSetting resultSetting{};
    DxCtrlSelfCalResultSettingV5 v5ResultSetting = nullptr;
    bool enabled = false;
    bool resultValid = false;
    std::string serial;
    std::string product;

private:
    struct Values;
    void readResultSetting(vora::FlexByteArray& bytes, bool v5, const Values& values);
    void correct(Values& values) const;
    void readV5Target(vora::FlexByteArray& bytes, const Values& values);
};

// The fewest bytes one target takes on the wire (a monitor that is not a V5 monitor, empty texts).
constexpr std::size_t kSelfCalibrationTargetMinBytes = 5 * 4 + 1 + 2 * 4 + 4 + 9 * 8 + 6 * 4 + 1 + 2 * 4 + 12 * 8 + 1;
