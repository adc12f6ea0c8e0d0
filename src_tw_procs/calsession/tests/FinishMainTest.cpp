/*
 * Drives the finish command with hand-built binary requests and checks both the reply and the
 * calls that reached the simulated monitor. A request is a head, then the target section the
 * monitor's features call for, then in the self-calibration cases a correlation section. The tests
 * read call counts from the journal, which add up until useWorld starts another world, so an
 * unchanged count after a second finish means that nothing was written again.
 */
#include "calsession/tests/CalSessionFixture.h"

#include <cmath>
#include <cstdint>

#include "TWResultCodes.h"
#include "calsession/FlexTWFinishMain.h"
#include "calsession/tests/FinishRequest.h"
#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

} // namespace

class FinishMainTest : public CalSessionFixture {
protected:
    // Runs one request through a fresh handler and returns the parsed reply. The recorder is
    // cleared first so that the reply found belongs to this call and not to an earlier finish in
    // the same test. The checks here do not stop the test, so the caller still gets a reply to
    // examine.
    FinishReply finish(const vora::FlexByteArray& request, const char* s, const char* p)
    {
        FrameRecorder::clear();
        FlexTWFinishMain h;
        EXPECT_FALSE(h(connA, request.data(), request.size()));
        FinishReply r = finishReplyOf(sentTo(connA), s, p);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.serial, s);
        EXPECT_EQ(r.product, p);
        return r;
    }
    // A single-target finish of the one-index monitor, correlation left alone.
    FinishReply finishSingle(const SingleTarget& t)
    {
        // The order of the writes is the order in which the command reads: head, target, then -1
        // for the correlation.
        vora::FlexByteArray a = finishHead(kV3S, kV3P, false);
        t.write(a);
        a.writeInt(-1);
        return finish(a, kV3S, kV3P);
    }
};

TEST_F(FinishMainTest, TheSingleTargetIsWrittenOnlyWhenItDiffers)
{
    SingleTarget t;
    FinishReply r = finishSingle(t);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.targetResult, 0);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(calls("DxCtrlSave"), 1);
    DxCtrlSelfCalibrationTargetV3 stored = {};
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetV3(kV3S, kV3P, &stored), 0);
    EXPECT_EQ(stored.targetID, 7);
    EXPECT_EQ(stored.luminance, 100.0);
    // The chromaticity is X / (X + Y + Z): 95.05 / 303.95, about 0.3127.
    EXPECT_NEAR(stored.white.x, 95.05 / (95.05 + 100.0 + 108.9), 1e-6);
    EXPECT_EQ(stored.gamut, 255);
    EXPECT_EQ(stored.colorTemperature, 0x1000FFFD);
    EXPECT_EQ(stored.gammaIndex, 255);
    DxCtrlSelfCalibrationClockTime time = {};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultTime(kV3S, kV3P, &time), 0);
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.minute, 30);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultTime"), 1);

    // The counts below are totals for this world, so staying at 1 proves that the second finish
    // compared equal and skipped both setters.
    finishSingle(t); // the same again: nothing rewritten
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultTime"), 1);

    // The stored luminance is 100, and 100.4 rounds to the same number.
    t.colours.setWhiteY(100.4); // rounds to the same luminance
    finishSingle(t);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 1);
    t.colours.setWhiteY(150.0); // luminance alone rewrites the single target
    finishSingle(t);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 2);
}

TEST_F(FinishMainTest, ANegativeTargetIdWritesNothingAndTheCorrelationSectionIsRead)
{
    SingleTarget t;
    t.id = -1;
    vora::FlexByteArray a = finishHead(kV3S, kV3P, false);
    t.write(a);
    // Unlike the -1 used elsewhere, 0 asks for work on the correlation. The call for the HID
    // handle below is the evidence that the section was reached even though no target was written.
    a.writeInt(0); // clear the built-in sensor's correlation
    a.writeString("");
    FinishReply r = finish(a, kV3S, kV3P);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.targetResult, 0);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), 0);
    EXPECT_EQ(calls("DxCtrlGetHIDHandle"), 1);
}

TEST_F(FinishMainTest, AFailingTargetWriterSkipsTheCorrelation)
{
    // The fault hits the first target write. The failure is reported in the target result while
    // the general error stays 0, and the result time and the correlation, which come later, are
    // not touched.
    useWorld(R"(<fault function="DxCtrlSetSelfCalibrationTargetV3" call="1" code=")" +
             twqz_test::hexCode(DXC_E_TOO_SMALL) + "\"/>");
    SingleTarget t;
    vora::FlexByteArray a = finishHead(kV3S, kV3P, false);
    t.write(a);
    a.writeInt(0);
    a.writeString("");
    FinishReply r = finish(a, kV3S, kV3P);
    EXPECT_EQ(r.error, 0);
    EXPECT_CODE(TWCode::kMonitorFailure, r.targetResult);
    EXPECT_EQ(calls("DxCtrlGetHIDHandle"), 0);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultTime"), 0);
}

// The number of target writes shows whether the command went on after the save: 1 if it did, 0 if
// it stopped.
TEST_F(FinishMainTest, SaveResultsDecideWhetherTheStepsGoOn)
{
    struct Case {
        int32_t code;
        int32_t error;
        int targetWrites;
    } cases[] = {
        {DXC_E_INVALID_CONNECTION, 0, 1}, // counts as success
        {DXC_E_TIMEOUT, 0, 1},
        {DXC_E_TOO_SMALL, static_cast<int32_t>(TWCode::kWhiteBlackTooClose), 0},
    };
    for (const Case& c : cases) {
        // Each case needs its own world, because the fault is tied to the first save and the write
        // count has to start from 0.
        useWorld(std::string(R"(<fault function="DxCtrlSave" call="1" code=")") + twqz_test::hexCode(c.code) + "\"/>");
        FinishReply r = finishSingle(SingleTarget());
        EXPECT_EQ(r.error, c.error) << c.code;
        EXPECT_EQ(r.targetResult, 0) << c.code;
        EXPECT_EQ(r.flag, 0) << c.code;
        EXPECT_EQ(calls("DxCtrlSetSelfCalibrationTargetV3"), c.targetWrites) << c.code;
    }
}

TEST_F(FinishMainTest, EmulationStateAndCalibrationDataCopy)
{
    // The last argument is the emulation flag, which brings in the second save checked below.
    vora::FlexByteArray a = finishHead(kV3S, kV3P, false, 1, true);
    SingleTarget t;
    t.id = -1;
    t.write(a);
    a.writeInt(-1);
    FinishReply r = finish(a, kV3S, kV3P);
    EXPECT_EQ(r.error, 0);
    // The 3D LUT is stored switched off and switched on again.
    EXPECT_EQ(calls("DxCtrlEnable3DLUT"), 2);
    EXPECT_EQ(calls("DxCtrlSave"), 2);
    EXPECT_EQ(calls("DxCtrlCopyCalibrationData"), 1);

    // Ports 50 to 53 get no copy.
    twqz::sim::World::current()->monitor(kV3S)->setNumber("InputPort", 52);
    // The same request is sent again with the port at 52. The copy count stays at the 1 from the
    // first finish, so this one made no copy.
    r = finish(a, kV3S, kV3P);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(calls("DxCtrlCopyCalibrationData"), 1);
}

TEST_F(FinishMainTest, AColourModeMonitorReadsTheModeFlagFirst)
{
    // The head carries the extra mode flag here, and no target or correlation section follows
    // because this monitor has no self-calibration or self-correction.
    vora::FlexByteArray a = finishHead(kBareS, kBareP, true);
    FinishReply r = finish(a, kBareS, kBareP);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.targetResult, 0);
    EXPECT_EQ(r.flag, 0);
}

TEST_F(FinishMainTest, TheWrittenTargetIsWhatTheMonitorsOwnSelfCalibrationAimsAt)
{
    // The single writer writes into the slot the monitor has selected.
    ASSERT_EQ(DxCtrlSetSelfIndex(kV3S, kV3P, DxCtrlPresetMode{28}, 0), 0);
    SingleTarget t;
    t.colours.setWhiteY(200.0);
    ASSERT_EQ(finishSingle(t).targetResult, 0);
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kV3S, kV3P, 1), 0);
    // The model's self-calibration lasts 60000 ms of virtual time, so 61000 takes the clock past
    // its end without waiting.
    twqz::sim::World::current()->clock().advance(61000);
    // Starting at 1 makes the later check for 0 prove that the state was really read.
    DxCtrlSelfCalibrationState state = 1;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kV3S, kV3P, &state), 0);
    EXPECT_EQ(state, 0);
    DxCtrlSelfCalibrationResultV4 result = {};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultV4(kV3S, kV3P, &result), 0);
    EXPECT_EQ(result.error, 0);
    EXPECT_NEAR(result.whiteLuminance, 200.0, 10.0);
    EXPECT_NEAR(result.white.x, 95.05 / (95.05 + 100.0 + 108.9), 0.01);
}

TEST_F(FinishMainTest, TheTargetModeFlagFollowsTheScheduleAndTheTargetColourModes)
{
    // Sends a target list to the five-index monitor: the number of entries, the entries, then -1
    // for the correlation. An empty list is valid and leaves the targets out of the flag checks.
    auto finishList = [&](const std::vector<ListEntry>& entries) {
        vora::FlexByteArray a = finishHead(kV5S, kV5P, false);
        a.writeInt(static_cast<int32_t>(entries.size()));
        for (const ListEntry& e : entries)
            e.write(a, true);
        a.writeInt(-1);
        return finish(a, kV5S, kV5P);
    };
    FinishReply r = finishList({});
    EXPECT_EQ(r.targetResult, 0);
    // With no schedule the flag is settled early, which is why the colour mode is not even
    // queried.
    EXPECT_EQ(r.flag, 0); // no schedule yet
    EXPECT_EQ(calls("DxCtrlGetSelfCalibrationTargetColorMode"), 0);

    DxCtrlSelfCalibrationSchedule schedule = {};
    schedule.timing = 1;
    schedule.kind = 2;
    schedule.fields[0] = 24;
    ASSERT_EQ(DxCtrlSetSelfCalibrationSchedule(kV5S, kV5P, schedule), 0);
    r = finishList({});
    EXPECT_EQ(r.flag, 1);
    // A failing writer still leaves the flag to the schedule and the modes.
    ListEntry overlong;
    // The model's LUT has 1024 entries, so 1025 is the smallest length that makes the writer fail.
    overlong.lutLength = 1025;
    r = finishList({overlong});
    EXPECT_EQ(r.error, 0);
    EXPECT_CODE(TWCode::kMonitorFailure, r.targetResult);
    EXPECT_EQ(r.flag, 1);
    // The failed write must also release the self-calibration objects it created.
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);

    // The schedule is still set, so the change of the flag from 1 to 0 comes from the target
    // colour mode alone.
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetColorMode(kV5S, kV5P, 2), 0);
    r = finishList({});
    EXPECT_EQ(r.flag, 0);
}

TEST_F(FinishMainTest, ASelfCorrectionMonitorGetsTheSelfCorrectionSection)
{
    vora::FlexByteArray a = finishHead(kCorrOnlyS, kCorrOnlyP, false);
    a.writeInt(1);
    a.writeInt(5); // C1
    a.writeInt(0); // C2: not enabled, and nothing stored is enabled
    // Writes 17 values in the order the self-correction writer reads them: P, Q and R, two
    // integers, three gains and nine emulation values. Positions 3 and 4 are brightness and
    // contrast, the two integers in the run; a double there would shift everything after it.
    for (int i = 0; i < 3 + 2 + 3 + 9; ++i)
        i == 3 || i == 4 ? a.writeInt(0) : a.writeDouble(1.0, 6);
    // The stand-in keeps no execution time without self-calibration: the read
    // fails and leaves 0, so 0 is not written.
    a.writeInt(0);
    FinishReply r = finish(a, kCorrOnlyS, kCorrOnlyP);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.targetResult, 0);
    EXPECT_EQ(r.flag, 0);
    // One entry gives one read of the stored target. The entry is disabled and the stored target
    // inactive, so the setter is not called.
    EXPECT_EQ(calls("DxCtrlGetSelfCorrectionTarget"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfCorrectionTarget"), 0);
    EXPECT_EQ(calls("DxCtrlGetHIDHandle"), 0); // no correlation section
}

// The expected saves are one for the adjusted state plus one for each enabled slot: 1, 2 and 3 for
// none, one and two slots.
TEST_F(FinishMainTest, TheEmulationStateIsSavedByTheEnabledSlots)
{
    struct Case {
        bool first, second;
        int saves;
    } cases[] = {{false, false, 1}, {true, false, 2}, {true, true, 3}};
    for (const Case& c : cases) {
        // A new world per case sets the save count back to 0 and drops the slot states of the case
        // before.
        useWorld("");
        ASSERT_EQ(DxCtrlSetMediaEmuEnable(kEmuS, kEmuP, c.first, c.second), 0);
        FinishReply r = finish(finishHead(kEmuS, kEmuP, false, 0, true), kEmuS, kEmuP);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.targetResult, 0);
        EXPECT_EQ(calls("DxCtrlSave"), c.saves);
        EXPECT_EQ(calls("DxCtrlEnable3DLUT"), 0); // media emulation goes first
    }
    // Without the emulation flag only the adjusted state is saved.
    useWorld("");
    // Both slots are enabled, which gave three saves above, so the single save here is due to the
    // cleared flag.
    ASSERT_EQ(DxCtrlSetMediaEmuEnable(kEmuS, kEmuP, true, true), 0);
    finish(finishHead(kEmuS, kEmuP, false, 0, false), kEmuS, kEmuP);
    EXPECT_EQ(calls("DxCtrlSave"), 1);
}
