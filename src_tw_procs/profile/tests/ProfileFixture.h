// A private world with its own profile folders, display assignments and frame double for the profile tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/IccProfTRC.h"
#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

// What the frame double's screen functions saw.
struct ScreenCalls {
    static std::vector<std::string> removed; // "screen path"
};

class ProfileFixture : public ::testing::Test {
protected:
    ProfileFixture();
    ~ProfileFixture() override;

    std::string userFolder() const { return dir_.file("user-icc"); }
    std::string systemFolder() const { return dir_.file("system-icc"); }

    // The reply bytes of the last message of that name.
    vora::FlexByteArray lastReply(const std::string& name);
    std::vector<std::string> lastStrings(const std::string& name);
    // The profile applied to a display ("(none)" when there is none).
    static std::string appliedProfile(const std::string& deviceId);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::vector<unsigned char> replyBytes_;
};

// One tone curve block of a profile request.
struct CurveBlock {
    int form;
    int count;
    std::vector<double> data;
};

// A profile request in the parameter layout: sRGB-like primaries, white Y 100, black Y 0.5.
struct ProfileRequest {
    int version = 0x04200000;
    int reflectBlackLevels = 0;
    int create3DLut = 0;
    ProfileTRCType trcType = 0;
    double xyz[5][3] = {{41.24, 21.26, 1.93},
                        {35.76, 71.52, 11.92},
                        {18.05, 7.22, 95.05},
                        {95.05, 100.0, 108.9},
                        {0.4752, 0.5, 0.5445}};
    CurveBlock curves[3] = {{0, 0, {2.2}}, {0, 0, {2.2}}, {0, 0, {2.2}}};
    std::string description = "Display Calibrated";
    std::string name = "Display.icc";
    std::string serial = "10000001";
    std::string screen = "2";
    int apply = 1;

    vora::FlexByteArray bytes() const;
};

// A profile request in the bytes layout.
vora::FlexByteArray bytesRequest(const std::vector<unsigned char>& profile, const std::string& name,
                                 const std::string& serial, const std::string& screen, int apply);
std::vector<unsigned char> readFile(const std::string& path);
