// A private world for the calibration job: a library model, a front-sensor model and a plain monitor under several sensors, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameRecorder.h"
#include "huecalc/ColourRecords.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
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

struct Progress {
    int32_t phase, a, b, rgb;
    double X, Y, Z;
};

class CalJob : public ::testing::Test {
protected:
    static constexpr const char* kPlainS = "20000001"; // colour modes, display 3, external sensors
    static constexpr const char* kPlainP = "RK111";
    static constexpr const char* kFrontS = "10000001"; // front sensor 304, display 2
    static constexpr const char* kFrontP = "RK122";
    static constexpr const char* kLibS = "40000003"; // calibration-sequence library model, display 1
    static constexpr const char* kLibP = "RK120";
    static constexpr const char* kShortS = "1234"; // a short serial, display 4
    void* const kMediator = reinterpret_cast<void*>(0x5150);

    CalJob();
    ~CalJob() override;

    // A new world with these extra <hooks> children; the journal is on.
    void useWorld(const std::string& hooks = "");
    static std::string fault(const char* function, int call, uint32_t code);
    int calls(const std::string& function) const;
    void configure(bool softwarePatch);

    // The handlers as the registry calls them.
    void doCalibration(const CalRequest& r, void* mediator = nullptr);
    void endCalibration();
    void cancelCalibration();
    // Starts and ends one run; its completion.
    Completion run(const CalRequest& r);

    std::vector<FrameRecorder::Message> sent(const std::string& name) const;
    std::vector<int32_t> startReplies() const;
    std::vector<Progress> progress() const;
    // The result of each completion, in order.
    std::vector<int32_t> completionResults() const;

    twqz_test::TempDir dir_;
    std::vector<std::unique_ptr<twqz_test::ScopedEnv>> env_;
    std::unique_ptr<twqz_test::ScopedEnv> simEnv_;
    std::string folder_;
    int worlds_ = 0;
    void* sensors_[5] = {}; // ids 1, 7, 155, 158 (external), 304 (front)
};
