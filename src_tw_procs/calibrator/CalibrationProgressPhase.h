// The phases a calibration reports in its progress messages.
#pragma once

#include <cstdint>

namespace vora {

// Even numbers open a step, odd numbers close it; 0 repeats the current phase.
enum CalibrationProgressPhase : int32_t {
    CalibrationPhaseNone = 0,
    CalibrationPhaseStart = 1,
    CalibrationPhaseInitializeBegin = 2,
    CalibrationPhaseInitializeEnd = 3,
    CalibrationPhaseNativeBegin = 4,
    CalibrationPhaseNativeEnd = 5,
    CalibrationPhaseBrightnessBegin = 6,
    CalibrationPhaseBrightnessEnd = 7,
    CalibrationPhaseWhiteBegin = 8,
    CalibrationPhaseWhiteEnd = 9,
    CalibrationPhaseBlackLevelBegin = 10,
    CalibrationPhaseBlackLevelEnd = 11,
    CalibrationPhaseBlackBalanceBegin = 12,
    CalibrationPhaseBlackBalanceEnd = 13,
    CalibrationPhaseGamutBegin = 14,
    CalibrationPhaseGamutEnd = 15,
    CalibrationPhaseGrayBalanceBegin = 16,
    CalibrationPhaseGrayBalanceEnd = 17,
    CalibrationPhaseMeasureBegin = 18,
    CalibrationPhaseMeasureEnd = 19,
};

} // namespace vora
