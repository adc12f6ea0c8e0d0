// The monitor-settings commands one by one through the core host: reply names and bodies, the short lock, chains.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TintwiseDI/tests/SettingsHost.h"
#include "caldata/tests/LockHolder.h"
#include "dxc/DxCtrl.h"
#include "dxc/DxcResultCodes.h"
#include "dxlock/dxlock.h"
#include "sim/MonitorState.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using SettingsCommandsHost = SettingsHost;

using Bytes = std::vector<unsigned char>;

Bytes le32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

Bytes join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

vora::FlexByteArray withInt(vora::FlexByteArray a, int32_t v)
{
    a.writeInt(v);
    return a;
}

} // namespace

TEST_F(SettingsCommandsHost, RepliesAreNamedByCommandSerialAndProductAndCarryTheirBody)
{
    start();
    struct Case {
        const char* command;
        std::string serial, product;
        Bytes body;
    };
    const Case cases[] = {
        {"FlexTWDIGetKeyLockState", kColourS, kColourP, join({le32(0), le32(2)})},
        // Without self-calibration: nothing missing, nothing found, no date, as set before the helper.
        {"FlexTWDIGetStatusOfNetworkSetting", kPresetS, kPresetP,
         join({le32(0), {1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}})},
        {"FlexTWDISupportFirmware", kPlainS, kPlainP, {1}},
        {"FlexTWDISupportFirmware", kFirmware112S, kFirmware112P, {0}},
        {"FlexTWDISupportFirmware", kFirmware115S, kFirmware115P, {1}},
        {"FlexTWDIGetRangeExtensionEnable", kPlainS, kPlainP, {0}},
        {"FlexTWDIGetEmulationIndex", kPresetS, kPresetP, join({le32(0), le32(-1)})},
        {"FlexTWDIResetStandardModeResult", kPresetS, kPresetP, le32(0)},
        // An empty product: the name ends in the serial.
        {"FlexTWDIGetKeyLockState", kPresetS, "", join({le32(DXC_E_FAILURE), le32(0)})},
    };
    for (const Case& c : cases) {
        const CoreMessage reply = ask(c.command, c.serial, c.product);
        EXPECT_EQ(reply.name, std::string("Return") + c.command + c.serial + c.product);
        EXPECT_EQ(reply.bytes, c.body) << c.command << " " << c.product;
    }
}

TEST_F(SettingsCommandsHost, ThePreferenceCommandsAnswerUnderFixedNamesAndTheStringsFormGetsNoReply)
{
    start();
    const CoreMessage get = ask("FlexTWGetMonitorPreferences", withInt(withInt(monitor(kPrefS, kPrefP), 7), 9));
    EXPECT_EQ(get.name, "ReturnFlexTWGetMonitorPreferences");
    EXPECT_EQ(get.bytes, join({le32(1), le32(0)}));
    // Whatever the two values, the answer is the same.
    EXPECT_EQ(ask("FlexTWGetMonitorPreferences", withInt(withInt(monitor(kPrefS, kPrefP), -1), 0)).bytes, get.bytes);
    const CoreMessage set = ask("FlexTWSetMonitorPreferences", withInt(withInt(monitor(kPrefS, kPrefP), 1), 0));
    EXPECT_EQ(set.name, "ReturnFlexTWSetMonitorFlexTWGetMonitorPreferences");
    EXPECT_EQ(set.bytes, join({le32(0), le32(0)}));

    for (const char* command : {"FlexTWDIGetKeyLockState", "FlexTWGetMonitorPreferences", "FlexTWDISupportFirmware"})
        peer_->sendStrings({command, kColourS, kColourP});
    // The next message answers the next bytes-form request: the strings form got nothing.
    const CoreMessage after = ask("FlexTWDIGetKeyLockState", kColourS, kColourP);
    EXPECT_EQ(after.name, std::string("ReturnFlexTWDIGetKeyLockState") + kColourS + kColourP);
}

TEST_F(SettingsCommandsHost, ATruncatedRequestActsOnNothingAndIsAnsweredAsABadArgument)
{
    start();
    struct Case {
        const char* command;
        vora::FlexByteArray args;
        std::size_t bodyBytes;
        const char* untouched;
    };
    vora::FlexByteArray noName = monitor(kColourS, kColourP);
    noName.writeInt(1);
    noName.writeInt(40); // a name count past the end
    vora::FlexByteArray shortBool = monitor(kColourS, kColourP);
    shortBool.writeInt(2); // the save-first flag is missing
    const Case cases[] = {
        {"FlexTWDISetColorModeName", noName, 4, "DxCtrlSetModeName"},
        {"FlexTWDISetColorModeIndex", shortBool, 4, "DxCtrlSetMode"},
        {"FlexTWDISetBrightnessValue", monitor(kColourS, kColourP), 4, "DxCtrlSetBrightnessForStep"},
        {"FlexTWDISetGamutValue", monitor(kColourS, kColourP), 4, "DxCtrlSetGamutIndex"},
    };
    for (const Case& c : cases) {
        const CoreMessage reply = ask(c.command, c.args);
        EXPECT_EQ(reply.name, std::string("Return") + c.command + kColourS + kColourP) << c.command;
        ASSERT_EQ(reply.bytes.size(), c.bodyBytes) << c.command;
        EXPECT_CODE(DXC_E_ARGUMENT, body(reply).readInt()) << c.command;
        EXPECT_EQ(calls(c.untouched), 0) << c.command;
    }
    // A request without the serial's bytes: no answer where the command has no failure to answer with.
    vora::FlexByteArray cut;
    cut.writeInt(8);
    send("FlexTWDISupportFirmware", cut);
    EXPECT_EQ(ask("FlexTWDIGetKeyLockState", kColourS, kColourP).name,
              std::string("ReturnFlexTWDIGetKeyLockState") + kColourS + kColourP);
}
