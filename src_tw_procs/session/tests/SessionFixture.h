// A private world for the session commands: simulated monitors in virtual time, data, profile, lock and config folders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

class SessionFixture : public ::testing::Test {
protected:
    // Every feature, HDR range 100 300 1000 and a standard maximum of 350.
    static constexpr const char* kFullS = "10000001";
    static constexpr const char* kFullP = "RK122";
    // The same model with an empty HDR range list.
    static constexpr const char* kEmptyHdrS = "40000001";
    static constexpr const char* kEmptyHdrP = "RK124";
    // No features at all.
    static constexpr const char* kBareS = "30000001";
    static constexpr const char* kBareP = "RK101";

    SessionFixture();
    ~SessionFixture() override;

    // Starts a new world with these extra <hooks> children (faults).
    void useWorld(const std::string& hooks);
    // Waits of this process on the world's clock since the last call.
    std::vector<double> takeWaits();

    // Messages recorded for one connection.
    static std::vector<FrameRecorder::Message> sentTo(void* mediator);

    static vora::FlexByteArray args(const std::vector<std::string>& strings);

    std::string dataDir() const { return dir_.path() + "/common"; }

    void* const connA = reinterpret_cast<void*>(0xA1);
    void* const connB = reinterpret_cast<void*>(0xB2);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
};
