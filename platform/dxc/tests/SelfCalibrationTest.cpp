// Self-calibration through the library: V5 objects, slots, a run in world time, storage across a restart.
#include "DxcFixture.h"

#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"

using twqz::dxc::liveSelfCalObjects;

// Takes fifth-generation self-calibration through its cycle: a target object is created or fetched
// for a monitor, filled field by field and written to the slot chosen by DxCtrlSetSelfIndex, then
// a run is started and its result fetched. Objects are handles that the caller must release,
// whether created or fetched. SetUp notes how many are live and TearDown compares, so a test has
// to release all it got. The slot has to be chosen before the calls that work on the current
// target or result. The colour monitor creates no such targets and uses V3 records behind an
// index.
class SelfCalibrationTest : public DxcFixture {
protected:
    void SetUp() override { baseline_ = liveSelfCalObjects(); }
    void TearDown() override
    {
        // This also runs after an ASSERT has left a test early, so a release skipped that way
        // shows up as a second failure here.
        EXPECT_EQ(liveSelfCalObjects(), baseline_) << "a self-calibration object was not released";
    }

    // The count at the start of the test, not zero, is the reference, so a leak is charged to the
    // test that made it and not to those after it.
    std::size_t baseline_ = 0;
};

TEST_F(SelfCalibrationTest, TargetObjectsAreCountedUntilReleased)
{
    DxCtrlSelfCalTargetV5 t = DxCtrlCreateSelfCalTargetV5(kFullS, kFullP);
    ASSERT_NE(t, nullptr);
    DxCtrlSelfCalResultV5 r = DxCtrlGetCurrentSelfCalResultV5(kFullS, kFullP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(liveSelfCalObjects(), baseline_ + 2);

    // A handle is only good for its own kind, and only until released.
    uint16_t id = 7;
    // The cast gets a result handle past the compiler, so the refusal has to come from a check at
    // run time. The 7 shows that id is not written.
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetIDInt16(reinterpret_cast<DxCtrlSelfCalTargetV5>(r), &id), DXC_E_ARGUMENT);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(r), DXC_OK);
    // The second release must be refused without lowering the count again, which the baseline_ + 1
    // below confirms: t alone is left.
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(r), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlReleaseSelfCalTargetV5(nullptr), DXC_E_ARGUMENT);
    EXPECT_EQ(liveSelfCalObjects(), baseline_ + 1);
    EXPECT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);

    // A monitor without fifth-generation self-calibration hands out none.
    EXPECT_EQ(DxCtrlCreateSelfCalTargetV5(kColourS, kColourP), nullptr);
    EXPECT_EQ(DxCtrlGetCurrentSelfCalResultSettingV5(kBareS, kBareP), nullptr);
    EXPECT_EQ(liveSelfCalObjects(), baseline_);
}

TEST_F(SelfCalibrationTest, EveryTargetFieldRoundTripsAndTheSlotKeepsItAcrossARestart)
{
    // Chooses slot 1 of preset 29 for the current-target calls below.
    ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{29}, 1), DXC_OK);
    DxCtrlSelfCalTargetV5 t = DxCtrlCreateSelfCalTargetV5(kFullS, kFullP);
    ASSERT_NE(t, nullptr);
    colour white{};
    white.x = 0.3457;
    white.y = 0.3585;
    const double lut[4] = {0, 0.2, 0.6, 1};
    // 61000 does not fit a signed 16-bit integer (maximum 32767), so it comes back intact only if
    // the ID stays unsigned.
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetIDInt16(t, 61000), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetLuminance(t, 65535.0), DXC_OK);
    // 0.3 has no exact binary form. The exact comparison after the restart therefore needs the
    // store to keep doubles at full precision.
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetBlackLuminance(t, 0.3), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetWhite(t, white), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetColorTemperature(t, DXC_CT_USER), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetColorGamut(t, 255), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetGamutClipping(t, true), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetGammaIndex(t, DXC_GAMMA_USER), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetGammaValue(t, 2.4), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetLUTValue(t, lut, 4), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetHLGSystemGamma(t, 3), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetHLGClipping(t, true), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetCalPriority(t, 2), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetGammaType(t, 4), DXC_OK);
    // Refused values leave the object as it was.
    EXPECT_EQ(DxCtrlSelfCalTargetV5SetCalPriority(t, 3), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlSelfCalTargetV5SetLuminance(t, -1), DXC_E_ARGUMENT);
    // Puts the object's values into the slot. The handle is released next, so what is read after
    // the restart cannot depend on it.
    ASSERT_EQ(DxCtrlSetCurrentSelfCalTargetV5(kFullS, kFullP, t), DXC_OK);
    ASSERT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);

    reloadWorld();
    ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{29}, 1), DXC_OK);
    t = DxCtrlGetCurrentSelfCalTargetV5(kFullS, kFullP);
    ASSERT_NE(t, nullptr);
    uint16_t id = 0;
    double d = 0;
    int32_t i = 0;
    bool b = false;
    colour c{};
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetIDInt16(t, &id), DXC_OK);
    EXPECT_EQ(id, 61000);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetLuminance(t, &d), DXC_OK);
    // Also shows that the refused -1 was not taken over; the 2 read back for the priority does the
    // same for the refused 3.
    EXPECT_EQ(d, 65535.0);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetBlackLuminance(t, &d), DXC_OK);
    EXPECT_EQ(d, 0.3);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetWhite(t, &c), DXC_OK);
    EXPECT_EQ(c.x, 0.3457);
    EXPECT_EQ(c.y, 0.3585);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetColorTemperature(t, &i), DXC_OK);
    EXPECT_EQ(i, DXC_CT_USER);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetColorGamut(t, &i), DXC_OK);
    EXPECT_EQ(i, 255);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetGamutClipping(t, &b), DXC_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetGammaIndex(t, &i), DXC_OK);
    EXPECT_EQ(i, DXC_GAMMA_USER);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetGammaValue(t, &d), DXC_OK);
    EXPECT_EQ(d, 2.4);
    double back[8] = {};
    // n goes in as the room in back and comes out as the number of entries: 8 becomes 4. With room
    // for 2 the call is refused and n stays 2, so it does not tell the size needed.
    int32_t n = 8;
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetLUTValue(t, back, &n), DXC_OK);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(back[2], 0.6);
    n = 2;
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetLUTValue(t, back, &n), DXC_E_TOO_SMALL);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetHLGSystemGamma(t, &i), DXC_OK);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetHLGClipping(t, &b), DXC_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetCalPriority(t, &i), DXC_OK);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(DxCtrlSelfCalTargetV5GetGammaType(t, &i), DXC_OK);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);

    // Another slot keeps its own target.
    ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{29}, 0), DXC_OK);
    t = DxCtrlGetCurrentSelfCalTargetV5(kFullS, kFullP);
    ASSERT_EQ(DxCtrlSelfCalTargetV5GetIDInt16(t, &id), DXC_OK);
    // Slot 0 of the same preset was not written, so its target still has ID 0 and not 61000.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);
}

TEST_F(SelfCalibrationTest, ResultSettingFieldsRoundTrip)
{
    DxCtrlSelfCalResultSettingV5 r = DxCtrlCreateSelfCalResultSettingV5(kFullS, kFullP);
    ASSERT_NE(r, nullptr);
    const double gains[9] = {0.98, 0, 0, 0, 0.97, 0, 0, 0, 0.91};
    // A half, a quarter and an eighth are exact in binary, and a different value per channel
    // exposes channels that are mixed up.
    std::vector<double> red(1024, 0.5), green(1024, 0.25), blue(1024, 0.125);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetBrightness(r, 41), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetContrast(r, 90), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetGainMatrix(r, gains), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetEmulationMatrix(r, gains), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(r, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetHLGClipping(r, 1), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalResultSettingV5SetLUT(r, red.data(), green.data(), blue.data(), 1024), DXC_OK);
    ASSERT_EQ(DxCtrlSetCurrentSelfCalResultSettingV5(kFullS, kFullP, r), DXC_OK);
    ASSERT_EQ(DxCtrlReleaseSelfCalResultSettingV5(r), DXC_OK);

    r = DxCtrlGetCurrentSelfCalResultSettingV5(kFullS, kFullP);
    ASSERT_NE(r, nullptr);
    int32_t i = 0;
    signed char sc = 0;
    double m[9] = {};
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetBrightness(r, &i), DXC_OK);
    EXPECT_EQ(i, 41);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetContrast(r, &i), DXC_OK);
    EXPECT_EQ(i, 90);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetGainMatrix(r, m), DXC_OK);
    EXPECT_EQ(m[8], 0.91);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(r, m), DXC_OK);
    EXPECT_EQ(m[4], 0.97);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(r, &i), DXC_OK);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetHLGClipping(r, &sc), DXC_OK);
    EXPECT_EQ(sc, 1);
    std::vector<double> rr(1024), gg(1024), bb(1024);
    // Success is the number of entries and not DXC_OK. A table of 1024 is not resampled to fit 256
    // places: that call is refused.
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetLUT(r, rr.data(), gg.data(), bb.data(), 1024), 1024);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetLUT(r, rr.data(), gg.data(), bb.data(), 256), DXC_E_TOO_SMALL);
    EXPECT_EQ(rr[5], 0.5);
    EXPECT_EQ(gg[5], 0.25);
    EXPECT_EQ(bb[1023], 0.125);
    // The gamma value is not set above, so it reads 0.0; starting from -1 shows that the call
    // wrote it.
    double gv = -1;
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5GetGammaValue(r, &gv), DXC_OK);
    EXPECT_EQ(gv, 0.0);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultSettingV5(r), DXC_OK);
}

TEST_F(SelfCalibrationTest, StartedRunFinishesInWorldTimeAndWritesTheEnabledSlot)
{
    ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{28}, 0), DXC_OK);
    DxCtrlSelfCalTargetV5 t = DxCtrlGetCurrentSelfCalTargetV5(kFullS, kFullP);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetLuminance(t, 150), DXC_OK);
    ASSERT_EQ(DxCtrlSelfCalTargetV5SetIDInt16(t, 61000), DXC_OK);
    ASSERT_EQ(DxCtrlSetCurrentSelfCalTargetV5(kFullS, kFullP, t), DXC_OK);
    ASSERT_EQ(DxCtrlReleaseSelfCalTargetV5(t), DXC_OK);

    // Locked, the monitor refuses to start.
    ASSERT_EQ(DxCtrlLockSelfCalibration(kFullS, kFullP, 2, 2), DXC_OK);
    EXPECT_EQ(DxCtrlSetSelfCalibrationState(kFullS, kFullP, 1), DXC_E_FAILURE);
    ASSERT_EQ(DxCtrlUnlockSelfCalibration(kFullS, kFullP, 2), DXC_OK);

    // The same call succeeds once unlocked, so the lock alone caused the refusal.
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kFullS, kFullP, 1), DXC_OK);
    DxCtrlSelfCalibrationState state = 0;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), DXC_OK);
    EXPECT_EQ(state, 1);
    // The state is 1 right after the start and 0 after this wait, so the run ends because world
    // time moves on, with no call to finish it.
    twqz::sim::wait(60000);
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), DXC_OK);
    EXPECT_EQ(state, 0);

    DxCtrlSelfCalResultV5 r = DxCtrlGetCurrentSelfCalResultV5(kFullS, kFullP);
    ASSERT_NE(r, nullptr);
    // -7 is neither 0, for a finished run, nor -1, for a slot without a result, so it cannot pass
    // for either.
    int32_t error = -7;
    colour white{}, black{};
    EXPECT_EQ(DxCtrlSelfCalResultV5GetError(r, &error), DXC_OK);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(DxCtrlSelfCalResultV5GetWhite(r, &white), DXC_OK);
    // The measured white may miss the target of 150 by 10 percent, so 135 to 165 passes.
    EXPECT_NEAR(white.Y, 150, 15);
    EXPECT_EQ(DxCtrlSelfCalResultV5GetBlack(r, &black), DXC_OK);
    EXPECT_GT(black.Y, 0);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(r), DXC_OK);

    DxCtrlSelfCalibrationClockTime when{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultTime(kFullS, kFullP, &when), DXC_OK);
    // A fixed year can be expected because the time comes from the world's clock and not from the
    // machine's.
    EXPECT_EQ(when.year, 2026);
    EXPECT_EQ(when.minute, 1);
    unsigned hours = 0;
    ASSERT_EQ(DxCtrlGetCalibrationExecutionTime(kFullS, kFullP, &hours), DXC_OK);
    EXPECT_EQ(hours, 1000u);

    // The slot of another preset was not enabled and holds no result.
    ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{30}, 0), DXC_OK);
    // A slot without a result still hands out an object, with error -1, and that has to be
    // released too.
    r = DxCtrlGetCurrentSelfCalResultV5(kFullS, kFullP);
    EXPECT_EQ(DxCtrlSelfCalResultV5GetError(r, &error), DXC_OK);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(r), DXC_OK);
}

TEST_F(SelfCalibrationTest, FirstFormScheduleReportsTheNextRunAndColourMonitorsUseV3Records)
{
    DxCtrlSelfCalibrationSchedule sch{};
    sch.timing = 1;
    sch.kind = 1;      // weekly
    sch.fields[0] = 1; // every week
    sch.fields[1] = 3; // Wednesday
    sch.fields[2] = 9;
    sch.fields[3] = 30;
    sch.nextYear = 1999; // the monitor's to fill
    ASSERT_EQ(DxCtrlSetSelfCalibrationSchedule(kColourS, kColourP, sch), DXC_OK);
    DxCtrlSelfCalibrationSchedule back{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationSchedule(kColourS, kColourP, &back), DXC_OK);
    // The first Wednesday of 2026 is 7 January. The 1999 passed in was replaced, so the next date
    // comes from the monitor.
    EXPECT_EQ(back.nextYear, 2026);
    EXPECT_EQ(back.nextMonth, 1);
    EXPECT_EQ(back.nextDay, 7);

    ASSERT_EQ(DxCtrlSetSelfTargetIndex(kColourS, kColourP, 1), DXC_OK);
    DxCtrlSelfCalibrationTargetV3 target{};
    target.active = 1;
    target.targetID = 61000;
    target.luminance = 100;
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(kColourS, kColourP, target), DXC_OK);
    ASSERT_EQ(DxCtrlSetSelfTargetIndex(kColourS, kColourP, 0), DXC_OK);
    DxCtrlSelfCalibrationTargetV3 other{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetV3(kColourS, kColourP, &other), DXC_OK);
    // Record 0 is read between writing and reading record 1: had the index been ignored, 61000
    // would already appear here.
    EXPECT_EQ(other.targetID, 0);
    ASSERT_EQ(DxCtrlSetSelfTargetIndex(kColourS, kColourP, 1), DXC_OK);
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetV3(kColourS, kColourP, &other), DXC_OK);
    EXPECT_EQ(other.targetID, 61000);
    EXPECT_EQ(other.luminance, 100);
}
