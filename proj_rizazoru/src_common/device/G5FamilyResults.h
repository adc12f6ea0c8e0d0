// What the three G5-family controllers share when they read results back: slot results and calibration-mode entries.
#pragma once

#include <cstdint>
#include <string>

#include "data/SelfCalibrationResult.h"
#include "device/MonitorControl.h"
#include "device/MonitorControlSelfCalibrationG5Family.h"
#include "dxc/DxCtrl.h"
#include "tw/CalibrationModeResult.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/CorrelationInfo.h"
#include "tw/MeasurementData.h"
#include "tw/MonitorConfiguration.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The result gamma that stands for an L* tone curve.
constexpr std::uint32_t kG5GammaLStar = 240;

// Blocks the agent thread for the family's settle time after a switch (world time in the simulated world).
void WaitAfterG5Switch();

// "%Y-%m-%d %H:%M:%S" of a result time; empty when any field is unset (0xFFFF, 0xFF) or it is no valid date.
std::string G5ResultDateText(const DxCtrlSelfCalibrationClockTime& time);

// The white, red, green and blue of a result as measurements of full-level patches.
void AppendG5ResultMeasurements(tw::MeasurementData& data, const DxCtrlSelfCalibrationResultV4& result);

// The error line of a failed operation: format has "%s(%s)" for product and serial, then "%?i" for the code.
void LogG5Error(const MonitorControl& control, const char* format, int code);

// The result of every preset-mode slot (28, 29, 30) and of the standard mode, for the G5 (g5 true)
// or the G5Plus controller; the code of the first failure, which is logged.
int ReadPresetModeResultData(MonitorControl& control, tw::netagent::data::SelfCalibrationResult& result, bool g5);

// The luminances of a G5 result's primaries that add up to its white, and the XYZ of the four colours, in
// place. kDeviceOutOfRange, every XYZ 0, when a chromaticity y is not above 0 or the primaries are collinear.
int ComputeG5ResultXYZ(DxCtrlSelfCalibrationResultV4& result);

// How a generation reads one calibration mode's result.
struct G5ModeReading {
    // G5: XYZ computed from the chromaticities, execution time per preset mode, no mode switch here.
    bool g5 = false;
    // G5PlusFlat: built-in sensor asked, measured black, measured luminances, clipped primaries.
    bool flat = false;
    // The preset mode a G5 entry reads its execution time of.
    DxCtrlPresetMode preset{-1};
};

// The standard mode at index as an entry: its name and, when the profile library makes one, its profile data.
tw::CalibrationModeResultObject G5StandardModeEntry(MonitorControl& control, const std::string& settingsXml,
                                                    unsigned index);

// Completes a calibration mode's entry from the selected slot's result; the entry already has its Type,
// Index, Name and CalibratedTime, and target is the slot's. kDeviceFailure when a G5PlusFlat monitor has
// no built-in sensor; raises DxErrorException on any failing call.
int FillG5CalibrationEntry(MonitorControl& control, tw::CalibrationModeResultObject& object,
                           const tw::ColorModeSettingsObject& entry, const tw::CorrelationInfo& correlation,
                           const DxCtrlSelfCalibrationTargetV3& target, const G5ModeReading& how);

// The calibration-mode results of a G5 (g5 true) or G5Plus monitor: the calibration preset modes, then
// the standard positions of the preset-mode list.
int ReadPresetModeCalibrationResults(MonitorControl& control, const tw::MonitorConfiguration& configuration,
                                     const tw::CorrelationInfo& correlation, tw::CalibrationModeResult& result,
                                     unsigned* agentError, bool g5);

} // namespace tw::rizazoru::device
