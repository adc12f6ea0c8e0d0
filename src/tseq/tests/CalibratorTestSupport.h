// Test calibrator with a scripted sequence, and callbacks that record what the library asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MCCalibrator.h"

class TestCalibrator : public MCCalibrator {
public:
    TestCalibrator(unsigned flags = 0, void* sensor = reinterpret_cast<void*>(0x5E))
        : MCCalibrator("SER1", "RK120", sensor, flags)
    {
    }
    DxError calibrate() override
    {
        ++calibrateCalls;
        return sequence ? sequence(*this) : 0;
    }

    std::function<DxError(TestCalibrator&)> sequence;
    int calibrateCalls = 0;
};

// What the callbacks saw, and how they answer.
struct CallbackLog {
    struct Progress {
        MCProgress code;
        bool patch;
        bool measured;
        colour measuredColour;
    };
    std::vector<Progress> progress;
    std::vector<colour> patches;
    std::vector<void*> patchSensors;
    int hides = 0;
    std::vector<void*> measureSensors;

    std::vector<colour> readings;        // answered in turn (the last one repeats)
    std::vector<DxError> measureAnswers; // answered in turn (0 once they run out)
    DxError patchAnswer = 0;
    // Progress answers by position of the call; true once they run out.
    std::vector<bool> progressAnswers;

    size_t measureCalls = 0;
};

inline DxError logPatch(DxBool show, const char*, const char*, void* sensor, const colour* patch, void* user)
{
    auto* log = static_cast<CallbackLog*>(user);
    if (show) {
        log->patches.push_back(*patch);
        log->patchSensors.push_back(sensor);
    } else {
        ++log->hides;
    }
    return log->patchAnswer;
}

inline DxError logMeasure(void* sensor, colour, colour* result, void* user)
{
    auto* log = static_cast<CallbackLog*>(user);
    const size_t i = log->measureCalls++;
    log->measureSensors.push_back(sensor);
    const DxError answer = i < log->measureAnswers.size() ? log->measureAnswers[i] : 0;
    if (!log->readings.empty()) {
        const colour& r = log->readings[std::min(i, log->readings.size() - 1)];
        result->X = r.X;
        result->Y = r.Y;
        result->Z = r.Z;
    }
    return answer;
}

inline DxBool logProgress(MCProgress code, const colour* patch, const colour* measured, void* user)
{
    auto* log = static_cast<CallbackLog*>(user);
    const size_t i = log->progress.size();
    log->progress.push_back({code, patch != nullptr, measured != nullptr, measured ? *measured : colour{}});
    return i < log->progressAnswers.size() ? log->progressAnswers[i] : true;
}
