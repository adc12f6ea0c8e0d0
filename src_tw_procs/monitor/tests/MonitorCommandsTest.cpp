// "FlexTWHeartbeat" and the input-port commands, offered through the registry as the frame offers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWProcs.h"
#include "dxc/DxCtrl.h"
#include "monitor/MonitorLocks.h"
#include "monitor/tests/MonitorWorld.h"
#include "sim/SimClock.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsRequests.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Drives the monitor commands the way the frame does: arguments are packed into a byte array,
// offered by name to the object from CreateProcs, and the reply kept by FrameRecorder is unpacked
// again. The effect on the simulated monitors is checked through the values they hold and through
// the journal of DxCtrl calls, which startJournal begins anew. Setup calls therefore belong before
// startJournal when a test compares exact call lists. Reply fields must be read in the order the
// command writes them.
int g_connection;
// Only the address matters: a unique non-null pointer that heartbeat compares with the mediator of
// the reply.
void* const kMediator = &g_connection;

} // namespace

class MonitorCommands : public MonitorWorld {
protected:
    // The recorder is static and outlives each test, so messages left by an earlier test are
    // dropped before any are counted.
    MonitorCommands() : procs_(CreateProcs()) { FrameRecorder::clear(); }
    ~MonitorCommands() override
    {
        // The object goes first, so whatever its teardown might record is cleared as well.
        DeleteProcs(procs_);
        FrameRecorder::clear();
    }

    // Offers the command and returns its one reply.
    FrameRecorder::Message offer(const char* name, const vora::FlexByteArray& args)
    {
        return procs_test::ProcsRequests::offer(procs_, kMediator, name, args);
    }

    // Each of the four numbers is a mode for its own step. In these tests 0 requests no switch, 1
    // locks or switches off, 2 unlocks or restores, and 10 makes the key and sensing steps
    // remember the current state. A heartbeat in which no step fails answers kErrorGeneral here,
    // not 0.
    int heartbeat(const std::string& serial, const std::string& product, int osd, int selfCalibration, int glimmer,
                  int flatfield)
    {
        // The order of these writes is the command's argument format: two strings, then the modes
        // for keys, self-calibration, sensing and compensation.
        vora::FlexByteArray args;
        args.writeString(serial);
        args.writeString(product);
        args.writeInt(osd);
        args.writeInt(selfCalibration);
        args.writeInt(glimmer);
        args.writeInt(flatfield);
        auto reply = offer("FlexTWHeartbeat", args);
        EXPECT_EQ(reply.name, "FlexTWHeartbeatComplete");
        EXPECT_EQ(reply.kind, FrameRecorder::BytesAsync);
        EXPECT_EQ(reply.mediator, kMediator);
        EXPECT_EQ(reply.bytes.size(), 4u);
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        return bytes.readInt();
    }

    TWProcs* procs_;
};

TEST_F(MonitorCommands, IdleHeartbeatAlignsIndicatorsWithKeyLocks)
{
    ASSERT_EQ(DxCtrlSetKeyLockState(kFlatS, kFlatP, 1), DXC_OK);
    startJournal();
    // All modes are 0, yet the indicator step still runs, because it does not depend on them.
    EXPECT_CODE(vora::kErrorGeneral, heartbeat("", "", 0, 0, 0, 0));
    // The monitors without self-calibration, in the library's order.
    EXPECT_EQ(callsOf("DxCtrlHideIndicatorOSD"),
              (std::vector<std::string>{"30000001 RK112\t0x00000000", "40000001 RK101\t0x00000000"}));
    // One read of the key lock for each of the two monitors visited.
    EXPECT_EQ(callsOf("DxCtrlGetKeyLockState").size(), 2u);
    EXPECT_TRUE(callsOf("DxCtrlLockSelfCalibration").empty());
    EXPECT_TRUE(callsOf("DxCtrlSupportedGlimmerSense").empty());
    EXPECT_EQ(world_->monitor(kFlatS)->getNumber("IndicatorOSD"), 0);

    // A short or missing byte array runs nothing: the invalid-argument code, no monitor read again.
    FrameRecorder::clear();
    // The journal is still running, so the reads made so far are the baseline that the malformed
    // call must not raise.
    const std::size_t keyLockReads = callsOf("DxCtrlGetKeyLockState").size();
    // The call returns false and still leaves a reply, so the error code has to be taken from the
    // recorded message.
    EXPECT_FALSE(procs_->willProcBytes(kMediator, "FlexTWHeartbeat", nullptr, 0));
    ASSERT_EQ(FrameRecorder::messages().size(), 1u);
    vora::FlexByteArray reply(FrameRecorder::messages()[0].bytes.data(), 4);
    EXPECT_CODE(vora::kErrorInvalidArgument, reply.readInt());
    EXPECT_EQ(callsOf("DxCtrlGetKeyLockState").size(), keyLockReads);
}

TEST_F(MonitorCommands, HeartbeatBacksUpLocksAndRestores)
{
    // Sensing has to be on before the backup: a remembered 0 would give mode 2 nothing to restore.
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFullS, kFullP, 10, 0, 10, 0));
    EXPECT_EQ(MonitorLocks::GetInstance()->stateOf(kFullS, kFullP).glimmerSenseBackup, 1);

    startJournal();
    // Mode 1 for every step: sensing is written as 0 and the timed key lock is started with 120.
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFullS, kFullP, 1, 1, 1, 1));
    EXPECT_EQ(callsOf("DxCtrlSetGlimmerSense"), std::vector<std::string>{"10000001 RK122 0\t0x00000000"});
    EXPECT_EQ(callsOf("DxCtrlSetTimeoutKeyLock"), std::vector<std::string>{"10000001 RK122 120\t0x00000000"});
    // Every monitor with self-calibration or self-correction is locked.
    EXPECT_EQ(callsOf("DxCtrlLockSelfCalibration"),
              (std::vector<std::string>{"10000001 RK122 2 2\t0x00000000", "20000001 RK119 2 2\t0x00000000"}));
    // RK122 keeps its uniformity compensation at launch.
    EXPECT_TRUE(callsOf("DxCtrlSetFlatfieldTCStatus").empty());

    startJournal();
    // Mode 2 undoes the previous heartbeat: sensing returns to the remembered 1, a timeout of 0
    // releases the keys, and both monitors locked before are unlocked.
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFullS, kFullP, 2, 2, 2, 2));
    EXPECT_EQ(callsOf("DxCtrlSetGlimmerSense"), std::vector<std::string>{"10000001 RK122 1\t0x00000000"});
    EXPECT_EQ(callsOf("DxCtrlSetTimeoutKeyLock"), std::vector<std::string>{"10000001 RK122 0\t0x00000000"});
    EXPECT_EQ(callsOf("DxCtrlUnlockSelfCalibration").size(), 2u);
}

TEST_F(MonitorCommands, HeartbeatStopsARunningSelfCalibrationInVirtualTime)
{
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kColourS, kColourP, 1), DXC_OK);
    EXPECT_CODE(vora::kErrorGeneral, heartbeat("", "", 0, 1, 0, 0));
    // The simulated clock records the wait. A single entry shows that only the monitor with a
    // running calibration is waited for, although the lock step covers two monitors.
    EXPECT_EQ(world_->clock().waits(), std::vector<double>{10000});
    // Starting from 1 means the 0 expected below must come from the read.
    DxCtrlSelfCalibrationState state = 1;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kColourS, kColourP, &state), DXC_OK);
    EXPECT_EQ(state, 0);
}

TEST_F(MonitorCommands, UniformityCompensationOnlyForMonitorsThatSwitchItOffAtLaunch)
{
    // Three heartbeats, two writes: mode 1 writes 0, mode 2 writes 1, and mode 3 is ignored
    // without an error.
    startJournal();
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFlatS, kFlatP, 0, 0, 0, 1));
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFlatS, kFlatP, 0, 0, 0, 2));
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFlatS, kFlatP, 0, 0, 0, 3));
    EXPECT_EQ(callsOf("DxCtrlSetFlatfieldTCStatus"),
              (std::vector<std::string>{"30000001 RK112 0\t0x00000000", "30000001 RK112 1\t0x00000000"}));
}

TEST_F(MonitorCommands, FirstFailingStepIsReportedAndTheRestSkipped)
{
    world_->addFault({"DxCtrlHideIndicatorOSD", 1, DXC_E_NO_DATA});
    startJournal();
    EXPECT_CODE(vora::kErrorNoData, heartbeat(kFlatS, kFlatP, 1, 0, 1, 1));
    // Keys locked and sensing handled before the failure; the second monitor and the compensation not reached.
    EXPECT_EQ(callsOf("DxCtrlSetKeyLockState").size(), 1u);
    // One call instead of the two an idle heartbeat makes: the walk over the monitors ends at the
    // first failure.
    EXPECT_EQ(callsOf("DxCtrlHideIndicatorOSD").size(), 1u);
    EXPECT_TRUE(callsOf("DxCtrlSetFlatfieldTCStatus").empty());
    // Steps done before the failure are not rolled back, so the keys stay locked until a later
    // unlock.
    DxCtrlKeyLockState keys = 0;
    ASSERT_EQ(DxCtrlGetKeyLockState(kFlatS, kFlatP, &keys), DXC_OK);
    EXPECT_EQ(keys, 1);

    // Codes the rule counts as success do not stop it.
    world_->clearFaults();
    // The same call fails again, but with this code the heartbeat answers as if every step had
    // worked.
    world_->addFault({"DxCtrlHideIndicatorOSD", 1, DXC_E_INVALID_CONNECTION});
    EXPECT_CODE(vora::kErrorGeneral, heartbeat(kFlatS, kFlatP, 0, 0, 0, 0));
}

TEST_F(MonitorCommands, SelfCalibrateColorModeFollowsTheCurrentInput)
{
    auto mode = [&](const char* serial, const char* product) {
        vora::FlexByteArray args;
        args.writeString(serial);
        args.writeString(product);
        auto reply = offer("FlexTWGetSelfCalibrateColorMode", args);
        EXPECT_EQ(reply.name, "FlexTWGetSelfCalibrateColorModeComplete");
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        return bytes.readInt();
    };
    // The answer is derived from the current preset: 30 gives mode 4 and 29 gives mode 2.
    world_->monitor(kFullS)->setNumber("CurrentCalibrationPM", 30);
    EXPECT_EQ(mode(kFullS, kFullP), 4);
    world_->monitor(kFullS)->setNumber("CurrentCalibrationPM", 29);
    EXPECT_EQ(mode(kFullS, kFullP), 2);
    // Unreachable, or without calibration presets: 1.
    EXPECT_EQ(mode("99999999", "RK122"), 1);
    EXPECT_EQ(mode(kColourS, kColourP), 1);
}

TEST_F(MonitorCommands, SetSelfCalibrationColorModeRepliesWhetherItChanged)
{
    // The reply repeats serial and product before the number, so both strings must be read first
    // to reach the changed flag.
    auto set = [&](const char* serial, const char* product, int enable) {
        vora::FlexByteArray args;
        args.writeString(serial);
        args.writeString(product);
        args.writeInt(enable);
        auto reply = offer("FlexTWSetSelfCalibrationColorModeByCurrentInput", args);
        EXPECT_EQ(reply.name, "FlexTWSetSelfCalibrationColorModeByCurrentInputComplete");
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        EXPECT_EQ(bytes.readString(), serial);
        EXPECT_EQ(bytes.readString(), product);
        return bytes.readInt();
    };
    // The older self-calibration on preset 29: mode 2 joins the target modes.
    world_->monitor(kFullS)->setNumber("CurrentCalibrationPM", 29);
    // Two set calls follow, so the support query is made to answer 0 twice; otherwise the second
    // call would take the newer path.
    world_->addFault({"DxCtrlSupportedSelfCalibrationV5", 1, 0});
    world_->addFault({"DxCtrlSupportedSelfCalibrationV5", 2, 0});
    // An enable value of 7 adds the mode, so values other than 1 also switch it on. The repeat
    // finds the mode present and answers 0.
    EXPECT_EQ(set(kFullS, kFullP, 7), 1);
    EXPECT_EQ(set(kFullS, kFullP, 1), 0);
    int32_t bits = 0;
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetColorMode(kFullS, kFullP, &bits), DXC_OK);
    // 3 is 1 + 2: mode 2 is added beside the bit already there and does not replace it.
    EXPECT_EQ(bits, 3);

    // The fifth generation switches the enable bit and reports no change.
    world_->clearFaults();
    // Clearing the mask first proves that the bit found below was set by the command.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kFullS, kFullP, 0), DXC_OK);
    EXPECT_EQ(set(kFullS, kFullP, 1), 0);
    uint16_t mask = 0;
    ASSERT_EQ(DxCtrlGetSelfTargetEnable(kFullS, kFullP, &mask), DXC_OK);
    // The mask went from 0 to 32 while the reply said 0, so on this path a 0 does not mean that
    // nothing was written.
    EXPECT_EQ(mask, 1 << 5);

    EXPECT_EQ(set("99999999", "RK119", 1), 0);
}
