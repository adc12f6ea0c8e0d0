#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "FrameRecorder.h"
#include "MonitorWorld.h"
#include "sim/Hooks.h"
#include "FlexTWApplyTarget.h"
#include "MonitorParameter.h"
#include "TWMonitorUtils.h"
#include "ProfileScreens.h"
#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

// The frame's screen lookup over the simulated display: screen "2" is device "2".
extern "C" int OVFrameScreenGetDeviceID(const char* screenId, char out[256])
{
    if (!screenId || std::strcmp(screenId, "2") != 0)
        return 0;
    std::strcpy(out, "2");
    return 1;
}

namespace {

class ApplyTarget : public MonitorWorld {
protected:
    // The full preset-mode monitor of the usual world as an RK114 that copies calibration data.
    static constexpr const char* kV3S = "10000001";
    static constexpr const char* kV3P = "RK114";

    ApplyTarget()
        : user_("TWQZ_USER_ICC_DIR", dir_.file("user-icc")), cs_("TWQZ_COLORSYNC_DIR", dir_.file("cs"))
    {
        std::string xml = worldXml();
        auto replace = [&](const std::string& from, const std::string& to) {
            const size_t at = xml.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            xml.replace(at, from.size(), to);
        };
        replace("<model product=\"RK122\"", "<model product=\"RK114\"");
        replace("product=\"RK122\" display", "product=\"RK114\" display");
        replace("CalibrationExecutionTime</features>", "CalibrationExecutionTime CalibrationDataCopy</features>");
        xml_ = xml;
        installWorld(xml);
        startJournal();
        FrameRecorder::clear();
        std::filesystem::create_directories(dir_.file("user-icc"));
        ProfileScreens::setHelperApply([](const char*, const char*, const char*) { return false; });
        record_.contrast = 80;
        record_.redGain = 1.0, record_.greenGain = 0.9, record_.blueGain = 0.95;
        record_.brightness = 50;
        for (int i = 0; i < 1024; ++i) {
            record_.redLUT.push_back(i / 1023.0);
            record_.greenLUT.push_back(i / 1023.0);
            record_.blueLUT.push_back(i / 1023.0);
        }
        for (int i = 0; i < 9; ++i)
            record_.emulationMatrix[i] = i % 4 == 0 ? 1.0 : 0.0;
    }
    ~ApplyTarget() override
    {
        ProfileScreens::setHelperApply(nullptr);
        FrameRecorder::clear();
    }
    void* const connA = reinterpret_cast<void*>(0xA1);

    vora::FlexByteArray request(const char* serial, const char* product, int stopSelfCal, int reset,
                                const std::vector<unsigned char>& profile, const std::string& name)
    {
        vora::FlexByteArray r;
        r.writeString(serial);
        r.writeString(product);
        r.writeBool(false);
        r.writeInt(0);
        r.writeInt(stopSelfCal);
        r.writeInt(0);
        record_.writeToBytes(&r);
        r.writeInt(reset);
        r.writeInt(1234);
        r.writeInt(0);
        r.writeInt(1); // profile bytes
        r.writeInt(static_cast<int>(profile.size()));
        r.writeBytes(profile.data(), profile.size());
        r.writeString(name);
        r.writeString(serial);
        r.writeString("2");
        r.writeInt(0);
        return r;
    }

    // The same request with the profile given as parameters (gamma 2.2, sRGB-like primaries).
    vora::FlexByteArray parameters(const char* serial, const char* product, const std::string& name)
    {
        vora::FlexByteArray r;
        r.writeString(serial);
        r.writeString(product);
        r.writeBool(false);
        r.writeInt(0);
        r.writeInt(1);
        r.writeInt(0);
        record_.writeToBytes(&r);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(0); // profile parameters
        r.writeInt(0x04200000);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(0);
        const double xyz[15] = {41.24, 21.26, 1.93, 35.76, 71.52, 11.92, 18.05, 7.22, 95.05,
                                95.05, 100.0, 108.9, 0.4752, 0.5, 0.5445};
        for (double v : xyz)
            r.writeDouble(v, 6);
        for (int c = 0; c < 3; ++c) {
            r.writeInt(0);
            r.writeInt(0);
            r.writeDouble(2.2, 6);
        }
        r.writeString("Display");
        r.writeString(name);
        r.writeString(serial);
        r.writeString("2");
        r.writeInt(0);
        return r;
    }

    struct Reply {
        std::string name, serial, product;
        int32_t error = -1, profile = -1, copyPort = -1;
    };
    Reply run(vora::FlexByteArray r)
    {
        FrameRecorder::clear();
        FlexTWApplyTarget()(connA, r.data(), r.size());
        Reply out;
        const auto sent = FrameRecorder::messages();
        EXPECT_EQ(sent.size(), 1u);
        if (sent.empty())
            return out;
        out.name = sent.back().name;
        vora::FlexByteArray b(sent.back().bytes.data(), static_cast<unsigned>(sent.back().bytes.size()));
        out.serial = b.readString();
        out.product = b.readString();
        out.error = b.readInt();
        out.profile = b.readInt();
        out.copyPort = b.readInt();
        return out;
    }
    static int position(const std::vector<std::string>& j, const std::string& fn)
    {
        for (size_t i = 0; i < j.size(); ++i)
            if (j[i] == fn)
                return static_cast<int>(i);
        return -1;
    }

    // The same world with these features added to the RK114.
    void withFeatures(const std::string& extra)
    {
        std::string xml = xml_;
        const std::string key = "CalibrationDataCopy</features>";
        xml.replace(xml.find(key), key.size(), "CalibrationDataCopy " + extra + "</features>");
        installWorld(xml);
        startJournal();
    }

    std::string xml_;
    twqz_test::ScopedEnv user_, cs_;
    MonitorParameter record_;
    const std::vector<unsigned char> bytes_ = {1, 2, 3, 4};
};

} // namespace

TEST_F(ApplyTarget, WritesTheStateInOrderAndRepliesUnderTheMonitorsName)
{
    const Reply r = run(request(kV3S, kV3P, 1, 1, bytes_, "T.icc"));
    EXPECT_EQ(r.name, std::string("FlexTWApplyTargetComplete") + kV3S + kV3P);
    EXPECT_EQ(r.serial, kV3S);
    EXPECT_EQ(r.product, kV3P);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.profile, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("user-icc/T.icc")));

    const auto j = calls();
    int last = -1;
    for (const char* fn : {"DxCtrlSupportedSelfCalibration", "DxCtrlLockSelfCalibration", "DxCtrlSetTimeoutKeyLock",
                           "DxCtrlGetPresetMode", "DxCtrlSetSelfIndex", "DxCtrlSetCalibrationExecutionTime",
                           "DxCtrlSetBrightnessForStep", "DxCtrlSetContrastForStep", "DxCtrlGetInputPort"}) {
        const int at = position(std::vector<std::string>(j.begin() + (last + 1), j.end()), fn);
        ASSERT_GE(at, 0) << fn << " missing or out of order";
        last += 1 + at;
    }
    unsigned stored = 0;
    EXPECT_EQ(DxCtrlGetCalibrationExecutionTime(kV3S, kV3P, &stored), 0);
    EXPECT_EQ(stored, 1234u);
    // RK114 folds contrast 80 into the gains.
    long contrast = 0;
    EXPECT_EQ(DxCtrlGetContrastForStep(kV3S, kV3P, &contrast), 0);
    EXPECT_EQ(contrast, 100);
    double m[9];
    ASSERT_EQ(TWMonitorGetMatrix(kV3S, kV3P, m), 0);
    EXPECT_NEAR(m[0], 0.8, 1e-3);
    EXPECT_NEAR(m[4], 0.72, 1e-3);
    EXPECT_NEAR(m[8], 0.76, 1e-3);
}

TEST_F(ApplyTarget, ARunningSelfCalibrationIsRefusedWhenNotToBeStopped)
{
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kV3S, kV3P, 1), 0);
    const Reply r = run(request(kV3S, kV3P, 0, 0, bytes_, "R.icc"));
    EXPECT_EQ(static_cast<uint32_t>(r.error), 0x80000012u);
    EXPECT_EQ(static_cast<uint32_t>(r.profile), 0x80000001u);
    EXPECT_EQ(r.copyPort, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/R.icc")));
}

TEST_F(ApplyTarget, AnUnknownMonitorEndsAsAMonitorFailureWithAReply)
{
    const Reply r = run(request("99999999", "RK999", 1, 0, bytes_, "U.icc"));
    EXPECT_LT(r.error, 0);
    EXPECT_EQ(static_cast<uint32_t>(r.profile), 0x80000001u);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/U.icc")));
}

TEST_F(ApplyTarget, TheHLGSystemGammaValueChoosesTheProfilesTable)
{
    struct Case {
        int32_t value;
        int32_t error;
        bool table;
    } cases[] = {
        {0, 0, false},
        {3, 0, true},
        {7, static_cast<int32_t>(0x80000001u), false}, // no gamma of its own: refused, nothing written
    };
    for (const Case& c : cases) {
        record_.hlgSystemGammaEnable = c.value != 0;
        record_.hlgSystemGamma = c.value;
        const std::string name = "HLG" + std::to_string(c.value) + ".icc";
        const Reply r = run(parameters(kV3S, kV3P, name));
        EXPECT_EQ(r.error, c.error) << c.value;
        const std::string path = dir_.file("user-icc/" + name);
        EXPECT_EQ(std::filesystem::exists(path), c.error == 0) << c.value;
        if (c.error == 0) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("A2B0") != std::string::npos, c.table) << c.value;
        }
    }
}

TEST_F(ApplyTarget, TheCopyPortFollowsTheMonitorsInput)
{
    const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "P.icc"));
    DxCtrlInputPort port = 0;
    ASSERT_EQ(DxCtrlGetInputPort(kV3S, kV3P, &port), 0);
    EXPECT_EQ(r.copyPort, port >= 50 && port <= 53 ? 1 : 0);
}

TEST_F(ApplyTarget, ContrastZeroOrFullKeepsTheGains)
{
    for (int32_t contrast : {0, 100}) {
        record_.contrast = contrast;
        const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "K.icc"));
        EXPECT_EQ(r.error, 0);
        long step = -1;
        EXPECT_EQ(DxCtrlGetContrastForStep(kV3S, kV3P, &step), 0);
        EXPECT_EQ(step, contrast);
        double m[9];
        ASSERT_EQ(TWMonitorGetMatrix(kV3S, kV3P, m), 0);
        EXPECT_NEAR(m[0], 1.0, 1e-3) << contrast;
        EXPECT_NEAR(m[4], 0.9, 1e-3) << contrast;
        EXPECT_NEAR(m[8], 0.95, 1e-3) << contrast;
    }
}

TEST_F(ApplyTarget, FlavourAndMediaEmulationAreResetWithTheirWaits)
{
    struct Case {
        bool first, second;
        int resets;
    } cases[] = {{true, true, 2}, {true, false, 0}};
    for (const Case& c : cases) {
        withFeatures("MediaEmu Flavor");
        ASSERT_EQ(DxCtrlSetFlavor(kV3S, kV3P, 1), 0);
        // Emulation belongs to the preset mode the command will choose.
        ASSERT_EQ(DxCtrlSetPresetMode(kV3S, kV3P, DxCtrlPresetMode{28}), 0);
        ASSERT_EQ(DxCtrlSetMediaEmuEnable(kV3S, kV3P, c.first, c.second), 0);
        startJournal();
        const Reply r = run(request(kV3S, kV3P, 1, 1, bytes_, "M.icc"));
        EXPECT_EQ(r.error, 0);
        const auto resets = callsOf("DxCtrlReset");
        ASSERT_EQ(static_cast<int>(resets.size()), c.resets);
        if (c.resets == 2) {
            EXPECT_EQ(resets[0].substr(0, resets[0].find('\t')), std::string(kV3S) + " " + kV3P + " 4");
            EXPECT_EQ(resets[1].substr(0, resets[1].find('\t')), std::string(kV3S) + " " + kV3P + " 5");
        }
        const auto waits = callsOf("wait");
        std::vector<std::string> ms;
        for (const auto& w : waits)
            ms.push_back(w.substr(0, w.find('\t')));
        EXPECT_NE(std::find(ms.begin(), ms.end(), "3000"), ms.end()); // after the flavour switch
        EXPECT_EQ(std::count(ms.begin(), ms.end(), "200"), c.resets == 2 ? 1 : 0);
        int32_t flavour = 0;
        EXPECT_EQ(DxCtrlGetFlavor(kV3S, kV3P, &flavour), 0);
        EXPECT_EQ(flavour, 2);
    }
}
