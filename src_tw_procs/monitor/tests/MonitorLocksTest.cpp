// Key locks, ambient sensing, self-calibration lock and compensation switches, remembered per monitor.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dxc/DxCtrl.h"
#include "monitor/MonitorLocks.h"
#include "monitor/ScreenStateController.h"
#include "monitor/tests/MonitorWorld.h"
#include "sim/SimClock.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

// Calls MonitorLocks directly and checks how it switches key locks, ambient sensing,
// self-calibration and temperature compensation. For sensing and permanent key locks the path is
// backup, then disable or lock, then restore or unlock: the backup reads the monitor and remembers
// the value under serial and product, and the undoing call writes only if that value allows it.
// The memory sits in one shared instance, so tests take a fresh backup before relying on it.
// Outcomes are read from the simulated monitors, from stateOf and from the journal of DxCtrl
// calls.
class MonitorLocksTest : public MonitorWorld {
protected:
    MonitorLocks& locks = *MonitorLocks::GetInstance();

    int32_t keyLock(const char* s, const char* p)
    {
        // -1 is neither locked nor unlocked, so a read that stores nothing cannot pass for a real
        // state.
        DxCtrlKeyLockState state = -1;
        EXPECT_EQ(DxCtrlGetKeyLockState(s, p, &state), DXC_OK);
        return state;
    }
    int glimmer(const char* s, const char* p)
    {
        // 9 serves the same purpose here, since the tests expect only 0 or 1.
        uint8_t v = 9;
        EXPECT_EQ(DxCtrlGetGlimmerSense(s, p, &v), DXC_OK);
        return v;
    }
};

TEST_F(MonitorLocksTest, TimedKeyLockIsUsedWhereTheMonitorHasIt)
{
    startJournal();
    // No backup is taken first: a timed lock is started with 120 and released with 0, whatever was
    // remembered.
    EXPECT_EQ(locks.LockOSD(kFullS, kFullP), 0);
    EXPECT_EQ(locks.UnlockOSD(kFullS, kFullP), 0);
    EXPECT_EQ(callsOf("DxCtrlSetTimeoutKeyLock"),
              (std::vector<std::string>{"10000001 RK122 120\t0x00000000", "10000001 RK122 0\t0x00000000"}));
    EXPECT_TRUE(callsOf("DxCtrlSetKeyLockState").empty());
}

TEST_F(MonitorLocksTest, PermanentKeyLockIsSetOnceAndUnlockedOnlyWhenItWasUnlocked)
{
    // Remembers the keys as unlocked, which is what later permits UnlockOSD to write.
    ASSERT_EQ(locks.BackupOSDLockState(kColourS, kColourP), 0);
    startJournal();
    EXPECT_EQ(locks.LockOSD(kColourS, kColourP), 0);
    // The second lock finds the keys already locked and writes nothing, hence the single call
    // below.
    EXPECT_EQ(locks.LockOSD(kColourS, kColourP), 0);
    EXPECT_EQ(callsOf("DxCtrlSetKeyLockState").size(), 1u);
    EXPECT_EQ(keyLock(kColourS, kColourP), 1);
    // The current state is tracked apart from the backup and follows each lock and unlock.
    EXPECT_EQ(locks.stateOf(kColourS, kColourP).osdLockCurrent, 1);
    EXPECT_EQ(locks.UnlockOSD(kColourS, kColourP), 0);
    EXPECT_EQ(keyLock(kColourS, kColourP), 0);
    EXPECT_EQ(locks.stateOf(kColourS, kColourP).osdLockCurrent, 0);

    // Locked before the backup: the unlock leaves the keys locked.
    ASSERT_EQ(DxCtrlSetKeyLockState(kColourS, kColourP, 1), DXC_OK);
    ASSERT_EQ(locks.BackupOSDLockState(kColourS, kColourP), 0);
    startJournal();
    EXPECT_EQ(locks.LockOSD(kColourS, kColourP), 0);
    EXPECT_EQ(locks.UnlockOSD(kColourS, kColourP), 0);
    // Neither call writes: the lock finds the keys locked already, and the unlock sees a backup of
    // 1.
    EXPECT_TRUE(callsOf("DxCtrlSetKeyLockState").empty());
    EXPECT_EQ(keyLock(kColourS, kColourP), 1);
}

TEST_F(MonitorLocksTest, AmbientSensingIsRestoredOnlyWhenItWasOn)
{
    // Found off: nothing to restore.
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 0), DXC_OK);
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFullS, kFullP), 0);
    startJournal();
    // With sensing already off, disabling needs no write either.
    EXPECT_EQ(locks.DisableGlimmerSense(kFullS, kFullP), 0);
    EXPECT_EQ(locks.RestoreGlimmerSense(kFullS, kFullP), 0);
    EXPECT_TRUE(callsOf("DxCtrlSetGlimmerSense").empty());

    // Found on: switched off, back on, and off again.
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    // A new backup replaces the 0 remembered above; without it the restore would leave sensing
    // off.
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFullS, kFullP), 0);
    EXPECT_EQ(locks.DisableGlimmerSense(kFullS, kFullP), 0);
    EXPECT_EQ(glimmer(kFullS, kFullP), 0);
    EXPECT_EQ(locks.RestoreGlimmerSense(kFullS, kFullP), 0);
    EXPECT_EQ(glimmer(kFullS, kFullP), 1);
    // A restore does not end the cycle: sensing can be disabled again without another backup.
    EXPECT_EQ(locks.DisableGlimmerSense(kFullS, kFullP), 0);
    EXPECT_EQ(glimmer(kFullS, kFullP), 0);
}

TEST_F(MonitorLocksTest, RememberedStatesBelongToTheirMonitor)
{
    // Sensing on at one monitor and off at another; keys locked at one and not at the other.
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFlatS, kFlatP, 0), DXC_OK);
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFullS, kFullP), 0);
    // The two monitors get opposite values on purpose, so a mix-up between their memories would
    // show.
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFlatS, kFlatP), 0);
    ASSERT_EQ(DxCtrlSetKeyLockState(kColourS, kColourP, 1), DXC_OK);
    ASSERT_EQ(locks.BackupOSDLockState(kColourS, kColourP), 0);
    ASSERT_EQ(locks.BackupOSDLockState(kFlatS, kFlatP), 0);

    startJournal();
    EXPECT_EQ(locks.DisableGlimmerSense(kFullS, kFullP), 0);
    EXPECT_EQ(locks.RestoreGlimmerSense(kFlatS, kFlatP), 0);
    // With one memory for all monitors, the later backup of 0 from kFlatS would let this call
    // unlock the keys. The monitor's own backup is 1, so they stay locked.
    EXPECT_EQ(locks.UnlockOSD(kColourS, kColourP), 0);
    EXPECT_EQ(glimmer(kFullS, kFullP), 0);
    EXPECT_EQ(glimmer(kFlatS, kFlatP), 0);
    EXPECT_EQ(keyLock(kColourS, kColourP), 1);
    EXPECT_EQ(callsOf("DxCtrlSetGlimmerSense"), std::vector<std::string>{"10000001 RK122 0\t0x00000000"});
    EXPECT_TRUE(callsOf("DxCtrlSetKeyLockState").empty());

    // The same serial with another product is another monitor.
    EXPECT_EQ(locks.stateOf(kColourS, kColourP).osdLockBackup, 1);
    // A serial and product pair that was never backed up reads as 0.
    EXPECT_EQ(locks.stateOf(kColourS, "RK120").osdLockBackup, 0);
}

TEST_F(MonitorLocksTest, FailedBackupKeepsWhatWasRemembered)
{
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFullS, kFullP), 0);
    // The earlier backup succeeded, so the fault hits only the repeat, and the remembered 1 must
    // survive for a later restore.
    world_->addFault({"DxCtrlGetGlimmerSense", 1, DXC_E_FAILURE});
    EXPECT_CODE(vora::kErrorGeneral, locks.BackupGlimmerSenseState(kFullS, kFullP));
    EXPECT_EQ(locks.stateOf(kFullS, kFullP).glimmerSenseBackup, 1);
    EXPECT_CODE(vora::kErrorGeneral, locks.BackupOSDLockState("99999999", "RK122"));
}

TEST_F(MonitorLocksTest, ABackupReadWithoutAValueFailsAndKeepsWhatWasRemembered)
{
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSetKeyLockState(kColourS, kColourP, 1), DXC_OK);
    ASSERT_EQ(locks.BackupGlimmerSenseState(kFullS, kFullP), 0);
    ASSERT_EQ(locks.BackupOSDLockState(kColourS, kColourP), 0);
    // With these two codes the read yields no value to remember. The backup reports
    // kReadWithoutValue, unlike the plain failure above, which comes back as kErrorGeneral.
    for (int32_t code : {DXC_E_TIMEOUT, DXC_E_INVALID_CONNECTION}) {
        SCOPED_TRACE(twqz_test::hexCode(code));
        // Drops the faults of the previous round, so each round meets only its own code.
        world_->clearFaults();
        world_->addFault({"DxCtrlGetGlimmerSense", 1, code});
        world_->addFault({"DxCtrlGetKeyLockState", 1, code});
        EXPECT_CODE(kReadWithoutValue, locks.BackupGlimmerSenseState(kFullS, kFullP));
        EXPECT_CODE(kReadWithoutValue, locks.BackupOSDLockState(kColourS, kColourP));
        EXPECT_EQ(locks.stateOf(kFullS, kFullP).glimmerSenseBackup, 1);
        EXPECT_EQ(locks.stateOf(kColourS, kColourP).osdLockBackup, 1);
    }
    world_->clearFaults();
}

TEST_F(MonitorLocksTest, SelfCalibrationIsStoppedAndWaitedForBeforeTheLock)
{
    startJournal();
    EXPECT_EQ(locks.LockSelfCalibration(kFullS, kFullP), 0);
    // No calibration is running, so the lock is taken without stopping anything or waiting.
    EXPECT_TRUE(world_->clock().waits().empty());
    EXPECT_EQ(callsOf("DxCtrlLockSelfCalibration"), std::vector<std::string>{"10000001 RK122 2 2\t0x00000000"});
    EXPECT_TRUE(callsOf("DxCtrlSetSelfCalibrationState").empty());
    EXPECT_EQ(locks.UnlockSelfCalibration(kFullS, kFullP), 0);
    EXPECT_EQ(callsOf("DxCtrlUnlockSelfCalibration").size(), 1u);

    // Started before the journal, so this write does not appear in the exact call list below.
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kFullS, kFullP, 1), DXC_OK);
    startJournal();
    EXPECT_EQ(locks.LockSelfCalibration(kFullS, kFullP), 0);
    // The order is the point: read the state, stop the calibration, wait, then lock. The state is
    // read once and not polled, so the full wait of 10000 passes before the lock.
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlGetSelfCalibrationState", "DxCtrlSetSelfCalibrationState",
                                                 "wait", "DxCtrlLockSelfCalibration"}));
    EXPECT_EQ(callsOf("DxCtrlSetSelfCalibrationState").at(0), "10000001 RK122 0\t0x00000000");
    EXPECT_EQ(world_->clock().waits(), std::vector<double>{10000});
    DxCtrlSelfCalibrationState state = 1;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), DXC_OK);
    EXPECT_EQ(state, 0);
}

TEST_F(MonitorLocksTest, CompensationSwitchesAndTheirWait)
{
    startJournal();
    EXPECT_EQ(locks.DisableFlatfieldTemperatureCompensation(kFlatS, kFlatP), 0);
    EXPECT_EQ(locks.EnableFlatfieldTemperatureCompensation(kFlatS, kFlatP), 0);
    EXPECT_EQ(callsOf("DxCtrlSetFlatfieldTCStatus"),
              (std::vector<std::string>{"30000001 RK112 0\t0x00000000", "30000001 RK112 1\t0x00000000"}));

    startJournal();
    // The last argument is the wait, which starts only after both switches have been written.
    EXPECT_EQ(locks.EnableFlatfieldAndGammaTemperatureCompensation(kFullS, kFullP, 6000), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlSetFlatfieldTCStatus", "DxCtrlSetGammaTCStatus", "wait"}));
    EXPECT_EQ(world_->clock().waits(), std::vector<double>{6000});

    // A failing switch returns at once, without the wait.
    world_->clock().clearWaits();
    // No fault is injected here: the switch fails on this monitor by itself, and its code is
    // returned.
    EXPECT_CODE(vora::kErrorGeneral, locks.EnableFlatfieldAndGammaTemperatureCompensation(kBareS, kBareP, 6000));
    EXPECT_TRUE(world_->clock().waits().empty());

    ScreenStateController::GetInstance()->DisableScreenPowerSaver();
    ScreenStateController::GetInstance()->RestoreScreenPowerState();
    EXPECT_EQ(ScreenStateController::GetInstance(), ScreenStateController::GetInstance());
}

TEST_F(MonitorLocksTest, HeartbeatsOfTwoConnectionsKeepTheirMonitorsApart)
{
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFullS, kFullP, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSetGlimmerSense(kFlatS, kFlatP, 0), DXC_OK);
    // Results are not checked inside the threads; the final states tell. Each round backs up
    // first, so if one restore were lost through a mix-up, the next backup would remember 0 and
    // sensing at kFullS would stay off to the end.
    auto work = [&](const char* s, const char* p) {
        for (int i = 0; i < 10; ++i) {
            locks.BackupGlimmerSenseState(s, p);
            locks.DisableGlimmerSense(s, p);
            locks.RestoreGlimmerSense(s, p);
        }
    };
    std::thread a(work, kFullS, kFullP);
    std::thread b(work, kFlatS, kFlatP);
    // Both threads must have finished before the states are read, or a check could fall between a
    // disable and its restore.
    a.join();
    b.join();
    EXPECT_EQ(glimmer(kFullS, kFullP), 1);
    EXPECT_EQ(glimmer(kFlatS, kFlatP), 0);
    // Each memory still holds its own monitor's starting value after ten interleaved rounds.
    EXPECT_EQ(locks.stateOf(kFullS, kFullP).glimmerSenseBackup, 1);
    EXPECT_EQ(locks.stateOf(kFlatS, kFlatP).glimmerSenseBackup, 0);
}
