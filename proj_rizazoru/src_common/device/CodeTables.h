// The server's names and values as the monitor-control library's codes, and back.
#pragma once

#include <cstdint>
#include <string>

#include "dxc/DxCtrl.h"
#include "tw/TargetSetting.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// Whole, case-sensitive names; 0 for a name outside the table.
std::int32_t ColorTemperatureIndexFromString(const std::string& name);
// The clipping text is consulted for "PQ" only.
std::int32_t GammaIndexFromString(const std::string& name, const std::string& clipping);
std::int32_t GamutIndexFromString(const std::string& name);

// 1 and 2 pass; every other server value unlocks (0).
DxCtrlKeyLockState KeyLockStateFromValue(const unsigned& value);
// Index 0..13 is gamma 1.4..2.7; 0.0 outside.
double GammaFromSelfCalibrationGammaIndex(const unsigned& index);
// Enum 1..17 is gamma 1.4..3.0; 0.0 outside.
double GammaFromSelfCalibrationGammaEnum(const unsigned& value);
// Hundredths 100, 110, ..., 150 as 0..5; kDeviceFailure for any other value.
DxCtrlHLGSystemGamma GetHLGSystemGammaEnum(const unsigned& hundredths);
// Enum 0..5 as 100 + 10 x enum; 0 for any other.
int GetHLGSystemGammaValue(const DxCtrlHLGSystemGamma& value);
// The V5 gamma of a curve Type ("LStar", "PQ" with its clipping text, "HLG"); 0 for another.
std::int32_t GetGammaEnumSelfV5(const tw::TargetSetting::gamma_t::gamma_color& curve, const std::string& clipping);

} // namespace tw::rizazoru::device
