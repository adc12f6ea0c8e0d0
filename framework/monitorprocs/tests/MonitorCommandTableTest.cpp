// The self-calibration, chromaticity, matrix, LUT, HLG, key-lock, indicator and
// capability commands, one row each: request, library calls, reply.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "MonitorCommandFixture.h"
#include "dxc/DxCtrl.h"
#include "sim/World.h"

namespace monitor_test {
namespace {

typedef std::vector<std::string> Strings;

// The function of each journal line.
Strings functionsOf(const Strings& lines)
{
    Strings names;
    // A line without a tab is taken whole, since find then gives npos and substr runs to the end.
    for (const std::string& line : lines)
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

// As hexadecimal text, so that a mismatch shows where it is.
std::string bytesOf(const vora::FlexByteArray& a)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned long i = 0; i < a.size(); ++i) {
        text += digits[a.data()[i] >> 4];
        text += digits[a.data()[i] & 15];
        // A space follows each fourth byte: 03 00 00 00 0a becomes "03000000 0a".
        text += i % 4 == 3 ? " " : "";
    }
    return text;
}

// Byte 3, the function name and the result code: the start of every bytes-form reply.
vora::FlexByteArray replyOf(const char* function, std::int32_t code)
{
    // The order of writes is the wire order, so the values of a row can simply be appended to the
    // returned array.
    vora::FlexByteArray a;
    a.writeByte(3);
    a.writeString(function);
    a.writeInt(code);
    return a;
}

struct StringsRow {
    // The first entry is the command name and must be present; runStrings puts serial and product
    // between it and the remaining entries.
    Strings request; // after the command name: serial and product are added
    // Function names in the order they are called; an extra, missing or swapped call fails the
    // row.
    Strings calls;
    // The first entry is the name in the reply, given separately because it can differ from the
    // command: FlexDxSetSystemChromaticities answers as FlexDxSetSystemChromaticity.
    Strings reply; // after "Return"
};

struct BytesRow {
    const char* command;
    // Appends to an array that already holds serial and product; rows without arguments use none.
    std::function<void(vora::FlexByteArray&)> values; // after serial and product
    Strings calls;
    // Run only after the command has been answered, so it can read from the library the state that
    // the command left behind.
    std::function<void(vora::FlexByteArray&)> reply; // after byte 3, function name and code 0
};

class MonitorCommandTableTest : public MonitorCommandTest {
protected:
    void runStrings(const std::vector<StringsRow>& rows, const char* serial, const char* product)
    {
        // Callers may have asked the library for expected values while building the rows; those
        // calls must not count towards the first row.
        takeJournal();
        // The rows run in order against one monitor and its state carries over, so a Get row may
        // expect what an earlier Set row stored. Moving or removing a row can break later ones.
        for (const StringsRow& row : rows) {
            Strings request{row.request[0], serial, product};
            // For {"FlexDxSetTimeoutKeyLock", "30"} the request becomes command, serial, product,
            // "30".
            request.insert(request.end(), row.request.begin() + 1, row.request.end());
            SCOPED_TRACE(row.request[0]);
            Strings reply = ask(request);
            Strings expected{"Return", row.reply[0], serial, product};
            expected.insert(expected.end(), row.reply.begin() + 1, row.reply.end());
            // A mismatch does not stop the loop, so one run reports every failing row; the trace
            // tells which command it was.
            EXPECT_EQ(reply, expected);
            EXPECT_EQ(functionsOf(takeJournal()), row.calls);
        }
    }
    void runBytes(const std::vector<BytesRow>& rows)
    {
        // As with the strings rows, state carries over from row to row. The journal is not emptied
        // first, so a caller must not call the library between SetUp and this point.
        for (const BytesRow& row : rows) {
            SCOPED_TRACE(row.command);
            vora::FlexByteArray args = monitorArgs(kFullS, kFullP);
            row.values(args);
            std::string name;
            vora::FlexByteArray reply;
            // A missing reply ends the whole run, because there would be nothing to compare and
            // later replies could be matched to the wrong row.
            ASSERT_TRUE(askBytes(row.command, args, name, reply));
            // The reply is named after the monitor, not the command: here
            // "_ReturnMonitor10000001RK122". The function name is inside the array.
            EXPECT_EQ(name, std::string("_ReturnMonitor") + kFullS + kFullP);
            EXPECT_EQ(functionsOf(takeJournal()), row.calls);
            // Built after the journal is taken: it may ask the library what the monitor holds.
            vora::FlexByteArray expected = replyOf(row.command + 6, 0);
            row.reply(expected);
            // Drops the calls that row.reply may just have made, which would otherwise be counted
            // for the next row.
            takeJournal();
            EXPECT_EQ(bytesOf(reply), bytesOf(expected));
        }
    }
};

void none(vora::FlexByteArray&) {}

template <typename T>
std::string text(T value)
{
    std::ostringstream out;
    // The unary plus promotes character-sized integers to int, so a std::uint8_t of 65 is written
    // as "65" and not as "A". Doubles keep the stream's default of six significant digits.
    out << +value;
    return out.str();
}

void writeClock(vora::FlexByteArray& a, const DxCtrlSelfCalibrationClockTime& t)
{
    // The year takes a 16-bit value and the other four fields one byte each; seconds are not part
    // of the format.
    a.writeShort(static_cast<std::int16_t>(t.year));
    for (std::uint8_t v : {t.month, t.day, t.hour, t.minute})
        a.writeByte(v);
}

TEST_F(MonitorCommandTableTest, StringsFormCommands)
{
    // The same texts serve as request, as echo and as the answer read back, and they are compared
    // as strings. They are therefore written without trailing zeros: "0.3", not "0.30".
    const Strings chroma{"0.64", "0.33", "0.3", "0.6", "0.15", "0.06", "0.3127", "0.329"};
    // Three separate lists are needed because only the Set reply uses the singular name.
    Strings setChroma{"FlexDxSetSystemChromaticities"}, setChromaReply{"FlexDxSetSystemChromaticity"},
        getChromaReply{"FlexDxGetSystemChromaticities"};
    setChroma.insert(setChroma.end(), chroma.begin(), chroma.end());
    setChromaReply.insert(setChromaReply.end(), chroma.begin(), chroma.end());
    getChromaReply.insert(getChromaReply.end(), chroma.begin(), chroma.end());
    // Thirteen values, shared by the Set request, its reply and the later Get reply. The last one
    // is negative, so a lost sign would show.
    const Strings target{"100", "200", "3127", "3290", "300", "2", "0.64", "0.33", "0.3", "0.6", "0.15", "0.06", "-5"};
    Strings setTarget{"FlexDxSetSelfCalibrationTarget"}, setTargetReply{"FlexDxSetSelfCalibrationTarget"},
        getTargetReply{"FlexDxGetSelfCalibrationTarget"};
    setTarget.insert(setTarget.end(), target.begin(), target.end());
    setTargetReply.insert(setTargetReply.end(), target.begin(), target.end());
    getTargetReply.insert(getTargetReply.end(), target.begin(), target.end());

    // What the monitor holds before the commands run, as the replies write it.
    DxCtrlSelfCalibrationResultLegacy result;
    std::memset(&result, 0, sizeof result);
    // Read straight from the library and not from the server, so the expected reply does not
    // depend on the code under test. It is read before the rows run.
    ASSERT_EQ(DxCtrlGetSelfCalibrationResult(kFullS, kFullP, &result), 0);
    // The reply is the name, two leading values, x and y of four colours and one closing value,
    // twelve entries in all.
    Strings resultReply{"FlexDxGetSelfCalibrationResult", text(result.a), text(result.b)};
    for (const colour* c : {&result.colour1, &result.colour2, &result.colour3, &result.colour4}) {
        resultReply.push_back(text(c->x));
        resultReply.push_back(text(c->y));
    }
    resultReply.push_back(text(result.f));
    double ambient = 0;
    colour ambientColour;
    std::memset(&ambientColour, 0, sizeof ambientColour);
    // The status must be 0 here too, else the zeros set above would be used as expected values.
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultAmbientLight(kFullS, kFullP, &ambient, &ambientColour), 0);
    const Strings lut8(256, "0.5");

    // Set rows stand before their Get rows: an alert time of 500 is stored and then read back.
    // Some replies are not plain echoes: hiding the indicator with "1" answers "0", and
    // DisableColor answers its "1" twice. Extra arguments differ by command as well:
    // LockSelfCalibration drops the third one, while UnlockSelfCalibration and SetKeyLockState
    // return theirs. The HLG rows also fix the order of the support queries before the setter.
    std::vector<StringsRow> rows = {
        {{"FlexDxGetSelfCalibrationResult"}, {"DxCtrlGetSelfCalibrationResult"}, resultReply},
        {{"FlexDxGetSelfCalibrationResultAmbientLight"},
         {"DxCtrlGetSelfCalibrationResultAmbientLight"},
         {"FlexDxGetSelfCalibrationResultAmbientLight", text(ambient), text(ambientColour.x), text(ambientColour.y)}},
        {setChroma, {"DxCtrlSetSystemChromaticity"}, setChromaReply},
        {{"FlexDxGetSystemChromaticities"}, {"DxCtrlGetSystemChromaticity"}, getChromaReply},
        {{"FlexDxRollbackSystemChromaticities"},
         {"DxCtrlRollbackSystemChromaticity"},
         {"FlexDxRollbackSystemChromaticity"}},
        {{"FlexDxSetHLGSystemGamma", "3"},
         {"DxCtrlSupportedHLGSystemGamma", "DxCtrlSetHLGSystemGammaEnable", "DxCtrlSetHLGSystemGamma"},
         {"FlexDxSetHLGSystemGamma", "3"}},
        {{"FlexDxSetHLGSystemGammaClipping", "5"},
         {"DxCtrlSupportedHLGSystemGamma", "DxCtrlSupportedHLGSystemGammaClipping", "DxCtrlSetHLGSystemGammaClipping"},
         {"FlexDxSetHLGSystemGammaClipping", "5"}},
        {{"FlexDxSetHLGSystemGammaEnable", "0"},
         {"DxCtrlSupportedHLGSystemGamma", "DxCtrlSetHLGSystemGammaEnable"},
         {"FlexDxSetHLGSystemGammaEnable", "0"}},
        {{"FlexDxSetKeyLockState", "1", "more"}, {"DxCtrlSetKeyLockState"}, {"FlexDxSetKeyLockState", "1", "more"}},
        {{"FlexDxGetKeyLockState"}, {"DxCtrlGetKeyLockState"}, {"FlexDxGetKeyLockState", "1"}},
        {{"FlexDxShowIndicatorOSD"}, {"DxCtrlShowIndicatorOSD"}, {"FlexDxShowIndicatorOSD", "1"}},
        {{"FlexDxHideIndicatorOSD", "1"}, {"DxCtrlHideIndicatorOSD"}, {"FlexDxHideIndicatorOSD", "0"}},
        {{"FlexDxSetTimeoutKeyLock", "30"}, {"DxCtrlSetTimeoutKeyLock"}, {"FlexDxSetTimeoutKeyLock", "30"}},
        {{"FlexDxSetGammaAdjustmentState", "1"},
         {"DxCtrlSetGammaAdjustmentState"},
         {"FlexDxSetGammaAdjustmentState", "1"}},
        {{"FlexDxDisableColor", "1"}, {"DxCtrlDisableColor"}, {"FlexDxDisableColor", "1", "1"}},
        {{"FlexDxGetUsageTime"}, {"DxCtrlGetUsageTime"}, {"FlexDxGetUsageTime", "1000", "0", ""}},
        {setTarget, {"DxCtrlSetSelfCalibrationTarget"}, setTargetReply},
        {{"FlexDxGetSelfCalibrationTarget"}, {"DxCtrlGetSelfCalibrationTarget"}, getTargetReply},
        {{"FlexDxGetSelfCalibrationElapsedTime"},
         {"DxCtrlGetSelfCalibrationElapsedTime"},
         {"FlexDxGetSelfCalibrationElapsedTime", "0"}},
        {{"FlexDxSetSelfCalibrationState", "0"},
         {"DxCtrlSetSelfCalibrationState"},
         {"FlexDxSetSelfCalibrationState", "0"}},
        {{"FlexDxGetSelfCalibrationState"}, {"DxCtrlGetSelfCalibrationState"}, {"FlexDxGetSelfCalibrationState", "0"}},
        {{"FlexDxSetSelfCalibrationControlColorMode", "1"},
         {"DxCtrlSetSelfCalibrationControlColorMode"},
         {"FlexDxSetSelfCalibrationControlColorMode", "1"}},
        {{"FlexDxGetSelfCalibrationControlColorMode"},
         {"DxCtrlGetSelfCalibrationControlColorMode"},
         {"FlexDxGetSelfCalibrationControlColorMode", "1"}},
        {{"FlexDxLockSelfCalibration", "2", "2", "not echoed"},
         {"DxCtrlLockSelfCalibration"},
         {"FlexDxLockSelfCalibration", "2", "2"}},
        {{"FlexDxUnlockSelfCalibration", "2", "echoed"},
         {"DxCtrlUnlockSelfCalibration"},
         {"FlexDxUnlockSelfCalibration", "2", "echoed"}},
        {{"FlexDxSetCalibrationAlertTime", "500"},
         {"DxCtrlSetCalibrationAlertTime"},
         {"FlexDxSetCalibrationAlertTime", "500"}},
        {{"FlexDxGetCalibrationAlertTime"},
         {"DxCtrlGetCalibrationAlertTime"},
         {"FlexDxGetCalibrationAlertTime", "500"}},
        {{"FlexDxSetCalibrationExecutionTime", "600"},
         {"DxCtrlSetCalibrationExecutionTime"},
         {"FlexDxSetCalibrationExecutionTime", "600"}},
        {{"FlexDxGetCalibrationExecutionTime"},
         {"DxCtrlGetCalibrationExecutionTime"},
         {"FlexDxGetCalibrationExecutionTime", "600"}},
    };
    // 256 values go to the 8-bit LUT of the current preset mode; this monitor is read in its 10-bit
    // form, which is the same table at 1024 entries.
    const char* channels[] = {"Red", "Green", "Blue"};
    for (int channel = 0; channel < 3; ++channel) {
        const std::string set = std::string("FlexDxSet") + channels[channel] + "Lut";
        const std::string get = std::string("FlexDxGet") + channels[channel] + "Lut";
        // The preset mode is queried before the table is written. The reply carries a single "0"
        // and not the 256 values sent.
        StringsRow setRow{{set}, {"DxCtrlGetPresetMode", "DxCtrlSetLUT"}, {set, "0"}};
        setRow.request.insert(setRow.request.end(), lut8.begin(), lut8.end());
        // All entries are 0.5, so the longer table read back is also 0.5 throughout, whatever way
        // the entries in between are filled.
        StringsRow getRow{{get}, {"DxCtrlSupportedLUT10bit", "DxCtrlGetLUT10bit"}, {get}};
        for (int i = 0; i < 1024; ++i)
            getRow.reply.push_back("0.5");
        // The Set row goes in first, so the Get row of the same channel reads what was just
        // written.
        rows.push_back(setRow);
        rows.push_back(getRow);
    }
    runStrings(rows, kFullS, kFullP);
    // The measurement is fresh each time: its shape only.
    Strings measured = ask({"FlexDxMeasureAmbientLight", kFullS, kFullP});
    // "Return", name, serial and product are followed by three measured values. The size is
    // asserted because index 4 is read below.
    ASSERT_EQ(measured.size(), 7u);
    EXPECT_EQ(measured[1], "FlexDxMeasureAmbientLight");
    // Index 4 is the first entry after the product, where a failed command would show "Error".
    EXPECT_NE(measured[4], "Error");
    // runStrings has already taken the calls of its last row, so only this measurement is left.
    EXPECT_EQ(functionsOf(takeJournal()), Strings{"DxCtrlMeasureAmbientLight"});
}

// A type-2 schedule as the monitor holds it: int32, byte, int16, then three int16.
void writeHeldSchedule(vora::FlexByteArray& a)
{
    DxCtrlSelfCalibrationSchedule held;
    std::memset(&held, 0, sizeof held);
    // Serves as the expected reply of both the Set and the Get row, so it reads whatever the
    // monitor holds at that moment.
    ASSERT_EQ(DxCtrlGetSelfCalibrationSchedule(kFullS, kFullP, &held), 0);
    // A failed assertion leaves only this function, with nothing written yet, so the caller's
    // comparison of the arrays fails as well.
    ASSERT_EQ(held.kind, 2);
    a.writeInt(held.timing);
    a.writeByte(held.kind);
    // This is the value sent by the Set row, written as a constant and not taken from the held
    // schedule. It must be changed together with that row.
    a.writeShort(300);
    // The next date is read from the library rather than fixed here, because the request does not
    // contain it.
    a.writeShort(static_cast<std::int16_t>(held.nextYear));
    a.writeShort(held.nextMonth);
    a.writeShort(held.nextDay);
}

TEST_F(MonitorCommandTableTest, BytesFormCommands)
{
    // The values are not symmetric, 0.05 against 0.0 for instance, so swapped rows and columns
    // would show; two are negative.
    const double matrix[9] = {1.1, 0.05, -0.15, 0.0, 0.9, 0.1, 0.02, -0.03, 1.01};
    // One writer makes the request of FlexDxSetMatrix, its reply and the reply of FlexDxGetMatrix:
    // the 16-bit value 1, then nine doubles. Both commands must thus use the same layout.
    auto writeMatrix = [matrix](vora::FlexByteArray& a) {
        a.writeShort(1);
        for (double v : matrix)
            a.writeDouble(v, 6);
    };
    // Order matters here too: the matrix, preset mode, V2 schedule and target colour mode are set
    // by one row and read back by the next.
    const std::vector<BytesRow> rows = {
        {"FlexDxGetRGBWChromaticities",
         none,
         {"DxCtrlGetRGBWChromaticities"},
         [](vora::FlexByteArray& a) {
             PrimaryColours held;
             std::memset(&held, 0, sizeof held);
             ASSERT_EQ(DxCtrlGetRGBWChromaticities(kFullS, kFullP, &held), 0);
             // The order red, green, blue, white is part of the reply format, with x before y for
             // each.
             for (const colour* c : {&held.red, &held.green, &held.blue, &held.white}) {
                 a.writeDouble(c->x, 6);
                 a.writeDouble(c->y, 6);
             }
         }},
        {"FlexDxSetMatrix", writeMatrix, {"DxCtrlSetColorMatrix"}, writeMatrix},
        {"FlexDxGetMatrix", [](vora::FlexByteArray& a) { a.writeShort(1); }, {"DxCtrlGetColorMatrix"}, writeMatrix},
        {"FlexDxGetDynamicCapability",
         none,
         {"DxCtrlHasSensor", "DxCtrlGetSensorMeasurementPosition", "DxCtrlGetInputSignalMode"},
         [](vora::FlexByteArray& a) {
             for (int v : {1, 3780, 60, 2}) // the middle of the sensor's window
                 a.writeInt(v);
         }},
        {"FlexDxSetPresetMode",
         [](vora::FlexByteArray& a) { a.writeInt(28); },
         {"DxCtrlSetPresetMode"},
         [](vora::FlexByteArray& a) { a.writeInt(28); }},
        {"FlexDxGetPresetMode", none, {"DxCtrlGetPresetMode"}, [](vora::FlexByteArray& a) { a.writeInt(28); }},
        {"FlexDxSetSelfCalibrationScheduleV2",
         [](vora::FlexByteArray& a) {
             // Two of the ten values are too large on purpose: 70000 does not fit in 16 bits and
             // 300 does not fit in 8.
             for (int v : {1, 33, 70000, 3, 9, 2, 4, 300, 30, 168})
                 a.writeInt(v);
         },
         {"DxCtrlSetSelfCalibrationScheduleV2"},
         [](vora::FlexByteArray& a) {
             // The reply shows the narrowed values and not the ones sent: 70000 - 65536 = 4464 and
             // 300 - 256 = 44. The other eight come back unchanged.
             for (int v : {1, 33, 4464, 3, 9, 2, 4, 44, 30, 168})
                 a.writeInt(v);
         }},
        {"FlexDxGetSelfCalibrationScheduleV2",
         none,
         {"DxCtrlGetSelfCalibrationScheduleV2"},
         [](vora::FlexByteArray& a) {
             // Reading back gives the same narrowed numbers, so they are what the monitor holds
             // and not just what the Set reply reports.
             for (int v : {1, 33, 4464, 3, 9, 2, 4, 44, 30, 168})
                 a.writeInt(v);
         }},
        {"FlexDxSetSelfCalibrationTargetColorMode",
         [](vora::FlexByteArray& a) { a.writeInt(5); },
         {"DxCtrlSetSelfCalibrationTargetColorMode"},
         [](vora::FlexByteArray& a) { a.writeInt(5); }},
        {"FlexDxGetSelfCalibrationTargetColorMode",
         none,
         {"DxCtrlGetSelfCalibrationTargetColorMode"},
         [](vora::FlexByteArray& a) { a.writeInt(5); }},
        {"FlexDxSetSelfCalibrationClockTime",
         [](vora::FlexByteArray& a) {
             // The same layout as writeClock: a 16-bit year, then month, day, hour and minute as
             // bytes.
             a.writeShort(2024);
             for (unsigned char v : {3, 9, 14, 5})
                 a.writeByte(v);
         },
         {"DxCtrlSetSelfCalibrationClockTime"},
         [](vora::FlexByteArray& a) {
             a.writeShort(2024);
             for (unsigned char v : {3, 9, 14, 5})
                 a.writeByte(v);
         }},
        {"FlexDxGetSelfCalibrationClockTime",
         none,
         {"DxCtrlGetSelfCalibrationClockTime"},
         [](vora::FlexByteArray& a) {
             DxCtrlSelfCalibrationClockTime t;
             // The clock is read a second time, after the command has read it. Both reads have to
             // agree down to the minute, the finest field compared.
             ASSERT_EQ(DxCtrlGetSelfCalibrationClockTime(kFullS, kFullP, &t), 0);
             writeClock(a, t);
         }},
        {"FlexDxGetSelfCalibrationResultTime",
         none,
         {"DxCtrlGetSelfCalibrationResultTime"},
         [](vora::FlexByteArray& a) {
             DxCtrlSelfCalibrationClockTime t;
             ASSERT_EQ(DxCtrlGetSelfCalibrationResultTime(kFullS, kFullP, &t), 0);
             writeClock(a, t);
         }},
        {"FlexDxSetSelfCalibrationSchedule",
         [](vora::FlexByteArray& a) {
             // Kind 2 and the value 300 are the ones writeHeldSchedule expects. The command then
             // reads the schedule back, which is why its call list has a Get after the Set and its
             // reply contains the next date.
             a.writeInt(1);
             a.writeByte(2);
             a.writeShort(300);
         },
         {"DxCtrlSetSelfCalibrationSchedule", "DxCtrlGetSelfCalibrationSchedule"},
         writeHeldSchedule},
        {"FlexDxGetSelfCalibrationSchedule", none, {"DxCtrlGetSelfCalibrationSchedule"}, writeHeldSchedule},
    };
    runBytes(rows);
}

} // namespace
} // namespace monitor_test
