/*
 * Drives the C interface in-process against fake monitor and sensor controls. Tests set values
 * through the exported functions and read them back from the calibrator object behind the handle,
 * so both sides of the boundary are checked. A run takes its readings from panelMeasure, which
 * computes them from the patch colour, while noPatch shows nothing. Progress callbacks serve as
 * fixed points in a run at which another thread calls the interface. The tables in a calibration
 * result outlive their calibrator, so tests that fetch one hand its three tables to
 * MCLUTRefManager afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "MCCalibrationModeCalibrator.h"
#include "MCLUTRefManager.h"
#include "MCStandardModeCalibrator.h"
#include "logic/tests/FakeMonitorControl.h"
#include "logic/tests/FakeSensorControl.h"
#include "tests/CalibratorTestSupport.h"
#include "tseq/MCInterface.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using Feature = MCMonitorControl::Feature;

// Readings that depend on the patch, so every step of a sequence gets through.
DxError panelMeasure(void*, colour patch, colour* result, void*)
{
    // Each channel gets a 2.2 power curve and its own XYZ weights, over a small black offset.
    // White gives Y = 0.2 + 38 + 145 + 12 = 195.2, a half gray about 0.2 + 195 * 0.218 = 42.6, and
    // black 0.2, so brighter patches read brighter.
    const double r = std::pow(patch.red, 2.2), g = std::pow(patch.green, 2.2), b = std::pow(patch.blue, 2.2);
    result->X = 0.2 + 82.0 * r + 35.0 * g + 33.0 * b;
    result->Y = 0.2 + 38.0 * r + 145.0 * g + 12.0 * b;
    result->Z = 0.25 + 1.0 * r + 20.0 * g + 180.0 * b;
    return 0;
}

// Success without showing anything is enough here, because panelMeasure works from the colour it
// is handed and not from a screen.
DxError noPatch(DxBool, const char*, const char*, void*, const colour*, void*) { return 0; }

class InterfaceTest : public ::testing::Test {
protected:
    // The nine values form an identity matrix, which reads the same by rows or by columns.
    InterfaceTest() { dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
    FakeMonitorControl dx;
    // Each scope is declared after the fake it points to. Members are destroyed in reverse order,
    // so a scope ends while its fake still exists; swapping the two would leave it with a dangling
    // pointer.
    ScopedMonitorControl scope{&dx};
    FakeSensorControl md;
    ScopedSensorControl sensorScope{&md};
};

// With a null handle, execute, cancel and the result getters answer InvalidArgument, the running
// query answers 0, and the table accessors give size 0 and a null pointer. The setters and the
// release return nothing, so for them the test is simply that the calls come back.
TEST_F(InterfaceTest, NullHandlesAreAnsweredNotFollowed)
{
    MCCalibrationResult r{};
    MCStandardModeCalibrationResult sr{};
    colour w{};
    MCPQR pqr{};
    unsigned count = 0;
    MCCandelaMapResult entry{};
    EXPECT_CODE(MCCode::InvalidArgument, MCExecuteCalibration(nullptr));
    EXPECT_CODE(MCCode::InvalidArgument, MCCancelCalibration(nullptr));
    EXPECT_EQ(MCIsCalibrationRunning(nullptr), 0);
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCalibrationResult(nullptr, &r));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetWhiteXYZAfterWhiteAdjustment(nullptr, &w));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetStandardModeCalibrationResult(nullptr, &sr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetPQRResult(nullptr, &pqr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCandelaMapResultForStandardModeCalibration(nullptr, &entry, &count));
    EXPECT_EQ(MCLUTGetSize(nullptr), 0ul);
    EXPECT_EQ(MCLUTGetData(nullptr), nullptr);
    // Setters do nothing.
    const double table[2] = {0, 1};
    const unsigned tones[1] = {128};
    MCHLGSystemGamma hlg{2};
    MCHLGSystemGammaClipping clip{1};
    MCSetTargetPolicy(nullptr, 0);
    MCSetTargetBrightness(nullptr, MCBrightness{1, 0});
    MCSetTargetBlackLevel(nullptr, MCBlackLevel{});
    MCSetTargetWhite(nullptr, colour{});
    MCSetTargetGamma(nullptr, 0, 1, 2.2, table, 2);
    MCSetTargetGamut(nullptr, MCGamut{}, 1);
    MCSetTargetHLGSystemGamma(nullptr, &hlg);
    MCSetTargetHLGSystemGammaClipping(nullptr, &clip);
    MCSetAdvancedSettingsHue(nullptr, 1);
    MCSetAdvancedSettingsSaturation(nullptr, 1);
    MCSetAdvancedSettingsBlackLevel(nullptr, MCAdvancedSettingsBlackLevel{});
    MCSetAdvancedSettings6ColorHue(nullptr, MC6ColorValue{});
    MCSetAdvancedSettings6ColorSaturation(nullptr, MC6ColorValue{});
    MCSetAdvancedSettings6ColorLightness(nullptr, MC6ColorValue{});
    MCSetGrayBalanceTones(nullptr, tones, 1);
    MCSetMinimumAdjustBrightnessForPolicyStandard(nullptr, 1.0);
    MCSetBrightnessForStandardModeCalibration(nullptr, MCBrightness{});
    MCSetCandelaMapTargetForStandardModeCalibration(nullptr, table, 2);
    MCSetBaseCallback(nullptr, noPatch, panelMeasure, nullptr, nullptr);
    MCSetCheckPrecisionCallback(nullptr, nullptr, nullptr, nullptr);
    MCSetSwingSensorCallback(nullptr, nullptr, nullptr);
    MCReleaseCalibrator(nullptr);
    EXPECT_EQ(MCGetLibraryVersion(), 0x02030003u);
}

// Separates two kinds of refusal. A null output or a calibrator of the wrong mode is
// InvalidArgument, whatever its state; a proper request to a calibrator that has not run yet is
// Missing.
TEST_F(InterfaceTest, NullOutputsAndCalibratorsOfTheOtherKind)
{
    MCCalibratorRef cal = MCCreateCalibrator(nullptr, nullptr, nullptr, 0);
    MCCalibratorRef std = MCCreateStandardModeCalibrator("S", "RK120", nullptr, 0);
    ASSERT_NE(cal, nullptr);
    ASSERT_NE(std, nullptr);
    // The calibrator was created with a null serial, which is kept as an empty string, so the
    // accessor still returns a readable pointer.
    EXPECT_STREQ(cal->serial(), "");
    MCCalibrationResult r{};
    MCStandardModeCalibrationResult sr{};
    colour w{};
    unsigned count = 0;
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCalibrationResult(cal, nullptr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCalibrationResult(std, &r));
    EXPECT_CODE(MCCode::Missing, MCGetCalibrationResult(cal, &r));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetWhiteXYZAfterWhiteAdjustment(cal, nullptr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetWhiteXYZAfterWhiteAdjustment(std, &w));
    EXPECT_CODE(MCCode::Missing, MCGetWhiteXYZAfterWhiteAdjustment(cal, &w));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetStandardModeCalibrationResult(std, nullptr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetStandardModeCalibrationResult(cal, &sr));
    EXPECT_CODE(MCCode::Missing, MCGetStandardModeCalibrationResult(std, &sr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetPQRResult(cal, nullptr));
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCandelaMapResultForStandardModeCalibration(cal, nullptr, &count));
    // Here the count pointer is null, which is an error. In the next call only the entries are
    // null, which is the valid way to ask for the count, so that one gets as far as Missing.
    EXPECT_CODE(MCCode::InvalidArgument, MCGetCandelaMapResultForStandardModeCalibration(std, nullptr, nullptr));
    EXPECT_CODE(MCCode::Missing, MCGetCandelaMapResultForStandardModeCalibration(std, nullptr, &count));
    EXPECT_CODE(MCCode::Missing, MCCancelCalibration(cal)); // idle
    EXPECT_EQ(MCIsCalibrationRunning(cal), 0);
    MCReleaseCalibrator(cal);
    MCReleaseCalibrator(std);
}

// Checks what each setter leaves in the target, including null tables, null structures and setters
// that belong to the other mode.
TEST_F(InterfaceTest, TargetSettersReachTheTarget)
{
    MCCalibratorRef c = MCCreateCalibrator("S", "RK120", nullptr, 0);
    const double table[3] = {0.0, 0.5, 1.0};
    // Channel 0 addresses all three channels at once: red and blue are both seen to take the 2.4.
    MCSetTargetGamma(c, 0, 0, 2.4, nullptr, 0);
    EXPECT_EQ(c->target().gamma.blue.gamma, 2.4);
    EXPECT_EQ(c->target().gamma.red.gamma, 2.4);
    // Channel 2 is green alone. It receives the three table entries, while red keeps type 0 from
    // the call before.
    MCSetTargetGamma(c, 2, 1, 1.0, table, 3);
    EXPECT_EQ(c->target().gamma.green.table.size(), 3u);
    EXPECT_EQ(c->target().gamma.red.type, 0);
    // Channel 3 is blue. A null table with a count of 3 leaves the table empty, so the count alone
    // must never cause a read.
    MCSetTargetGamma(c, 3, 1, 1.0, nullptr, 3);
    EXPECT_TRUE(c->target().gamma.blue.table.empty());

    MCGamut g{};
    g.red.x = 0.64;
    // The flag is taken as a truth value: 5 is stored as true.
    MCSetTargetGamut(c, g, 5);
    EXPECT_TRUE(c->target().gamut.clipping);
    EXPECT_EQ(c->target().gamut.gamut.red.x, 0.64);

    MCHLGSystemGamma hlg{3};
    MCSetTargetHLGSystemGamma(c, &hlg);
    EXPECT_EQ(c->target().hlgSystemGamma.value, 3);
    // Null takes the setting away again, so the target can tell "not set" from a value such as the
    // 3 stored above.
    MCSetTargetHLGSystemGamma(c, nullptr);
    EXPECT_FALSE(c->target().hlgSystemGamma.value);

    MCSetAdvancedSettingsBlackLevel(c, MCAdvancedSettingsBlackLevel{1, 2, 3});
    EXPECT_EQ(c->target().advancedSettings.blackLevel->green, 2);
    const unsigned tones[2] = {64, 192};
    MCSetGrayBalanceTones(c, tones, 2);
    EXPECT_EQ(c->grayBalanceTones(), (std::vector<unsigned>{64, 192}));
    // As with the gamma table, null with a nonzero count clears the list instead of reading two
    // entries.
    MCSetGrayBalanceTones(c, nullptr, 2);
    EXPECT_TRUE(c->grayBalanceTones().empty());
    MCSetMinimumAdjustBrightnessForPolicyStandard(c, 80.0);
    EXPECT_EQ(c->minimumAdjustBrightness(), 80.0);
    // Standard-mode setters leave a calibration-mode calibrator alone.
    MCSetBrightnessForStandardModeCalibration(c, MCBrightness{1, 0.0});
    // The ignored call passed type 1, so finding type 2 here shows that the calibrator's own
    // brightness was not overwritten.
    EXPECT_EQ(c->target().brightness.type, 2);
    MCReleaseCalibrator(c);

    MCCalibratorRef s = MCCreateStandardModeCalibrator("S", "RK107", nullptr, 0);
    // This value is present before any setter has been called, so it comes from creating the
    // calibrator.
    EXPECT_EQ(s->target().brightness.value, 106.25);
    MCSetBrightnessForStandardModeCalibration(s, MCBrightness{2, 150.0});
    EXPECT_EQ(s->target().brightness.value, 150.0);
    // The gray balance tones belong to calibration mode; a standard-mode calibrator accepts the
    // call and keeps its list empty.
    MCSetGrayBalanceTones(s, tones, 2);
    EXPECT_TRUE(s->grayBalanceTones().empty());
    const double ratios[2] = {1.0, 0.5};
    MCSetCandelaMapTargetForStandardModeCalibration(s, ratios, 2);
    // The handle points to the common base, and the candela map target is reached through the
    // derived type.
    EXPECT_EQ(dynamic_cast<MCStandardModeCalibrator*>(s)->candelaMapTarget().size(), 2u);
    MCReleaseCalibrator(s);
}

// A run needs both the patch and the measure callback, while the progress callback may be null.
TEST_F(InterfaceTest, ExecuteNeedsBothCallbacks)
{
    MCCalibratorRef c = MCCreateCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(c, noPatch, nullptr, nullptr, nullptr);
    EXPECT_CODE(MCCode::Missing, MCExecuteCalibration(c));
    // An empty journal shows that the missing callback was noticed before anything was done to the
    // monitor.
    EXPECT_TRUE(dx.journal.empty());
    // With both and no progress callback it runs to the end.
    MCSetBaseCallback(c, noPatch, panelMeasure, nullptr, nullptr);
    EXPECT_EQ(MCExecuteCalibration(c), 0);
    MCCalibrationResult r{};
    ASSERT_EQ(MCGetCalibrationResult(c, &r), 0);
    // Flags of 0 give 256 entries per table; the library test passes flags 2 and gets 1024.
    EXPECT_EQ(MCLUTGetSize(r.lutR), 256ul);
    EXPECT_NE(MCLUTGetData(r.lutB), nullptr);
    colour w{};
    EXPECT_EQ(MCGetWhiteXYZAfterWhiteAdjustment(c, &w), 0);
    EXPECT_GT(w.Y, 0.0);
    MCPQR pqr{};
    EXPECT_CODE(MCCode::Missing, MCGetPQRResult(c, &pqr)); // no flag bit 0
    MCReleaseCalibrator(c);
    // The tables of the last result outlive the calibrator.
    EXPECT_EQ(MCLUTGetSize(r.lutR), 256ul);
    // Once the calibrator is gone nothing else in this test gives the tables back, so each of the
    // three is released here by hand.
    MCLUTRefManager::Inst().release(r.lutR);
    MCLUTRefManager::Inst().release(r.lutG);
    MCLUTRefManager::Inst().release(r.lutB);
}

// Carries the handle into the progress callback and the second thread's answers out of it. The
// fields need no lock: the callback joins the thread before it returns, so every write happens
// before the test reads.
struct RunControl {
    MCCalibratorRef c = nullptr;
    DxError second = 0;
    DxBool running = 0;
    DxError cancel = 0;
    bool done = false;
};

// At code 10 of the outer run it tries a second run, a running query and a cancel from another
// thread. The done flag limits this to one attempt even if code 10 is reported again.
DxBool secondRun(MCProgress code, const colour*, const colour*, void* user)
{
    auto* rc = static_cast<RunControl*>(user);
    if (code == 10 && !rc->done) {
        rc->done = true;
        // Another thread while this run is in progress.
        std::thread t([rc] {
            rc->second = MCExecuteCalibration(rc->c);
            rc->running = MCIsCalibrationRunning(rc->c);
            rc->cancel = MCCancelCalibration(rc->c);
        });
        // Waiting here means the cancel has been requested before the outer run goes on. It also
        // checks locking: if the run held a lock across its callbacks that these three calls need,
        // the join would never return.
        t.join();
    }
    // The same value the other progress callbacks return from runs that complete, so the Cancelled
    // seen by the test comes from MCCancelCalibration and not from this answer.
    return 1;
}

// The second execute is refused with AlreadyRunning and does not disturb the first. The cancel
// itself answers 0 at once; the outcome, Cancelled, is returned by the execute call that was under
// way.
TEST_F(InterfaceTest, SecondRunFromAnotherThreadAndCancel)
{
    RunControl rc;
    rc.c = MCCreateStandardModeCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(rc.c, noPatch, panelMeasure, secondRun, &rc);
    EXPECT_CODE(MCCode::Cancelled, MCExecuteCalibration(rc.c));
    EXPECT_CODE(MCCode::AlreadyRunning, rc.second);
    EXPECT_NE(rc.running, 0);
    EXPECT_EQ(rc.cancel, 0);
    EXPECT_EQ(MCIsCalibrationRunning(rc.c), 0);
    EXPECT_EQ(rc.c->progress(), 25u); // restored all the same
    MCReleaseCalibrator(rc.c);
}

// Pairs each progress code with the answer the white getter gave at that moment, so the test can
// tell before from after.
struct WhileRunning {
    MCCalibratorRef c = nullptr;
    std::vector<std::pair<MCProgress, DxError>> answers;
    colour white{};
};

DxBool readWhite(MCProgress code, const colour*, const colour*, void* user)
{
    auto* w = static_cast<WhileRunning*>(user);
    // These two codes lie on either side of the moment the white becomes available: at 12 the
    // getter still answers Missing, at 13 it answers 0.
    if (code == 12 || code == 13) {
        // The white may be read from another thread while the run goes on.
        std::thread t([w, code] { w->answers.emplace_back(code, MCGetWhiteXYZAfterWhiteAdjustment(w->c, &w->white)); });
        // The lambda writes to w from the other thread; joining before the return keeps the vector
        // from being used by two threads at once.
        t.join();
    }
    return 1;
}

TEST_F(InterfaceTest, WhiteAfterTheWhiteStepReadDuringTheRun)
{
    WhileRunning w;
    w.c = MCCreateCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(w.c, noPatch, panelMeasure, readWhite, &w);
    ASSERT_EQ(MCExecuteCalibration(w.c), 0);
    // Exactly two answers also means that codes 12 and 13 were each reported once.
    ASSERT_EQ(w.answers.size(), 2u);
    EXPECT_EQ(w.answers[0], (std::pair<MCProgress, DxError>{12, MCCode::Missing}));
    EXPECT_EQ(w.answers[1], (std::pair<MCProgress, DxError>{13, 0}));
    EXPECT_GT(w.white.Y, 0.0);
    MCCalibrationResult r{};
    ASSERT_EQ(MCGetCalibrationResult(w.c, &r), 0);
    MCReleaseCalibrator(w.c);
    MCLUTRefManager::Inst().release(r.lutR);
    MCLUTRefManager::Inst().release(r.lutG);
    MCLUTRefManager::Inst().release(r.lutB);
}

// A run that fails in preparation must not replace what an earlier good run left: both the white
// and the result can still be fetched. A calibrator whose very first run fails this way has no
// earlier white and gives zero.
TEST_F(InterfaceTest, WhiteAfterAFailedPreparationIsTheEarlierOne)
{
    MCCalibratorRef c = MCCreateCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(c, noPatch, panelMeasure, nullptr, nullptr);
    ASSERT_EQ(MCExecuteCalibration(c), 0);
    colour first{};
    ASSERT_EQ(MCGetWhiteXYZAfterWhiteAdjustment(c, &first), 0);
    // A sensor that no longer sees the screen.
    MCSetBaseCallback(
        c, noPatch,
        [](void*, colour, colour* r, void*) -> DxError {
            // The same reading for every patch, so bright and dark cannot be told apart and the
            // run ends with SensorBlind.
            r->X = r->Y = r->Z = 1.0;
            return 0;
        },
        nullptr, nullptr);
    EXPECT_CODE(MCCode::SensorBlind, MCExecuteCalibration(c));
    colour again{};
    ASSERT_EQ(MCGetWhiteXYZAfterWhiteAdjustment(c, &again), 0);
    EXPECT_EQ(again.Y, first.Y);
    MCCalibrationResult r{};
    ASSERT_EQ(MCGetCalibrationResult(c, &r), 0); // the earlier result stays
    MCReleaseCalibrator(c);
    MCLUTRefManager::Inst().release(r.lutR);
    MCLUTRefManager::Inst().release(r.lutG);
    MCLUTRefManager::Inst().release(r.lutB);

    // A first run that fails there gives a zero white.
    MCCalibratorRef fresh = MCCreateCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(
        fresh, noPatch,
        [](void*, colour, colour* r, void*) -> DxError {
            r->X = r->Y = r->Z = 1.0;
            return 0;
        },
        nullptr, nullptr);
    EXPECT_CODE(MCCode::SensorBlind, MCExecuteCalibration(fresh));
    colour zero{};
    // Starts at -1 so that the 0.0 checked below must have been written by the getter and cannot
    // be left over from initialisation.
    zero.Y = -1;
    // The answer is 0 here, although a calibrator that has never been executed answers Missing.
    ASSERT_EQ(MCGetWhiteXYZAfterWhiteAdjustment(fresh, &zero), 0);
    EXPECT_EQ(zero.Y, 0.0);
    MCReleaseCalibrator(fresh);
}

// Follows the two-step fetch of the candela map: ask for the count with null entries, then call
// again with an array of that size. One entry comes back per ratio, in the order the ratios were
// given.
TEST_F(InterfaceTest, StandardResultsAndTheCandelaMap)
{
    dx.features = {Feature::MaxCandela};
    MCCalibratorRef s = MCCreateStandardModeCalibrator("S", "RK120", nullptr, 0);
    MCSetBaseCallback(s, noPatch, panelMeasure, nullptr, nullptr);
    const double ratios[2] = {1.0, 0.5};
    MCSetCandelaMapTargetForStandardModeCalibration(s, ratios, 2);
    ASSERT_EQ(MCExecuteCalibration(s), 0);
    MCStandardModeCalibrationResult r{};
    ASSERT_EQ(MCGetStandardModeCalibrationResult(s, &r), 0);
    EXPECT_GT(r.maxCandela.Y, 0.0);
    unsigned count = 0;
    ASSERT_EQ(MCGetCandelaMapResultForStandardModeCalibration(s, nullptr, &count), 0);
    ASSERT_EQ(count, 2u);
    MCCandelaMapResult entries[2] = {};
    // One slot for two entries: the call answers CountMismatch and writes nothing, as the ratio
    // still at 0.0 shows, so a caller never gets a partial map.
    count = 1;
    EXPECT_CODE(MCCode::CountMismatch, MCGetCandelaMapResultForStandardModeCalibration(s, entries, &count));
    EXPECT_EQ(entries[0].brightnessRatio, 0.0);
    count = 2;
    ASSERT_EQ(MCGetCandelaMapResultForStandardModeCalibration(s, entries, &count), 0);
    EXPECT_EQ(entries[1].brightnessRatio, 0.5);
    MCReleaseCalibrator(s);
}

// PrimaryColours also has a white and a black, which MCGamut lacks. Converting to it leaves them
// zero, and converting back drops them, while red, green and blue pass through unchanged.
TEST_F(InterfaceTest, GamutConversions)
{
    MCGamut g{};
    g.red.x = 0.64;
    g.green.y = 0.6;
    g.blue.Y = 7.0;
    const PrimaryColours p = MCGamutToPrimaryColours(g);
    EXPECT_EQ(p.red.x, 0.64);
    EXPECT_EQ(p.green.y, 0.6);
    EXPECT_EQ(p.blue.Y, 7.0);
    EXPECT_EQ(p.white.Y, 0.0);
    EXPECT_EQ(p.black.x, 0.0);
    const MCGamut back = PrimaryColoursToMCGamut(p);
    EXPECT_EQ(back.blue.Y, 7.0);
    EXPECT_EQ(back.red.x, 0.64);
}

} // namespace
