// A private world for the calibration session commands: monitors of each target kind in virtual time, a lock folder and
// a placeholder opener.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

class CalSessionFixture : public ::testing::Test {
protected:
    // Self-calibration V5 with five self indices, schedules and a built-in sensor.
    static constexpr const char* kV5S = "10000001";
    static constexpr const char* kV5P = "RK122";
    // Self-calibration with one self index (V3 records), calibration-data copy.
    static constexpr const char* kV3S = "20000001";
    static constexpr const char* kV3P = "RK114";
    // Colour modes, nothing else.
    static constexpr const char* kBareS = "30000001";
    static constexpr const char* kBareP = "RK101";
    // Self-correction with two self indices (the result setting needs the self-calibration store).
    static constexpr const char* kCorrS = "40000001";
    static constexpr const char* kCorrP = "RK124";
    // Self-correction without self-calibration.
    static constexpr const char* kCorrOnlyS = "50000001";
    static constexpr const char* kCorrOnlyP = "RK125";
    // Media emulation and 3D LUT, no self-calibration.
    static constexpr const char* kEmuS = "60000001";
    static constexpr const char* kEmuP = "RK126";

    CalSessionFixture();
    ~CalSessionFixture() override;

    // Starts a new world with these extra <hooks> children (faults); the journal is on.
    void useWorld(const std::string& hooks);
    // Calls of function recorded in the world's journal since the world started.
    int calls(const std::string& function) const;
    // How often the placeholder opener ran.
    int placeholderStarts() const;

    static std::vector<FrameRecorder::Message> sentTo(void* mediator);
    static vora::FlexByteArray strings(const std::vector<std::string>& values);

    void* const connA = reinterpret_cast<void*>(0xA1);
    void* const connB = reinterpret_cast<void*>(0xB2);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
};
