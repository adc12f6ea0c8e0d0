// The calibration request and completion as the front end writes and reads them, for the job's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

// One "FlexTWDoCalibration" argument, every item settable.
struct CalRequest {
    std::string sensor = "1";
    double blackTolerance = 0.5;
    std::string serial = "20000001", product = "RK111";
    int32_t brightnessType = 2;
    double brightness = 120.0;
    double whiteX = 0.3127, whiteY = 0.3290;
    int32_t blackType = 0;
    double blackLevel = 0.3, blackX = 0.31, blackY = 0.32;
    int32_t gammaType[3] = {0, 0, 0};
    std::vector<double> curve[3]; // written when the type is 0; empty means a gamma-2.2 curve
    bool hlgEnabled = false;
    int32_t hlgGamma = 3, hlgClipping = 1;
    double primaries[6] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    int16_t gamutClipping = 0;
    int32_t hue[6] = {1, 2, 3, 4, 5, 6};
    int32_t saturation[6] = {11, 12, 13, 14, 15, 16};
    bool withLightness = false;
    int32_t lightness[6] = {21, 22, 23, 24, 25, 26};
    int32_t policy = 1;
    int32_t correctionType = 0, correlationID = 0;
    bool useMatrix = false;
    int32_t matrixID = 0, exIndex = 0;
    std::string display = "3";
    int32_t selfCorrection = 0;

    vora::FlexByteArray bytes() const;
};

// The "FlexTWDoMeasurement" argument of a plain measurement of that monitor: tone curves 2, policy 1,
// nothing else asked for, screen "1".
// The reference colorimeter (sensor handle) calibrating the default world's RK122, which shows its own
// patches and takes the 6-colour lightness.
CalRequest CalibrationOfTheRK122(const std::string& sensor);

vora::FlexByteArray MeasurementRequest(const std::string& sensor, const std::string& serial,
                                       const std::string& product);

// The success form of "FlexTWCalibrationComplete", item by item.
struct Completion {
    int32_t result = -1;
    double measured[5][3] = {};
    int32_t brightnessStep = 0, contrastStep = 0;
    std::vector<double> lut[3];
    int32_t hue[6] = {}, saturation[6] = {};
    double gain[3] = {};
    double matrix[9] = {};
    bool hasLightness = false;
    int32_t lightness[6] = {};
    uint32_t usageLow = 0, usageHigh = 0;
    double correlation[3] = {}, whiteAfter[3] = {};
    bool hasSelfCorrection = false;
    double selfCorrection[3] = {};
    int32_t backLight = 0;
    std::string product, serialPart;
    uint32_t usageLowAgain = 0;
    double native[8] = {}, monitorRGBW[8] = {};
    double maxCandela = 0;
    std::string brightnessText;
    double whiteLuminance = 0;
    int32_t deviceId = 0;
    int32_t usageEach[10] = {};
    double candela = 0;
    int32_t dimmer = 0;
    double temperature[2] = {};
    int32_t lighting = 0;
    unsigned long left = 0; // bytes after the last item

    static Completion parse(const std::vector<unsigned char>& bytes, bool lightness, bool selfCorrection);
};
