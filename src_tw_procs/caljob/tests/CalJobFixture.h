// A private world for the calibration job: a library model, a front-sensor model and a plain monitor under several
// sensors, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caljob/tests/CalMessages.h"
#include "caljob/tests/SwingMonitor.h"
#include "huecalc/ColourRecords.h"
#include "tests/FrameRecorder.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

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
    static constexpr const char* kShortS = "1234";        // a short serial, display 4
    static constexpr const char* kSwingLibS = "30000002"; // library model with a built-in 305 sensor, display 5
    static constexpr const char* kSwingLibP = "RK119";
    static constexpr const char* kSwingS = caljob_test::kSwingS; // swing sensor 9, display 6, only in swingWorld()
    static constexpr const char* kSwingP = caljob_test::kSwingP;
    void* const kMediator = reinterpret_cast<void*>(0x5150);

    CalJob();
    ~CalJob() override;

    // A new world with these extra <hooks> children; the journal is on.
    void useWorld(const std::string& hooks = "");
    // That world instead, with the sensors of the calibration job's world and a swing sensor where it has one.
    void useWorld(const twqz_test::WorldBuilder& world);
    // The calibration job's world with a monitor whose built-in sensor swings out (kSwingS), and a front LUT on the
    // RK119.
    static twqz_test::WorldBuilder swingWorld();
    static std::string fault(const char* function, int call, uint32_t code);
    int calls(const std::string& function) const;
    void configure(bool softwarePatch);

    // The handlers as the registry calls them.
    void doCalibration(const CalRequest& r, void* mediator = nullptr);
    // From the connection that began the run (kMediator unless given).
    void endCalibration(void* caller = nullptr);
    void cancelCalibration(void* caller = nullptr);
    // Starts and ends one run; its completion.
    Completion run(const CalRequest& r);

    std::vector<FrameRecorder::Message> sent(const std::string& name) const;
    std::vector<int32_t> startReplies() const;
    std::vector<Progress> progress() const;
    // The result of each completion, in order.
    std::vector<int32_t> completionResults() const;

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    void* sensors_[7] = {}; // ids 1, 7, 155, 158 (external), 304 (front), 305 (RK119's), 9 (swing, when there)
};
