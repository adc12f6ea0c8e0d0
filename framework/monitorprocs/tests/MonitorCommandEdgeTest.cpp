// Edge cases of the monitor commands: requests that lack values, LUT forms and
// kinds, schedule forms, HLG and capability on monitors that lack them, narrowing.
#include <gtest/gtest.h>

#include <cstring>

#include "MonitorCommandFixture.h"
#include "dxc/DxCtrl.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace monitor_test {
namespace {

// Drives the monitor commands in their strings and bytes forms with input at the limits of what
// they accept, then compares the reply, the journal of library calls and, in several tests, the
// state read back directly through the DxCtrl functions. Those direct calls are journalled too, so
// the tests discard the journal after them before checking what a command called. Bytes replies
// are read strictly in order, as each read moves on to the next field. Injected faults are cleared
// before later requests that must run without them.
typedef std::vector<std::string> Strings;

// Reduces journal lines to the function names before the first tab, for tests where the calls and
// their order matter but not the arguments. A line without a tab is kept whole, since find() then
// returns npos.
Strings functionsOf(const Strings& lines)
{
    Strings names;
    for (const std::string& line : lines)
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

class MonitorCommandEdgeTest : public MonitorCommandTest {
protected:
    // Strings-form request for the full monitor with the values appended.
    Strings request(const char* name, const Strings& values)
    {
        // Serial and product come first, so the values start at the fourth string; an empty list
        // gives a request with no values, as the gets need.
        Strings r{name, kFullS, kFullP};
        r.insert(r.end(), values.begin(), values.end());
        return r;
    }
    // Puts a monitor into a preset through the library rather than through a command. It returns
    // void because ASSERT_EQ leaves the function without a value.
    void setPreset(const char* serial, const char* product, int mode)
    {
        ASSERT_EQ(DxCtrlSetPresetMode(serial, product, DxCtrlPresetMode{mode}), 0);
        // Drops the line of the call above, so that a test's next journal holds only what its
        // command did.
        takeJournal();
    }
};

// The values are kept as raw bytes so that a test can cut them at any position, even in the middle
// of a number.
struct BytesRequest {
    const char* command;
    std::vector<unsigned char> values; // a complete set of values after serial and product
};

// Complete values of every bytes-form command that takes any.
std::vector<BytesRequest> completeRequests()
{
    // Copies the bytes out, so the requests do not depend on the local arrays they were built
    // from.
    auto bytes = [](const vora::FlexByteArray& a) { return std::vector<unsigned char>(a.data(), a.data() + a.size()); };
    std::vector<BytesRequest> requests;
    vora::FlexByteArray matrix;
    // Matrix index 1, the same one the refusal test reads before and after, so a partial write
    // would show up there.
    matrix.writeShort(1);
    for (int i = 0; i < 9; ++i)
        matrix.writeDouble(0.5, 6);
    requests.push_back({"FlexDxSetMatrix", bytes(matrix)});
    vora::FlexByteArray index;
    index.writeShort(1);
    requests.push_back({"FlexDxGetMatrix", bytes(index)});
    // A single int is a complete request for both commands below.
    vora::FlexByteArray one;
    one.writeInt(28);
    requests.push_back({"FlexDxSetPresetMode", bytes(one)});
    requests.push_back({"FlexDxSetSelfCalibrationTargetColorMode", bytes(one)});
    vora::FlexByteArray v2;
    for (int i = 0; i < 10; ++i)
        v2.writeInt(1);
    requests.push_back({"FlexDxSetSelfCalibrationScheduleV2", bytes(v2)});
    vora::FlexByteArray weeks;
    weeks.writeInt(1);
    // This byte is the schedule type. Type 1 is followed by four more bytes, which the loop adds;
    // type 0 would need five and would make this request incomplete.
    weeks.writeByte(1);
    for (int i = 0; i < 4; ++i)
        weeks.writeByte(2);
    requests.push_back({"FlexDxSetSelfCalibrationSchedule", bytes(weeks)});
    vora::FlexByteArray clock;
    clock.writeShort(2024);
    for (int i = 0; i < 4; ++i)
        clock.writeByte(3);
    requests.push_back({"FlexDxSetSelfCalibrationClockTime", bytes(clock)});
    return requests;
}

TEST_F(MonitorCommandEdgeTest, ARequestLackingValuesIsRefusedWithoutTouchingTheMonitor)
{
    // Snapshot of the matrix that a wrongly accepted FlexDxSetMatrix would overwrite with values
    // of 0.5.
    double before[9] = {};
    ASSERT_EQ(DxCtrlGetColorMatrix(kFullS, kFullP, 1, before), 0);
    takeJournal();
    // The full length is never sent, since keep stops one byte short. FlexDxGetMatrix, whose value
    // is one two-byte short, is therefore sent with 0 and with 1 byte.
    for (const BytesRequest& r : completeRequests()) {
        // Every cut short of the last value, down to no values at all.
        for (std::size_t keep = 0; keep < r.values.size(); ++keep) {
            SCOPED_TRACE(std::string(r.command) + " keeping " + std::to_string(keep));
            vora::FlexByteArray args = monitorArgs(kFullS, kFullP);
            args.writeBytes(r.values.data(), keep);
            std::string name;
            vora::FlexByteArray reply;
            ASSERT_TRUE(askBytes(r.command, args, name, reply));
            EXPECT_EQ(name, std::string("_ReturnMonitor") + kFullS + kFullP);
            EXPECT_EQ(reply.readByte(), 3);
            // Skips the six characters of "FlexDx", so FlexDxSetMatrix is answered under the name
            // "SetMatrix".
            EXPECT_EQ(reply.readString(), std::string(r.command).substr(6));
            EXPECT_CODE(vora::kErrorInvalidArgument, reply.readInt());
            // A refusal ends after the code; no values follow that a client could take for real
            // ones.
            EXPECT_EQ(reply.bytesAvailable(), 0u);
            EXPECT_TRUE(takeJournal().empty());
        }
    }
    double after[9] = {};
    ASSERT_EQ(DxCtrlGetColorMatrix(kFullS, kFullP, 1, after), 0);
    // Compares the nine doubles byte for byte, so even the smallest change counts.
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST_F(MonitorCommandEdgeTest, AnEmptyOrTruncatedMonitorNameIsRefusedToo)
{
    const char* commands[] = {"FlexDxGetPresetMode",
                              "FlexDxGetRGBWChromaticities",
                              "FlexDxGetDynamicCapability",
                              "FlexDxGetSelfCalibrationScheduleV2",
                              "FlexDxGetSelfCalibrationSchedule",
                              "FlexDxGetSelfCalibrationTargetColorMode",
                              "FlexDxGetSelfCalibrationClockTime",
                              "FlexDxGetSelfCalibrationResultTime"};
    // Ends after the serial, so the product is missing altogether.
    vora::FlexByteArray serialOnly;
    serialOnly.writeString(kFullS);
    vora::FlexByteArray badCount;
    badCount.writeString(kFullS);
    // The int takes the place of the product's length: 100 bytes are announced and 3 follow.
    badCount.writeInt(100); // more bytes promised than follow
    badCount.writeBytes(reinterpret_cast<const unsigned char*>("RK1"), 3);
    // The first member is the serial expected back in the reply name, the second the arguments to
    // send, with a null pointer meaning none.
    const std::pair<const char*, vora::FlexByteArray*> cases[] = {
        {"", nullptr}, {kFullS, &serialOnly}, {kFullS, &badCount}};
    for (const char* command : commands) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.first);
            std::string name;
            vora::FlexByteArray reply;
            ASSERT_TRUE(askBytes(command, c.second ? *c.second : vora::FlexByteArray(), name, reply));
            // Whatever could be read still addresses the reply: without any arguments the name is
            // just "_ReturnMonitor", and with a readable serial it ends in that serial, without a
            // product.
            EXPECT_EQ(name, std::string("_ReturnMonitor") + c.first);
            reply.readByte();
            EXPECT_EQ(reply.readString(), std::string(command).substr(6));
            EXPECT_CODE(vora::kErrorInvalidArgument, reply.readInt());
            EXPECT_TRUE(takeJournal().empty());
        }
    }
}

TEST_F(MonitorCommandEdgeTest, EightBitLutKindFollowsThePresetMode)
{
    // 256 values select the 8-bit form even though this monitor also takes 1024.
    const Strings lut(256, "0.5");
    struct Case {
        int preset;
        const char* command;
        const char* kind; // "" when no LUT kind exists
    };
    // The kind depends on preset and channel together: preset 10 gives 5 for red and 7 for blue,
    // while red in preset 28 gives 1. Preset 12 has no kind, so the command must fail there.
    const Case cases[] = {{10, "FlexDxSetRedLut", "5"},
                          {28, "FlexDxSetRedLut", "1"},
                          {10, "FlexDxSetBlueLut", "7"},
                          {7, "FlexDxSetGreenLut", "2"},
                          {12, "FlexDxSetRedLut", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " in preset " + std::to_string(c.preset));
        setPreset(kFullS, kFullP, c.preset);
        Strings reply = ask(request(c.command, lut));
        Strings lines = takeJournal();
        if (*c.kind) {
            EXPECT_EQ(reply, (Strings{"Return", c.command, kFullS, kFullP, "0"}));
            // The command has to read the preset before it can choose the kind, so the write is
            // the second line.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1], std::string("DxCtrlSetLUT\t") + kFullS + " " + kFullP + " " + c.kind + "\t0x00000000");
        } else {
            EXPECT_EQ(reply, (Strings{"Return", c.command, kFullS, kFullP, "Error"}));
            // The refusal comes after reading the preset and before any write.
            EXPECT_EQ(functionsOf(lines), Strings{"DxCtrlGetPresetMode"});
        }
    }
}

TEST_F(MonitorCommandEdgeTest, TenBitLutWritesOnlyItsChannelAndOtherCountsAreRefused)
{
    // The three channels before the write; red and green must come back unchanged.
    std::vector<double> r(1024), g(1024), b(1024);
    ASSERT_EQ(DxCtrlGetLUT10bit(kFullS, kFullP, r.data(), g.data(), b.data()), 0);
    Strings values(1024, "0.25");
    EXPECT_EQ(ask(request("FlexDxSetBlueLut", values)), (Strings{"Return", "FlexDxSetBlueLut", kFullS, kFullP, "0"}));
    std::vector<double> r2(1024), g2(1024), b2(1024);
    ASSERT_EQ(DxCtrlGetLUT10bit(kFullS, kFullP, r2.data(), g2.data(), b2.data()), 0);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(g2, g);
    // 0.25 is exact in binary, so the doubles can be compared without a tolerance.
    EXPECT_EQ(b2, std::vector<double>(1024, 0.25));
    takeJournal();
    // Counts on both sides of 256, one above 1024, and the empty list. None may be padded or cut
    // to fit, and the refusal comes before any library call.
    for (std::size_t count : {0u, 1u, 255u, 257u, 1000u, 1025u}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(ask(request("FlexDxSetBlueLut", Strings(count, "0.25"))),
                  (Strings{"Return", "FlexDxSetBlueLut", kFullS, kFullP, "Error"}));
        EXPECT_TRUE(takeJournal().empty());
    }
    EXPECT_EQ(ask({"FlexDxSetBlueLut", kFullS}), (Strings{"Return", "FlexDxSetBlueLut", kFullS, "", "Error"}));
    EXPECT_TRUE(takeJournal().empty());
}

TEST_F(MonitorCommandEdgeTest, LutIsReadInTheMonitorsOwnForm)
{
    std::vector<double> r(1024, 0.5), none;
    // One clipped entry among equal ones, to show how the marker is written as text.
    r[5] = DXC_LUT_CLIPPED;
    ASSERT_EQ(DxCtrlSetLUT10bit(kFullS, kFullP, r.data(), nullptr, nullptr), 0);
    Strings reply = ask(request("FlexDxGetRedLut", {}));
    ASSERT_EQ(reply.size(), 4u + 1024u);
    EXPECT_EQ(reply[4], "0.5");
    // The first four strings are "Return", the command, serial and product, so table entry 5 is
    // string 9. The clipped marker is answered as the number 1.00096.
    EXPECT_EQ(reply[4 + 5], "1.00096");

    // 8-bit monitor: 256 values in a preset with a LUT kind, "Error" in one without.
    setPreset(kLut8S, kLut8P, 7);
    reply = ask({"FlexDxGetGreenLut", kLut8S, kLut8P});
    EXPECT_EQ(reply.size(), 4u + 256u);
    // The order matters: the 10-bit question decides the form, and only the 8-bit form needs the
    // preset to find its kind.
    EXPECT_EQ(functionsOf(takeJournal()), (Strings{"DxCtrlSupportedLUT10bit", "DxCtrlGetPresetMode", "DxCtrlGetLUT"}));
    // The same monitor and command as before; the preset alone turns the answer into a failure.
    setPreset(kLut8S, kLut8P, 12);
    EXPECT_EQ(ask({"FlexDxGetGreenLut", kLut8S, kLut8P}),
              (Strings{"Return", "FlexDxGetGreenLut", kLut8S, kLut8P, "Error"}));
}

TEST_F(MonitorCommandEdgeTest, HlgOnAMonitorWithoutItAnswersErrorAndSetsNothing)
{
    const char* commands[] = {"FlexDxSetHLGSystemGamma", "FlexDxSetHLGSystemGammaClipping",
                              "FlexDxSetHLGSystemGammaEnable"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ask({command, kLut8S, kLut8P, "1"}), (Strings{"Return", command, kLut8S, kLut8P, "Error"}));
        // Asking whether a feature is supported is allowed, so names starting with the 15
        // characters of "DxCtrlSupported" pass. A call to a set function would fail here.
        for (const std::string& function : functionsOf(takeJournal()))
            EXPECT_EQ(function.compare(0, 15, "DxCtrlSupported"), 0) << function;
    }
    // On a monitor with HLG the clipping flag is any non-zero number.
    for (const char* text : {"5", "0"}) {
        // The reply repeats the text "5", while the flag stored in the monitor becomes 1.
        EXPECT_EQ(ask(request("FlexDxSetHLGSystemGammaClipping", {text})),
                  (Strings{"Return", "FlexDxSetHLGSystemGammaClipping", kFullS, kFullP, text}));
        // Starts at a value that is neither 0 nor 1, so a read that left it untouched would be
        // noticed.
        std::uint8_t on = 9;
        ASSERT_EQ(DxCtrlGetHLGSystemGammaClipping(kFullS, kFullP, &on), 0);
        EXPECT_EQ(on, std::string(text) == "5" ? 1 : 0);
    }
}

TEST_F(MonitorCommandEdgeTest, CapabilityReportsAFailedCallsCodeWithTheStartValues)
{
    // Three of the queries behind this command are made to fail, so their fields keep what they
    // held before the calls.
    world_->addFault({"DxCtrlHasSensor", 1, DXC_E_FAILURE});
    world_->addFault({"DxCtrlGetSensorMeasurementPosition", 1, DXC_E_FAILURE});
    world_->addFault({"DxCtrlGetInputSignalMode", 1, DXC_E_FAILURE});
    std::string name;
    vora::FlexByteArray reply;
    ASSERT_TRUE(askBytes("FlexDxGetDynamicCapability", monitorArgs(kFullS, kFullP), name, reply));
    reply.readByte();
    EXPECT_EQ(reply.readString(), "GetDynamicCapability");
    EXPECT_CODE(vora::kErrorGeneral, reply.readInt());
    // All four numbers are still sent after a failure, so the reply keeps its layout; the last one
    // starts at 2, not 0.
    for (int expected : {0, 0, 0, 2})
        EXPECT_EQ(reply.readInt(), expected);
    world_->clearFaults();
    // A monitor without a built-in sensor has no measuring position.
    ASSERT_TRUE(askBytes("FlexDxGetDynamicCapability", monitorArgs(kLut8S, kLut8P), name, reply));
    reply.readByte();
    reply.readString();
    EXPECT_CODE(vora::kErrorGeneral, reply.readInt());
    EXPECT_EQ(reply.readInt(), 0);
}

TEST_F(MonitorCommandEdgeTest, MatrixIndexTravelsAsSixteenBits)
{
    vora::FlexByteArray args = monitorArgs(kFullS, kFullP);
    // As 16 bits, -1 is 0xFFFF. The library call shows it unsigned as 65535, and the reply gives
    // the same bits back as a short, which reads as -1 again.
    args.writeShort(-1);
    for (int i = 0; i < 9; ++i)
        args.writeDouble(0.5, 6);
    std::string name;
    vora::FlexByteArray reply;
    ASSERT_TRUE(askBytes("FlexDxSetMatrix", args, name, reply));
    reply.readByte();
    reply.readString();
    reply.readInt(); // the monitor has no matrix 65535
    EXPECT_EQ(reply.readShort(), -1);
    // The journal spells the result code in hex.
    EXPECT_EQ(takeJournal(), Strings{std::string("DxCtrlSetColorMatrix\t") + kFullS + " " + kFullP + " 65535\t" +
                                     twqz_test::hexCode(DXC_E_ARGUMENT)});
}

TEST_F(MonitorCommandEdgeTest, FirstFormScheduleReadsOnlyItsTypesPart)
{
    struct Case {
        std::uint8_t type;
        std::vector<unsigned char> part; // the type-dependent bytes sent
    };
    // The type sets the length of the part: five bytes for 0, four for 1, two for 2 and none for
    // 5.
    const Case cases[] = {{0, {1, 2, 3, 4, 5}}, {1, {2, 3, 4, 5}}, {2, {0x30, 0x01}}, {5, {}}};
    for (const Case& c : cases) {
        // Cast because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.type));
        vora::FlexByteArray args = monitorArgs(kFullS, kFullP);
        args.writeInt(1);
        args.writeByte(c.type);
        args.writeBytes(c.part.data(), c.part.size());
        // If type 1 read a fifth byte, it would pick up 0x7F here and the check for zero in the
        // unused fields would fail.
        args.writeInt(0x7F7F7F7F); // beyond the request: never read
        std::string name;
        vora::FlexByteArray reply;
        ASSERT_TRUE(askBytes("FlexDxSetSelfCalibrationSchedule", args, name, reply));
        // What the monitor holds after the command, read directly, serves as the reference for the
        // reply. It is zeroed first so that no comparison uses an indeterminate value.
        DxCtrlSelfCalibrationSchedule held;
        std::memset(&held, 0, sizeof held);
        DxCtrlGetSelfCalibrationSchedule(kFullS, kFullP, &held);
        takeJournal();
        reply.readByte();
        EXPECT_EQ(reply.readString(), "SetSelfCalibrationSchedule");
        EXPECT_EQ(reply.readInt(), 0);
        EXPECT_EQ(reply.readInt(), held.timing);
        EXPECT_EQ(reply.readByte(), held.kind);
        EXPECT_EQ(held.kind, c.type);
        for (std::size_t i = 0; i < c.part.size(); ++i)
            EXPECT_EQ(held.fields[i], c.part[i]);
        // Fields beyond the sent part must be zero, not leftovers from the previous case, which
        // ran on the same monitor.
        for (std::size_t i = c.part.size(); i < 5; ++i)
            EXPECT_EQ(held.fields[i], 0);
        if (held.kind == 2) {
            // Type 2 is answered as one short with the first field as its low byte: 0x01 times 256
            // plus 0x30 is 0x0130, or 304.
            EXPECT_EQ(reply.readShort(), 0x0130);
        } else {
            // Five single bytes for type 0, four for type 1 and none for type 5, matching what the
            // request carried.
            for (int i = 0; i < (held.kind == 0 ? 5 : held.kind == 1 ? 4 : 0); ++i)
                EXPECT_EQ(reply.readByte(), held.fields[i]);
        }
        // readShort() is signed, so the year is brought to the same type before comparing.
        EXPECT_EQ(reply.readShort(), static_cast<std::int16_t>(held.nextYear));
        EXPECT_EQ(reply.readShort(), held.nextMonth);
        EXPECT_EQ(reply.readShort(), held.nextDay);
        EXPECT_EQ(reply.bytesAvailable(), 0u);
    }
}

TEST_F(MonitorCommandEdgeTest, SelfCalibrationStringsFormRules)
{
    // 8-bit values are numbers; only the two lock values are echoed.
    EXPECT_EQ(ask(request("FlexDxLockSelfCalibration", {"255", "2", "x"})),
              (Strings{"Return", "FlexDxLockSelfCalibration", kFullS, kFullP, "255", "2"}));
    EXPECT_EQ(takeJournal(),
              Strings{std::string("DxCtrlLockSelfCalibration\t") + kFullS + " " + kFullP + " 255 2\t0x00000000"});
    // A failed Get answers one "Error" in place of all its values.
    world_->addFault({"DxCtrlGetSelfCalibrationResult", 1, DXC_E_FAILURE});
    EXPECT_EQ(ask(request("FlexDxGetSelfCalibrationResult", {})),
              (Strings{"Return", "FlexDxGetSelfCalibrationResult", kFullS, kFullP, "Error"}));
    world_->clearFaults();
    // Discards the calls of the failed get, so the emptiness check below speaks for the target
    // command alone.
    takeJournal();
    // Twelve target values: nothing called, the failure answered.
    EXPECT_EQ(ask(request("FlexDxSetSelfCalibrationTarget", Strings(12, "1"))),
              (Strings{"Return", "FlexDxSetSelfCalibrationTarget", kFullS, kFullP, "Error"}));
    EXPECT_TRUE(takeJournal().empty());
    // Usage time answers both values whatever the outcome.
    world_->addFault({"DxCtrlGetUsageTime", 1, DXC_E_FAILURE});
    // The two zeros stand before "Error", so the values keep their positions and the outcome is
    // always the last string.
    EXPECT_EQ(ask(request("FlexDxGetUsageTime", {})),
              (Strings{"Return", "FlexDxGetUsageTime", kFullS, kFullP, "0", "0", "Error"}));
    world_->clearFaults();
}

} // namespace
} // namespace monitor_test
