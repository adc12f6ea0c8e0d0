// The records that carry one calibration request, its precision limits and its result.
#pragma once

#include <cstdint>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// The sensor block of a calibration or measurement request.
struct SensorParams {
    void* handle = nullptr;
    int32_t correctionType = 0;
    int32_t correlationID = 0;
    bool useCorrelationMatrix = false; // carried, not used by the calibration
    int32_t correlationMatrixID = 0;
    int32_t exCorrectionIndex = 0;
};

namespace vora {

enum CPTargetGammaType : int32_t {
    CPTargetGammaCurve = 0, // the channel's own curve of 256 or 1024 values
    CPTargetGammaLStar = 1, // CIE L* between the measured black and white
};

enum CPCalibrationPolicyType : int32_t {
    CPCalibrationPolicyNoGrayBalance = 0,
    CPCalibrationPolicyStandard = 1,
    CPCalibrationPolicyBlackBalance = 2,
};

// What a front end asks a calibration to reach.
struct CPCalibrationTarget {
    int32_t brightnessType = 0; // 0 maximum, 1 minimum, 2 the value in brightness
    double brightness = 0;      // cd/m2
    colour white{};             // x, y only
    int32_t blackType = 0;      // 0 lowest, 1 blackLevel, 2 level and chromaticity
    double blackLevel = 0;      // cd/m2
    colour black{};             // x, y with blackType 2
    int32_t gammaTypeR = 0;
    std::vector<double> trcR;
    int32_t gammaTypeG = 0;
    std::vector<double> trcG;
    int32_t gammaTypeB = 0;
    std::vector<double> trcB;
    bool hlgSystemGammaEnabled = false;
    int32_t hlgSystemGamma = 0;
    int32_t hlgSystemGammaClipping = 0;
    colour red{}, green{}, blue{}; // x, y only
    int32_t gamutClipping = 0;     // 1 on
    int32_t policy = 0;            // CPCalibrationPolicyType
    struct HueSaturation {
        int32_t hue = 0;
        int32_t saturation = 0;
    } sixColorHueSaturation[6]{}; // red, green, blue, cyan, magenta, yellow
    int32_t sixColorLightness[6]{};
    bool measureSelfCorrectionTarget = false;
};

// Precision limits; a difference is within precision only when strictly below its limit.
struct CPCalibrationThreshold {
    double brightnessTolerance = 0; // cd/m2 (relative 0.01 above 300 cd/m2 in the job's check)
    double whiteDeltaE = 0;
    double blackLevelTolerance = 0; // cd/m2
    double blackBalanceDeltaE = 0;
    double grayDeltaELow = 0;
    double grayDeltaEHigh = 0;
    double gamutDeltaE = 0;
};

// What a finished calibration leaves, copied and assigned as a whole.
struct CPCalibrationResultData {
    int64_t usageTime = 0;
    int32_t brightnessStep = 0;
    int32_t contrastStep = 0; // -1 without contrast control
    std::vector<double> lutR, lutG, lutB;
    double gainR = 0, gainG = 0, gainB = 0; // row sums of the direct colour matrix
    matrixtmp<double> gamutMatrix{3, 3};
    colour measuredRed{}, measuredGreen{}, measuredBlue{}, measuredWhite{}, measuredBlack{};
    colour whiteAfterAdjustment{};
    colour selfCorrectionTarget{};
    int32_t backLightLightingTime = 0;
};

} // namespace vora
