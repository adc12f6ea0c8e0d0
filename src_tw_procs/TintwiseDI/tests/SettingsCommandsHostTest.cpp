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

// Converts to unsigned before shifting, so negative codes and indexes split into bytes the same
// way as positive ones. The lowest byte comes first: le32(2) gives 2, 0, 0, 0 and le32(-1) gives
// four bytes of 0xFF.
Bytes le32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

// Appends the parts in the order given, with no padding or counts between them, so an expected
// body can be spelled field by field. A braced list stands for single-byte fields beside the
// four-byte ones from le32.
Bytes join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the array by value and returns it, so calls nest with the innermost value written first:
// withInt(withInt(m, 7), 9) puts 7 before 9. Commands read their arguments in sequence, so the
// nesting order matters.
vora::FlexByteArray withInt(vora::FlexByteArray a, int32_t v)
{
    a.writeInt(v);
    return a;
}

} // namespace

TEST_F(SettingsCommandsHost, RepliesAreNamedByCommandSerialAndProductAndCarryTheirBody)
{
    start();
    // One request and its exact reply. The serial and product choose the simulated monitor and
    // also form the tail of the expected reply name.
    struct Case {
        const char* command;
        std::string serial, product;
        Bytes body;
    };
    // Bodies come in two shapes. Most begin with a four-byte result code, so a key lock state of 2
    // is eight bytes: 0 and then 2. The firmware and range extension answers are a single byte
    // with no code, which leaves a failure indistinguishable from a plain no.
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
    // The expected reply name is a fixed string of its own, not "Return" plus the command, and it
    // carries no serial or product. It is compared letter for letter.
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
    // bodyBytes is the exact reply size, and untouched names the library call that must not have
    // happened. A handler that acted on half-read arguments would show up there even if its reply
    // were right.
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
    // Serial and product are complete in each of these requests, so the reply can still carry the
    // full name. What breaks off differs: a name count of 40 with no characters after it, a
    // missing flag, or, in the last two, a missing value.
    const Case cases[] = {
        {"FlexTWDISetColorModeName", noName, 4, "DxCtrlSetModeName"},
        {"FlexTWDISetColorModeIndex", shortBool, 4, "DxCtrlSetMode"},
        {"FlexTWDISetBrightnessValue", monitor(kColourS, kColourP), 4, "DxCtrlSetBrightnessForStep"},
        {"FlexTWDISetGamutValue", monitor(kColourS, kColourP), 4, "DxCtrlSetGamutIndex"},
    };
    for (const Case& c : cases) {
        const CoreMessage reply = ask(c.command, c.args);
        EXPECT_EQ(reply.name, std::string("Return") + c.command + kColourS + kColourP) << c.command;
        // Stops the test on a wrong size, because the next check reads a four-byte code from the
        // body. Four bytes also means that nothing follows the code.
        ASSERT_EQ(reply.bytes.size(), c.bodyBytes) << c.command;
        EXPECT_CODE(DXC_E_ARGUMENT, body(reply).readInt()) << c.command;
        EXPECT_EQ(calls(c.untouched), 0) << c.command;
    }

    // The commands whose answer carries no code answer with what they give for a monitor they cannot use.
    vora::FlexByteArray noSerial;
    noSerial.writeInt(8); // a serial count past the end
    vora::FlexByteArray noValues = monitor(kPrefS, kPrefP);
    noValues.writeInt(7); // the second value is missing
    // For a request whose serial cannot be read, the expected name is just "Return" plus the
    // command, since there is nothing to append. The preference reply keeps its eight-byte shape
    // but starts with 0, where a complete request gets 1.
    const struct {
        const char* command;
        vora::FlexByteArray args;
        std::string reply;
        Bytes body;
        const char* untouched;
    } silent[] = {
        {"FlexTWDISupportFirmware", noSerial, "ReturnFlexTWDISupportFirmware", {0}, "DxCtrlSupportedFirmwareVersion"},
        {"FlexTWDIGetRangeExtensionEnable",
         noSerial,
         "ReturnFlexTWDIGetRangeExtensionEnable",
         {0},
         "DxCtrlSupportedRangeExtension"},
        {"FlexTWGetMonitorPreferences", noValues, "ReturnFlexTWGetMonitorPreferences", join({le32(0), le32(0)}),
         "DxCtrlGetKeyLockState"},
    };
    for (const auto& c : silent) {
        const CoreMessage reply = ask(c.command, c.args);
        EXPECT_EQ(reply.name, c.reply) << c.command;
        EXPECT_EQ(reply.bytes, c.body) << c.command;
        EXPECT_EQ(calls(c.untouched), 0) << c.command;
    }
}

TEST_F(SettingsCommandsHost, AMonitorWithoutModeNamesHasReadableColourModeRecordsWithEmptyNames)
{
    // The default world's RK111: its modes have a name size of 0.
    twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
    world.journal();
    start(world);
    const std::string s = "20000001", p = "RK111";
    // The order of the cases matters, because the monitor keeps its state between them. Index 3 is
    // taken from Standard to Calibration and back, so the last case shows that the calibration
    // flag is cleared again and not merely false from the start.
    const struct {
        int32_t index;
        const char* type;
        bool calibration;
    } cases[] = {{0, "Standard", false}, {3, "Standard", false}, {3, "Calibration", true}, {3, "Standard", false}};
    for (const auto& c : cases) {
        // The select request is the index followed by the save-first flag, here false. The type
        // request below names no index, so it applies to the mode selected here; that is why a
        // failed selection ends the test.
        vora::FlexByteArray select = withInt(monitor(s, p), c.index);
        select.writeBool(false);
        ASSERT_CODE(0, codeOf(ask("FlexTWDISetColorModeIndex", select), "ReturnFlexTWDISetColorModeIndex" + s + p));
        vora::FlexByteArray type = monitor(s, p);
        type.writeString(c.type);
        const CoreMessage reply = ask("FlexTWDISetColorModeType", type);
        ASSERT_EQ(reply.name, "ReturnFlexTWDISetColorModeType" + s + p);
        // The reads below consume the body in sequence: code, valid, calibration flag, index,
        // name, available. Leaving one out would shift all the later ones. The parameters after
        // the available flag are not looked at here.
        vora::FlexByteArray b = body(reply);
        EXPECT_CODE(0, b.readInt()) << c.index << " " << c.type;
        EXPECT_TRUE(b.readBool()) << "valid";
        EXPECT_EQ(b.readBool(), c.calibration) << c.index << " " << c.type;
        EXPECT_EQ(b.readInt(), c.index);
        EXPECT_EQ(b.readString(), "") << c.index << " " << c.type;
        EXPECT_TRUE(b.readBool()) << "available";
    }
    // Empty names alone would not prove the point, since a name call could also return nothing.
    // Counting the calls shows that a name size of 0 skips the call altogether.
    EXPECT_EQ(calls("DxCtrlGetModeName"), 0) << "no name to read";
}

TEST_F(SettingsCommandsHost, TheColourModeIndexIsReadWithoutWaitingAlsoUnderAnotherProgramsLongLock)
{
    // After the core started, so that the core holds no end of the holder's pipes.
    start();
    // The holder has to keep its lock until release() below. Both the selection and the index
    // query run in between, and both are expected to succeed.
    LockHolder other(kColourS, kColourP);
    ASSERT_CODE(0, other.lockResult());
    vora::FlexByteArray select = withInt(monitor(kColourS, kColourP), 2);
    select.writeBool(false);
    EXPECT_CODE(0, codeOf(ask("FlexTWDISetColorModeIndex", select),
                          std::string("ReturnFlexTWDISetColorModeIndex") + kColourS + kColourP));
    // Code 0, then index 2 as selected above. The same bytes are expected three times: under the
    // long lock, under a busy short lock and with no lock held.
    const Bytes answer = join({le32(0), le32(2)});
    EXPECT_EQ(ask("FlexTWDIGetColorModeIndex", kColourS, kColourP).bytes, answer) << "under the long lock";
    ASSERT_CODE(0, other.release());

    // A short lock held here does not stall it either; one it took itself it gives back.
    ASSERT_CODE(0, DXLInit());
    // This time the test itself holds the short lock, so the command cannot get it and has to
    // answer without it. Each lock in this part is paired with an unlock before DXLRelease, as a
    // leftover one would spoil the next check.
    ASSERT_CODE(0, DXLShortProcLock("Test", kColourS, kColourP, 0));
    EXPECT_EQ(ask("FlexTWDIGetColorModeIndex", kColourS, kColourP).bytes, answer) << "under a busy short lock";
    EXPECT_CODE(0, DXLShortProcUnlock("Test", kColourS, kColourP));
    EXPECT_EQ(ask("FlexTWDIGetColorModeIndex", kColourS, kColourP).bytes, answer);
    // The query just before ran with the short lock free and could have taken it. Getting the lock
    // here shows that the command did not keep it.
    EXPECT_CODE(0, DXLShortProcLock("Test", kColourS, kColourP, 0)) << "the command kept the short lock";
    EXPECT_CODE(0, DXLShortProcUnlock("Test", kColourS, kColourP));
    DXLRelease();
}

TEST_F(SettingsCommandsHost, GammaAndHLGChangesChainOnlyOnACleanFirstStep)
{
    // An empty faulted means that no call is made to fail. code is what the reply must carry, and
    // secondCalls counts the calls of second, so a case can show whether a chain stopped or went
    // on.
    struct Case {
        const char* what;
        const char* command;
        int32_t value;
        const char* faulted;
        int32_t faultCode;
        int32_t code;
        int enableCalls; // of DxCtrlSetHLGSystemGammaEnable
        const char* second;
        int secondCalls;
    };
    // The two chains run in opposite orders. A gamma change sets the gamma first and only after
    // success switches HLG off, unless the new gamma is HLG itself. The HLG value and clipping
    // commands switch HLG on first, so a failure there leaves their own setter with 0 calls. The
    // reply carries the code of the step that failed.
    const Case cases[] = {
        {"the HLG gamma", "FlexTWDISetGammaValue", DXC_GAMMA_HLG, "", 0, 0, 0, "DxCtrlSetGammaIndex", 1},
        {"another gamma switches HLG off", "FlexTWDISetGammaValue", DXC_GAMMA_SRGB, "", 0, 0, 1, "DxCtrlSetGammaIndex",
         1},
        {"a failed gamma", "FlexTWDISetGammaValue", DXC_GAMMA_SRGB, "DxCtrlSetGammaIndex", DXC_E_FAILURE, DXC_E_FAILURE,
         0, "DxCtrlSetGammaIndex", 1},
        {"switching HLG off fails", "FlexTWDISetGammaValue", DXC_GAMMA_SRGB, "DxCtrlSetHLGSystemGammaEnable",
         DXC_E_ARGUMENT, DXC_E_ARGUMENT, 1, "DxCtrlSetGammaIndex", 1},
        {"HLG value", "FlexTWDISetHLGSystemGammaValue", 3, "", 0, 0, 1, "DxCtrlSetHLGSystemGamma", 1},
        {"HLG cannot be switched on", "FlexTWDISetHLGSystemGammaValue", 3, "DxCtrlSetHLGSystemGammaEnable",
         DXC_E_FAILURE, DXC_E_FAILURE, 1, "DxCtrlSetHLGSystemGamma", 0},
        {"HLG value refused", "FlexTWDISetHLGSystemGammaValue", 3, "DxCtrlSetHLGSystemGamma", DXC_E_ARGUMENT,
         DXC_E_ARGUMENT, 1, "DxCtrlSetHLGSystemGamma", 1},
        {"HLG clipping", "FlexTWDISetHLGSystemGammaClippingValue", 1, "", 0, 0, 1, "DxCtrlSetHLGSystemGammaClipping",
         1},
        {"HLG cannot be switched on for clipping", "FlexTWDISetHLGSystemGammaClippingValue", 1,
         "DxCtrlSetHLGSystemGammaEnable", DXC_E_FAILURE, DXC_E_FAILURE, 1, "DxCtrlSetHLGSystemGammaClipping", 0},
    };
    start();
    for (const Case& c : cases) {
        // Gives each case the same start: no fault left from the case before, HLG on, and a
        // journal counting from zero. Without the restart, the call counts would add up over the
        // cases.
        store()->clearFaults();
        store()->monitor(kColourS)->setNumber("HLGSystemGammaEnable", 1);
        journal().start();
        if (*c.faulted)
            fault(c.faulted, c.faultCode);
        vora::FlexByteArray args = monitor(kColourS, kColourP);
        // Clipping travels as a flag and the other values as four-byte integers. Writing the wrong
        // width would make the request a malformed one instead of testing the chain.
        if (std::string(c.command) == "FlexTWDISetHLGSystemGammaClippingValue")
            args.writeBool(c.value != 0);
        else
            args.writeInt(c.value);
        EXPECT_CODE(c.code, codeOf(ask(c.command, args), std::string("Return") + c.command + kColourS + kColourP))
            << c.what;
        EXPECT_EQ(calls("DxCtrlSetHLGSystemGammaEnable"), c.enableCalls) << c.what;
        EXPECT_EQ(calls(c.second), c.secondCalls) << c.what;
    }
    // What went through is in the monitor.
    auto m = store()->monitor(kColourS);
    // These values depend on the case order. HLG is set to 1 at the head of each case and the last
    // cases only switch it on; the clipping of 1 comes from the case before last, and the last
    // gamma sent was sRGB.
    EXPECT_EQ(m->getNumber("HLGSystemGammaEnable"), 1);
    EXPECT_EQ(m->getNumber("HLGSystemGammaClipping"), 1);
    EXPECT_EQ(m->getNumber("GammaIndex"), DXC_GAMMA_SRGB);
}

TEST_F(SettingsCommandsHost, ABrightnessInCandelaShowsInAFreshWhiteMeasurementAndIndexChangesReachTheMonitor)
{
    start();
    // Two different targets are used so that a command that changes nothing cannot pass both. The
    // tolerance is 370 / 255, about 1.45, so 200 must measure between roughly 198.55 and 201.45.
    for (const int32_t cd : {200, 120}) {
        EXPECT_CODE(0, codeOf(ask("FlexTWDISetBrightnessValue", withInt(monitor(kCandelaS, kCandelaP), cd)),
                              std::string("ReturnFlexTWDISetBrightnessValue") + kCandelaS + kCandelaP));
        // One brightness step of this panel is (400 - 30) / 255 cd/m2.
        EXPECT_NEAR(measuredWhiteY(), cd, 370.0 / 255.0) << cd;
    }
    struct Case {
        const char* command;
        int32_t value;
        const char* stored;
    };
    const Case cases[] = {
        {"FlexTWDISetWhitePointValue", DXC_CT_D50, "ColorTemperatureIndex"},
        {"FlexTWDISetGamutValue", DXC_GAMUT_ADOBE_RGB, "GamutIndex"},
    };
    for (const Case& c : cases) {
        EXPECT_CODE(0, codeOf(ask(c.command, withInt(monitor(kColourS, kColourP), c.value)),
                              std::string("Return") + c.command + kColourS + kColourP));
        EXPECT_EQ(store()->monitor(kColourS)->getNumber(c.stored), c.value) << c.command;
    }
}

TEST_F(SettingsCommandsHost, WhitePointAndGamutChangesShowInFreshMeasurementsOfWhiteAndPrimaries)
{
    start();
    struct Xy {
        double x, y;
    };
    // Chromaticities in the order red, green, blue, white, the same order as the signals measured
    // below. The sRGB list has no white because changing the gamut must leave the white point
    // alone.
    const Xy native[4] = {{0.68, 0.315}, {0.265, 0.69}, {0.15, 0.055}, {0.313, 0.329}};
    const Xy srgb[3] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const Xy d50{0.3457, 0.3585};
    struct Case {
        const char* command;
        int32_t value;
        Xy want[4]; // red, green, blue, white
    };
    // Each step keeps what the ones before it set.
    const Case cases[] = {
        {"FlexTWDISetWhitePointValue", DXC_CT_D50, {native[0], native[1], native[2], d50}},
        {"FlexTWDISetGamutValue", DXC_GAMUT_SRGB, {srgb[0], srgb[1], srgb[2], d50}},
        {"FlexTWDISetWhitePointValue", DXC_CT_NATIVE, {srgb[0], srgb[1], srgb[2], native[3]}},
        {"FlexTWDISetGamutValue", DXC_GAMUT_NATIVE, {native[0], native[1], native[2], native[3]}},
    };
    const twqz::sim::Vec3 signals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    // Measured once, before any change, and subtracted from each later reading. Otherwise the
    // light the panel gives at black would pull the computed chromaticities towards its own
    // colour.
    const twqz::sim::Vec3 black = measured({0, 0, 0});
    for (const Case& c : cases) {
        EXPECT_CODE(0, codeOf(ask(c.command, withInt(monitor(kCandelaS, kCandelaP), c.value)),
                              std::string("Return") + c.command + kCandelaS + kCandelaP));
        for (int i = 0; i < 4; ++i) {
            const twqz::sim::Vec3 v = measured(signals[i]);
            // With black removed, x is X / (X + Y + Z) and y is Y over the same sum. For the D50
            // white, x must therefore lie between 0.3437 and 0.3477.
            const double X = v[0] - black[0], Y = v[1] - black[1], Z = v[2] - black[2];
            // sRGB blue lies a hair outside this panel's blue and is clipped onto its edge.
            EXPECT_NEAR(X / (X + Y + Z), c.want[i].x, 2e-3) << c.command << " " << c.value << " signal " << i;
            EXPECT_NEAR(Y / (X + Y + Z), c.want[i].y, 2e-3) << c.command << " " << c.value << " signal " << i;
        }
    }
}

TEST_F(SettingsCommandsHost, ListsAndChromaticitiesReplyWhatTheMonitorHasAndNothingOnFailure)
{
    start();
    const CoreMessage gammas = ask("FlexTWDIGetGammaIndexList", kColourS, kColourP);
    vora::FlexByteArray g = body(gammas);
    EXPECT_CODE(0, g.readInt());
    // The reply is a code, a count and then that many four-byte entries. After reading the first
    // two, exactly count * 4 bytes must be left, so 5 entries would leave 20.
    const int32_t count = g.readInt();
    EXPECT_GT(count, 0);
    EXPECT_EQ(g.bytesAvailable(), static_cast<unsigned long>(count) * 4u);

    // A monitor without white points: its failure and no entries.
    EXPECT_EQ(ask("FlexTWDIGetWhitePointIndexList", kPlainS, kPlainP).bytes, join({le32(DXC_E_FAILURE), le32(0)}));

    const std::vector<double> stored = store()->monitor(kColourS)->get("SystemChromaticity");
    ASSERT_EQ(stored.size(), 8u);
    vora::FlexByteArray c = body(ask("FlexTWDIGetSystemChromaticity", kColourS, kColourP));
    EXPECT_CODE(0, c.readInt());
    for (double v : stored)
        EXPECT_NEAR(c.readDouble(), v, 1e-6);
    EXPECT_EQ(c.bytesAvailable(), 0u);
    // The library's code as it came, the two tolerated ones included, and zeros when it filled nothing.
    for (const int32_t code : {DXC_E_TIMEOUT, DXC_E_INVALID_CONNECTION, DXC_E_FAILURE}) {
        // Clears the previous fault first, so that only the code of this round is in force when
        // the command runs.
        store()->clearFaults();
        fault("DxCtrlGetSystemChromaticity", code);
        const CoreMessage r = ask("FlexTWDIGetSystemChromaticity", kColourS, kColourP);
        vora::FlexByteArray b = body(r);
        EXPECT_CODE(code, b.readInt());
        // Eight doubles of eight bytes each. The body keeps its full length on failure, so a
        // reader can take the same fields whatever the code says.
        ASSERT_EQ(b.bytesAvailable(), 64u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(b.readDouble(), 0.0) << code;
    }
}

TEST_F(SettingsCommandsHost, AColourModeTypeChangeRepliesTheModeAsItIsNowOrAFreshOneOnFailure)
{
    start();
    // Preset 7 of the preset-mode monitor, named "Standard".
    vora::FlexByteArray select = withInt(monitor(kPresetS, kPresetP), 1);
    select.writeBool(false);
    ask("FlexTWDISetColorModeIndex", select);
    vora::FlexByteArray name = withInt(monitor(kPresetS, kPresetP), 1);
    name.writeString("Standard");
    ASSERT_CODE(0, codeOf(ask("FlexTWDISetColorModeName", name),
                          std::string("ReturnFlexTWDISetColorModeName") + kPresetS + kPresetP));
    vora::FlexByteArray type = monitor(kPresetS, kPresetP);
    type.writeString("Standard");
    // The size checked next adds up as 4 for the code, 1 + 1 for the flags, 4 for the index, 4 + 8
    // for the counted name "Standard", 1 for available and 30 for the parameters: 53 bytes.
    const CoreMessage preset = ask("FlexTWDISetColorModeType", type);
    // Code, valid, standard, index, name, available, then a parameter record of 30 bytes without HLG.
    ASSERT_EQ(preset.bytes.size(), 53u);
    vora::FlexByteArray b = body(preset);
    EXPECT_CODE(0, b.readInt());
    EXPECT_TRUE(b.readBool());
    EXPECT_FALSE(b.readBool());
    // The index is read only to move on to the name behind it; its value is not checked here.
    b.readInt();
    EXPECT_EQ(b.readString(), "Standard");

    // The type change fails on the colour-mode monitor: a fresh record, whose parameters carry both HLG fields.
    fault("DxCtrlSetFlavor", DXC_E_FAILURE);
    vora::FlexByteArray calibration = monitor(kColourS, kColourP);
    calibration.writeString("Calibration");
    const CoreMessage failed = ask("FlexTWDISetColorModeType", calibration);
    // The code takes 4 bytes, the record with an empty name 1 + 1 + 4 + 4 + 1 = 11, and the
    // parameters 35, which is 5 more than without the HLG fields.
    ASSERT_EQ(failed.bytes.size(), 4u + 11u + 35u);
    // Compares the code and the record up to the available flag, 15 bytes in all. Even on failure
    // the record says valid and available, with index 0 and an empty name. The parameter values
    // behind it are not compared.
    EXPECT_EQ(Bytes(failed.bytes.begin(), failed.bytes.begin() + 15),
              join({le32(DXC_E_FAILURE), {1, 0}, le32(0), le32(0), {1}}));
}

TEST_F(SettingsCommandsHost, TheMonitorParameterGoesBackAsItCameAndATableLongerThanItsBytesIsRefused)
{
    start();
    const CoreMessage got = ask("FlexTWDIGetMonitorParameter", kSelfS, kSelfP);
    ASSERT_GT(got.bytes.size(), 4u);
    EXPECT_CODE(0, body(got).readInt());
    vora::FlexByteArray back = monitor(kSelfS, kSelfP);
    // The get reply is a code followed by the parameter record, and the set request wants only the
    // record, so the first 4 bytes are skipped. The size check above keeps the subtraction from
    // reaching zero or wrapping around.
    back.writeBytes(got.bytes.data() + 4, got.bytes.size() - 4);
    EXPECT_CODE(0, codeOf(ask("FlexTWDISetMonitorParameter", back),
                          std::string("ReturnFlexTWDISetMonitorParameter") + kSelfS + kSelfP));
    // Version, brightness and contrast read back as written.
    const CoreMessage again = ask("FlexTWDIGetMonitorParameter", kSelfS, kSelfP);
    // Sixteen bytes are the code plus three four-byte fields. The tables behind them are left out
    // of the comparison.
    ASSERT_GE(again.bytes.size(), 16u);
    EXPECT_EQ(Bytes(again.bytes.begin(), again.bytes.begin() + 16), Bytes(got.bytes.begin(), got.bytes.begin() + 16));

    // The write above has already recorded setter calls, so the journal has to start afresh for
    // the final check to concern the refused request alone.
    journal().start();
    vora::FlexByteArray huge = monitor(kSelfS, kSelfP);
    // The brightness and contrast of 10 are readable and come before the bad count of 1,048,576.
    // That no setter is called shows that the whole record is read before any part of it is
    // applied.
    for (const int32_t v : {3, 10, 10, 1 << 20}) // version, brightness, contrast, a table count past the bytes
        huge.writeInt(v);
    EXPECT_CODE(DXC_E_ARGUMENT, codeOf(ask("FlexTWDISetMonitorParameter", huge),
                                       std::string("ReturnFlexTWDISetMonitorParameter") + kSelfS + kSelfP));
    EXPECT_TRUE(journal().functions("DxCtrlSet").empty());
}

TEST_F(SettingsCommandsHost, SingleCallsReplyTheirHelpersCodeAndTheirChangesReadBack)
{
    start();
    const std::string tail = std::string(kColourS) + kColourP;
    // Emulation slot 1 selected, stored and read back; its data reset.
    EXPECT_CODE(0, codeOf(ask("FlexTWDISetEmulationIndex", withInt(monitor(kColourS, kColourP), 1)),
                          "ReturnFlexTWDISetEmulationIndex" + tail));
    EXPECT_CODE(0, codeOf(ask("FlexTWDISaveEmulationData", withInt(monitor(kColourS, kColourP), 1)),
                          "ReturnFlexTWDISaveEmulationData" + tail));
    // Read after both the selection and the save, so the index of 1 comes back from the monitor
    // and not from a reply to the change itself.
    EXPECT_EQ(ask("FlexTWDIGetEmulationIndex", kColourS, kColourP).bytes, join({le32(0), le32(1)}));
    EXPECT_CODE(
        0, codeOf(ask("FlexTWDIResetEmulationData", kColourS, kColourP), "ReturnFlexTWDIResetEmulationData" + tail));

    vora::FlexByteArray clipping = monitor(kColourS, kColourP);
    clipping.writeBool(true);
    EXPECT_CODE(0, codeOf(ask("FlexTWDISetGamutClipping", clipping), "ReturnFlexTWDISetGamutClipping" + tail));

    // Reference sensor 0: the correlation is left alone and the record replied as made.
    vora::FlexByteArray correlation = withInt(monitor(kPlainS, kPlainP), 0);
    correlation.writeString("");
    correlation.writeBool(false);
    const CoreMessage info = ask("FlexTWDIGetCorrelationInfo", correlation);
    EXPECT_EQ(info.name, std::string("ReturnFlexTWDIGetCorrelationInfo") + kPlainS + kPlainP);
    EXPECT_EQ(info.bytes, join({le32(0), le32(0), le32(0), {0xD0, 0x07, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}}));

    // A configuration with no modes: the index it was in, and the configuration as written.
    vora::FlexByteArray configuration = monitor(kColourS, kColourP);
    // The four fields must be written in this order, since they are read one after another. With a
    // mode count of 0, the schedule flag follows directly.
    configuration.writeInt(0);      // no modes
    configuration.writeBool(false); // no schedule
    configuration.writeInt(0);      // standard-mode value
    configuration.writeInt(0);      // key lock
    const CoreMessage set = ask("FlexTWDISetMonitorConfiguration", configuration);
    EXPECT_EQ(set.name, "ReturnFlexTWDISetMonitorConfiguration" + tail);
    vora::FlexByteArray b = body(set);
    // The code is read only to reach the fields behind it. After the mode index, the written
    // configuration comes back with the product ahead of the serial.
    b.readInt();
    EXPECT_EQ(b.readInt(), 0) << "the colour mode it was in";
    EXPECT_EQ(b.readString(), kColourP);
    EXPECT_EQ(b.readString(), kColourS);
}
