// Helpers for the step tests: a calibrator of any model that runs one step, and recorded callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MCCalibrator.h"
#include "logic/MCLogic.h"
#include "tests/CalibratorTestSupport.h"
#include "tseq/MCResultCodes.h"

class StepCalibrator : public MCCalibrator {
public:
    StepCalibrator(const char* product = "RK120", void* sensor = reinterpret_cast<void*>(0x5E), unsigned flags = 0,
                   const char* serial = "SER1")
        : MCCalibrator(serial, product, sensor, flags)
    {
    }
    DxError calibrate() override
    {
        if (step)
            step->exec(this);
        return 0;
    }
    Logic::MCLogic* step = nullptr;
};

// What the correlation-data callback saw, and how it answers.
struct CorrelationLog {
    struct Call {
        DxBool flag;
        bool white;
        colour colour_;
    };
    std::vector<Call> calls;
    DxError answer = 0;
};

inline DxError logCorrelation(void*, DxBool flag, const colour* white, void* user)
{
    auto* log = static_cast<CorrelationLog*>(user);
    log->calls.push_back({flag, white != nullptr, white ? *white : colour{}});
    return log->answer;
}

// Runs one step the way a sequence does (the calibrator running, so cancel requests count).
inline DxError runStep(StepCalibrator& c, Logic::MCLogic& step)
{
    c.step = &step;
    const DxError r = c.execute();
    c.step = nullptr;
    return r;
}

inline colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

inline std::string rgbOf(const colour& c)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g %g %g", c.red, c.green, c.blue);
    return buf;
}
