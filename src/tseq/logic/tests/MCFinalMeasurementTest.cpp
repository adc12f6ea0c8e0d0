/*
 * Runs the closing measurement steps of calibration mode and standard mode against a fake monitor
 * and a fake sensor, and checks the result, the monitor writes, the waits and the progress codes.
 * A calibrator whose sequence is replaced by a single step goes through its normal execute(), so
 * errors and cancelling come back as they would to a caller. Measured colours come from the
 * measure callback: either a list of readings in the log, or a function that derives the luminance
 * from the fake monitor's current candela. The fake monitor and sensor must be installed through
 * their scoped objects before a step runs, and the assertions then read what those fakes and the
 * log recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "MCCalibrationModeCalibrator.h"
#include "MCLUT.h"
#include "MCLUTRefManager.h"
#include "MCStandardModeCalibrator.h"
#include "StepTestSupport.h"
#include "logic/cal/MCCalMeasureCalibratedColors.h"
#include "logic/std/MCStdMeasureCalibratedColors.h"
#include "logic/std/MCStdMeasureMaxCandela.h"
#include "logic/std/MCStdRestorable.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using Feature = MCMonitorControl::Feature;

// A null table counts as size 0, so a size assertion placed before an index into the data also
// catches a result without a table.
size_t MCLUTGetSize(const MCLUT* l) { return l ? l->values.size() : 0; }
// The pointer belongs to the table and is null for a null table; assert the size before indexing
// it.
const double* MCLUTGetData(const MCLUT* l) { return l ? l->values.data() : nullptr; }

// The calibrators of both modes, running one step in place of their sequence.
template <typename Base>
class OneStep : public Base {
public:
    // The default sensor is a made-up non-null value, not the address of an object, so it can
    // serve only as a handle. Tests that need a particular sensor pass their own.
    OneStep(const char* product, unsigned flags, void* sensor = reinterpret_cast<void*>(0x5E))
        : Base("SER1", product, sensor, flags)
    {
    }
    // The sequence is reduced to the one step. Its outcome is not passed on here and the return is
    // 0 either way, so a failure that the tests expect from execute() has to leave exec() by
    // another route than this return value. The step must be set beforehand, because the pointer
    // is used unchecked.
    DxError calibrate() override
    {
        step->exec(this);
        return 0;
    }
    // Not owned: it points to a step local to the test, and run() sets it anew before each
    // execution.
    Logic::MCLogic* step = nullptr;
};
using CalStep = OneStep<MCCalibrationModeCalibrator>;
using StdStep = OneStep<MCStandardModeCalibrator>;

// Goes through execute() instead of calling the step directly, so a test sees the final code a
// caller would get. One calibrator can be run repeatedly with a fresh step each time.
template <typename C>
DxError run(C& c, Logic::MCLogic& step)
{
    c.step = &step;
    return c.execute();
}

// Keeps the order of the reports and drops those with code 0, so that tests can compare the exact
// sequence of step codes.
std::vector<MCProgress> codes(const CallbackLog& log)
{
    std::vector<MCProgress> out;
    for (const auto& p : log.progress)
        if (p.code != 0)
            out.push_back(p.code);
    return out;
}

// Members are built in order and destroyed in reverse: each fake exists before the scope that
// installs it, and the calibrator goes first while the log it points to is still alive.
class CalResultTest : public ::testing::Test {
protected:
    CalResultTest()
    {
        c.setBaseCallback(logPatch, logMeasure, logProgress, &log);
        // One reading is enough for a whole run, since the last entry is repeated once the list is
        // used up; by default each colour therefore measures Y = 40.
        log.readings = {xyz(30, 40, 50)};
        // The identity matrix makes each row sum 1, which gives gains of 1.0 unless a test
        // replaces it.
        dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
    FakeMonitorControl dx;
    ScopedMonitorControl scope{&dx};
    FakeSensorControl md;
    ScopedSensorControl sensorScope{&md};
    CallbackLog log;
    CalStep c{"RK120", 0};
};

TEST_F(CalResultTest, ResultFilledFromTheMonitorAndTheMeasuredPrimaries)
{
    // Each gain is the sum of one row: 0.9 + 0.05 + 0.0 = 0.95, 0.0 + 0.8 + 0.1 = 0.9 and 0.02 +
    // 0.0 + 0.7 = 0.72. Column sums would give 0.92, 0.85 and 0.8, so a transposed matrix is
    // noticed.
    dx.matrices[1] = {0.9, 0.05, 0.0, 0.0, 0.8, 0.1, 0.02, 0.0, 0.7};
    dx.features = {Feature::LuminanceWarning};
    dx.readBackLUT = true;
    dx.lutR.assign(256, 0.25);
    dx.lutG.assign(256, 0.5);
    dx.lutB.assign(256, 0.75);
    std::fill(dx.lutR.end() - 3, dx.lutR.end(), 32768.0); // clipped top entries
    // Nine different values, so that a transposed or shifted copy in the result fails the
    // comparison below.
    const double e[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    c.setEmulationMatrix(matrixtmp<double>(e, 3, 3));

    Logic::MCCalMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    const MCCalibrationResult* r = c.result();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->usageTime, 4321);
    EXPECT_EQ(r->brightnessStep, 50);
    EXPECT_EQ(r->contrastStep, -1); // no contrast in this mode
    EXPECT_DOUBLE_EQ(r->gainR, 0.95);
    EXPECT_DOUBLE_EQ(r->gainG, 0.9);
    EXPECT_DOUBLE_EQ(r->gainB, 0.72);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r->emulationMatrix[i], i + 1);
    EXPECT_DOUBLE_EQ(r->primaries.white.Y, 40.0);
    EXPECT_DOUBLE_EQ(r->primaries.black.Y, 40.0);
    ASSERT_EQ(MCLUTGetSize(r->lutR), 256u);
    // The clipped entry has to arrive as 32768.0 beside fractions such as 0.25, so the table may
    // not be rescaled or limited on its way into the result.
    EXPECT_EQ(MCLUTGetData(r->lutR)[255], 32768.0);
    EXPECT_EQ(MCLUTGetData(r->lutR)[0], 0.25);
    EXPECT_EQ(MCLUTGetData(r->lutB)[100], 0.75);
    EXPECT_EQ(codes(log), (std::vector<MCProgress>{20, 21}));
    // Saving has to be the last thing recorded on the monitor, after whatever it is meant to keep.
    EXPECT_EQ(dx.journal.back(), "save 0");
    EXPECT_EQ(dx.waits, std::vector<unsigned>{200});
    // The flag is set although this test gives the target no HLG value; it marks that the settings
    // were dealt with, not that something was written.
    EXPECT_TRUE(c.target().hlgSystemGamma.applied);
    // The colours came through the measure callback. The sensor itself is touched only for the
    // sensor white, which needs a flag that this calibrator lacks.
    EXPECT_TRUE(md.journal.empty());
}

// The 10-bit flag changes the requested table size to 1024 entries, so the fake has to be given
// tables of that size too.
TEST_F(CalResultTest, TenBitTablesAndIdentityGains)
{
    CalStep ten{"RK120", MCCalibrator::kFlag10BitLUT};
    ten.setBaseCallback(logPatch, logMeasure, logProgress, &log);
    dx.frontLUTSize = 1024;
    Logic::MCCalMeasureCalibratedColors step;
    ASSERT_EQ(run(ten, step), 0);
    EXPECT_TRUE(dx.has("getFrontLUT 10 1024"));
    EXPECT_EQ(MCLUTGetSize(ten.result()->lutG), 1024u);
    EXPECT_DOUBLE_EQ(ten.result()->gainR, 1.0);
    EXPECT_DOUBLE_EQ(ten.result()->gainG, 1.0);
    EXPECT_DOUBLE_EQ(ten.result()->gainB, 1.0);
}

// The step checks the calibrator's type before it does anything else: neither a measurement nor a
// monitor call may have happened when it answers Missing.
TEST_F(CalResultTest, OnlyACalibrationModeCalibratorTakesTheStep)
{
    StepCalibrator other;
    other.setBaseCallback(logPatch, logMeasure, logProgress, &log);
    Logic::MCCalMeasureCalibratedColors step;
    EXPECT_CODE(MCCode::Missing, runStep(other, step));
    EXPECT_EQ(log.measureCalls, 0u);
    EXPECT_TRUE(dx.journal.empty());
}

// Each case lists the exact writes in order. With black level kinds 0 and 3 the three levels 11,
// 12 and 13 go to kinds 0, 1 and 2; with kind 3 alone just the green level 12 is written, to kind
// 3; with no kinds none is written. Lightness is written only where the monitor has the feature,
// although the target holds it in each case.
TEST_F(CalResultTest, AdvancedSettingsWrittenWhereTheTargetHoldsThem)
{
    struct Case {
        const char* name;
        std::set<int> blackKinds;
        bool lightness;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"per channel",
         {0, 3},
         true,
         {"set6ColorsHue -3 6", "set6ColorsSaturation 4 6", "setBlackLevel 11 0", "setBlackLevel 12 1",
          "setBlackLevel 13 2", "set6ColorsAllHue2 1,2,3,4,5,6", "set6ColorsAllSaturation2 -1,-2,-3,-4,-5,-6",
          "set6ColorsAllLightness 7,8,9,10,11,12"}},
        {"common black from green",
         {3},
         false,
         {"set6ColorsHue -3 6", "set6ColorsSaturation 4 6", "setBlackLevel 12 3", "set6ColorsAllHue2 1,2,3,4,5,6",
          "set6ColorsAllSaturation2 -1,-2,-3,-4,-5,-6"}},
        {"no black level",
         {},
         false,
         {"set6ColorsHue -3 6", "set6ColorsSaturation 4 6", "set6ColorsAllHue2 1,2,3,4,5,6",
          "set6ColorsAllSaturation2 -1,-2,-3,-4,-5,-6"}},
    };
    for (const Case& k : cases) {
        // A new fake for each case takes the place of the fixture's, so the journal starts empty
        // and no feature carries over from the case before.
        FakeMonitorControl m;
        ScopedMonitorControl s{&m};
        m.features = {Feature::PresetMode};
        if (k.lightness)
            m.features.insert(Feature::SixColorsLightness);
        m.pmFunctions = {4, 5};
        m.blackLevelKinds = k.blackKinds;
        CalStep cal{"RK120", 0};
        MCTarget::AdvancedSettings& a = cal.target().advancedSettings;
        a.setHue(-3);
        a.setSaturation(4);
        a.setBlackLevel({11, 12, 13});
        a.set6ColorHue({1, 2, 3, 4, 5, 6});
        a.set6ColorSaturation({-1, -2, -3, -4, -5, -6});
        a.set6ColorLightness({7, 8, 9, 10, 11, 12});
        Logic::MCCalMeasureCalibratedColors step;
        // Called directly rather than through run(), so that the measurement adds nothing to the
        // journal and no callbacks are needed.
        step.applyAdvancedSettings(&cal);
        std::vector<std::string> writes;
        for (const auto& e : m.journal)
            if (e.rfind("set", 0) == 0)
                writes.push_back(e);
        EXPECT_EQ(writes, k.expected) << k.name;
    }
}

// A clipping value is reduced to on or off: 5 is written as 1 and 0 as 0. A gamma of -1 suppresses
// both the gamma and its enable write, while clipping is still handled on its own.
TEST_F(CalResultTest, HLGSettingsAndTheAppliedFlag)
{
    struct Case {
        const char* name;
        int32_t value;    // -2: none
        int32_t clipping; // -2: none
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"gamma and clipping",
         3,
         5,
         {"setHLGSystemGamma 3", "setHLGSystemGammaEnable 1", "setHLGSystemGammaClipping 1"}},
        {"no value", -1, 0, {"setHLGSystemGammaClipping 0"}},
        {"nothing held", -2, -2, {}},
    };
    for (const Case& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl s{&m};
        m.features = {Feature::HLGSystemGamma, Feature::HLGSystemGammaClipping};
        CalStep cal{"RK120", 0};
        MCHLGSystemGamma v{k.value};
        MCHLGSystemGammaClipping cl{k.clipping};
        // The table's -2 becomes a null pointer, meaning that the target holds nothing, which
        // differs from holding -1.
        cal.target().hlgSystemGamma.setValue(k.value == -2 ? nullptr : &v);
        cal.target().hlgSystemGamma.setClipping(k.clipping == -2 ? nullptr : &cl);
        Logic::MCCalMeasureCalibratedColors step;
        step.applyHDRSettings(&cal);
        // The whole journal is compared here without filtering, so even an added read would fail
        // the case.
        EXPECT_EQ(m.journal, k.expected) << k.name;
        // Flag and wait do not depend on the writes: the case with an empty journal expects both
        // as well.
        EXPECT_TRUE(cal.target().hlgSystemGamma.applied) << k.name;
        EXPECT_EQ(m.waits, std::vector<unsigned>{200}) << k.name;
    }
}

// The fault raised as Unexpected by the save reaches the caller as MonitorFailed. The result and
// the hue write must be there all the same, so neither may be made to depend on a successful save.
TEST_F(CalResultTest, AFailedSaveKeepsTheResultAndTheSettings)
{
    dx.faults["save"] = MCCode::Unexpected;
    dx.features = {Feature::PresetMode};
    dx.pmFunctions = {5};
    c.target().advancedSettings.setHue(2);
    Logic::MCCalMeasureCalibratedColors step;
    EXPECT_CODE(MCCode::MonitorFailed, run(c, step));
    EXPECT_NE(c.result(), nullptr);
    EXPECT_TRUE(dx.has("set6ColorsHue 2 6"));
}

// The third measurement fails after two good ones. No partly filled result may become visible, and
// nothing may be saved.
TEST_F(CalResultTest, AFailedMeasurementLeavesNoResult)
{
    log.measureAnswers = {0, 0, MCCode::SensorFailed};
    Logic::MCCalMeasureCalibratedColors step;
    EXPECT_CODE(MCCode::SensorFailed, run(c, step));
    EXPECT_EQ(c.result(), nullptr);
    EXPECT_FALSE(dx.called("save"));
}

// The sensor white needs both the calibrator flag and the monitor's SelfCorrection feature. The
// same flagged calibrator runs twice, so the feature is the condition that changes between the two
// halves.
TEST_F(CalResultTest, SensorWhiteOnlyWhereTheMonitorHasSelfCorrection)
{
    CalStep flagged{"RK120", MCCalibrator::kFlagSensorWhite};
    flagged.setBaseCallback(logPatch, logMeasure, logProgress, &log);
    Logic::MCCalMeasureCalibratedColors step;
    ASSERT_EQ(run(flagged, step), 0);
    EXPECT_TRUE(md.journal.empty());

    dx.features = {Feature::SelfCorrection};
    md.frontReadings = {xyz(90, 100, 110)};
    Logic::MCCalMeasureCalibratedColors again;
    ASSERT_EQ(run(flagged, again), 0);
    EXPECT_TRUE(std::count(md.journal.begin(), md.journal.end(), "openWithHIDHandle"));
    EXPECT_GT(flagged.pqr().Q, 0.0);
}

// The tables in a result are registered with MCLUTRefManager and are not freed along with the
// calibrator, so whoever takes one has to release it. A new result, however, gives up the tables
// of the one before.
TEST_F(CalResultTest, ResultTablesOutliveTheCalibrator)
{
    MCLUT* lut = nullptr;
    {
        CalStep local{"RK120", 0};
        local.setBaseCallback(logPatch, logMeasure, logProgress, &log);
        Logic::MCCalMeasureCalibratedColors step;
        ASSERT_EQ(run(local, step), 0);
        lut = local.result()->lutG;
        // A second result gives the first one's tables back.
        MCLUT* first = local.result()->lutR;
        Logic::MCCalMeasureCalibratedColors again;
        ASSERT_EQ(run(local, again), 0);
        EXPECT_FALSE(MCLUTRefManager::Inst().contains(first));
        // Read again because the second run replaced the result; the pointer taken after the first
        // run belongs to tables already given back.
        lut = local.result()->lutG;
    }
    EXPECT_TRUE(MCLUTRefManager::Inst().contains(lut));
    EXPECT_EQ(MCLUTGetSize(lut), 256u);
    // The manager is shared by the whole process, so the table is released here and does not stay
    // registered for later tests.
    MCLUTRefManager::Inst().release(lut);
}

// ---- standard mode ----

// A sensor whose luminance follows the monitor's candela setting.
struct CandelaScreen {
    // Not owned. The candela is read through it at each measurement, so a setting written by the
    // step shows up in the next reading.
    FakeMonitorControl* dx;
    // Measured cd/m2 per unit of candela setting: at 0.95, a setting of 950 reads 902.5.
    double gain;
    int readings = 0;
};

// Scales X and Z with Y, so the chromaticity stays the same at each luminance: x = 0.95 / (0.95 +
// 1 + 1.05), about 0.317. Only X, Y and Z are filled in.
DxError candelaMeasure(void*, colour, colour* result, void* user)
{
    auto* s = static_cast<CandelaScreen*>(user);
    ++s->readings;
    const double Y = s->dx->candela * s->gain;
    result->X = 0.95 * Y;
    result->Y = Y;
    result->Z = 1.05 * Y;
    return 0;
}

// Accepts each patch without recording it. It suits tests whose user pointer is not a CallbackLog,
// since patch and measure callbacks share that one pointer.
DxError anyPatch(DxBool, const char*, const char*, void*, const colour*, void*) { return 0; }

// Holds no calibrator, because product and flags differ from test to test. MaxCandela is on by
// default, so the maximum-luminance sub-step runs unless a test removes the feature.
class StdMeasureTest : public ::testing::Test {
protected:
    StdMeasureTest()
    {
        log.readings = {xyz(30, 40, 50)};
        dx.features = {Feature::MaxCandela};
    }
    // The restorable is where the step keeps the colour state needed for a later restore. It is
    // optional: a test below runs without one and then expects no colour state to be taken.
    void prepare(StdStep& s)
    {
        s.setBaseCallback(logPatch, logMeasure, logProgress, &log);
        s.setRestorable(new MCStdRestorable);
    }
    FakeMonitorControl dx;
    ScopedMonitorControl scope{&dx};
    FakeSensorControl md;
    ScopedSensorControl sensorScope{&md};
    CallbackLog log;
};

TEST_F(StdMeasureTest, MaximumLuminanceAtFullBrightnessExtrapolated)
{
    StdStep c{"RK120", 0};
    prepare(c);
    // Red is the fourth reading, after three equal ones for white. The seventh is the maximum
    // white, and as the last entry it is repeated for the other two readings of that average.
    log.readings = {xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50),  xyz(60, 70, 20),
                    xyz(10, 20, 80), xyz(15, 30, 40), xyz(95, 100, 105)};
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    EXPECT_EQ(codes(log), (std::vector<MCProgress>{20, 0x8000, 0x8001, 21}));
    const MCStandardModeCalibrationResult* r = c.result();
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->primaries.white.Y, 40.0);
    EXPECT_DOUBLE_EQ(r->primaries.red.Y, 70.0);
    // Standard mode does not measure black. Its chromaticity has to be a plain 0 as well, not the
    // result of dividing zero by zero.
    EXPECT_EQ(r->primaries.black.Y, 0.0);
    EXPECT_EQ(r->primaries.black.x, 0.0);
    // 100 cd/m2 at candela 120 of a maximum of 500.
    EXPECT_NEAR(r->maxCandela.Y, 100.0 * 500.0 / 120.0, 1e-9);
    // Extrapolation scales X, Y and Z alike, so x stays that of the reading: 95 / (95 + 100 +
    // 105).
    EXPECT_NEAR(r->maxCandela.x, 95.0 / 300.0, 1e-9);
    EXPECT_NEAR(r->maxCandela.X, r->maxCandela.Y * 0.95, 1e-9);
    EXPECT_EQ(r->usageTime, 4321);
    EXPECT_TRUE(c.isMaxCandelaAdjusted());
    // Colour state saved for the restore step, brightness 100 %, then 500 ms, 500 ms and ten 1-s waits.
    EXPECT_EQ(dynamic_cast<MCStdRestorable*>(c.restorable())->candelaUpdateColorState, 0x5Au);
    EXPECT_TRUE(dx.has("setBrightnessForPercentage 1"));
    // The ten seconds are spent in separate 1-s waits, which lets a cancel take effect between
    // them instead of after the whole time.
    std::vector<unsigned> waits = {500, 500};
    waits.insert(waits.end(), 10, 1000);
    EXPECT_EQ(dx.waits, waits);
    // The maximum white is three readings averaged; all measured before the writes.
    EXPECT_EQ(log.measureCalls, 6u + 3u);
    EXPECT_DOUBLE_EQ(dx.systemChromaticity.white.Y, 40.0);
    // The monitor receives the extrapolated value, 100 * 500 / 120, not the 100 that was read.
    EXPECT_TRUE(dx.has("setMaxCandela 416.667"));
    EXPECT_FALSE(dx.called("setColorDisable"));
}

// The flag suppresses the chromaticity and maximum-candela writes, while the measurement and the
// extrapolation still run and fill the result.
TEST_F(StdMeasureTest, MeasureOnlyWritesNothing)
{
    StdStep c{"RK120", MCCalibrator::kFlagStandardMeasureOnly};
    prepare(c);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    EXPECT_FALSE(dx.called("setSystemChromaticity"));
    EXPECT_FALSE(dx.called("setMaxCandela"));
    ASSERT_NE(c.result(), nullptr);
    EXPECT_GT(c.result()->maxCandela.Y, 0.0);
}

TEST_F(StdMeasureTest, WithoutMaximumCandelaNoSubStep)
{
    dx.features.clear();
    StdStep c{"RK120", 0};
    prepare(c);
    // Set to true beforehand, so that the false expected below proves the step clears a value left
    // by an earlier run.
    c.setMaxCandelaAdjusted(true);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    EXPECT_EQ(codes(log), (std::vector<MCProgress>{20, 21}));
    const colour& m = c.result()->maxCandela;
    EXPECT_EQ(m.X, 0.0);
    EXPECT_EQ(m.Y, 0.0);
    EXPECT_EQ(m.x, 0.0);
    EXPECT_FALSE(c.isMaxCandelaAdjusted());
    EXPECT_TRUE(dx.called("setSystemChromaticity"));
    EXPECT_FALSE(dx.called("setMaxCandela"));
}

// Each case must stop before anything is written and before a result is stored. The red of (-1, 1,
// 1) has x = -1 / 1 = -1; the seventh reading, the maximum white, is all zero and has no
// chromaticity; a current candela of 0 would be the divisor of the extrapolation.
TEST_F(StdMeasureTest, RangeErrors)
{
    struct Case {
        const char* name;
        std::vector<colour> readings;
        double candela;
    };
    const std::vector<Case> cases = {
        {"negative red x", {xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50), xyz(-1, 1, 1)}, 120.0},
        {"dark maximum white",
         {xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50), xyz(30, 40, 50),
          xyz(0, 0, 0)},
         120.0},
        {"current candela zero", {xyz(30, 40, 50)}, 0.0},
    };
    for (const Case& k : cases) {
        FakeMonitorControl m;
        // This fake and the separate log replace those of the fixture, so readings and journal
        // start anew for each case.
        ScopedMonitorControl s{&m};
        m.features = {Feature::MaxCandela};
        m.candela = k.candela;
        CallbackLog l;
        l.readings = k.readings;
        StdStep c{"RK120", 0};
        c.setBaseCallback(logPatch, logMeasure, logProgress, &l);
        Logic::MCStdMeasureCalibratedColors step;
        EXPECT_CODE(MCCode::OutOfRange, run(c, step)) << k.name;
        EXPECT_FALSE(m.called("setSystemChromaticity")) << k.name;
        EXPECT_EQ(c.result(), nullptr) << k.name;
    }
}

TEST_F(StdMeasureTest, CandelaMapWaitsGrowWithTheBrightnessChange)
{
    StdStep c{"RK120", 0};
    prepare(c);
    const double ratios[] = {1.0, 0.5, 0.1};
    c.setCandelaMapTarget(ratios, 3);
    dx.brightnessRatio = 1.0;
    log.readings = {xyz(30, 40, 50)};
    Logic::MCStdMeasureCalibratedColors step;
    dx.onWait = nullptr;
    ASSERT_EQ(run(c, step), 0);
    // unused
    EXPECT_EQ(codes(log), (std::vector<MCProgress>{20, 0x8000, 0x8001, 0x8002, 0x8003, 21}));
    // After the maximum-luminance waits (2 + 10): 1 s, 7 s and 6 s.
    std::vector<unsigned> map(dx.waits.begin() + 12, dx.waits.end());
    // The wait in seconds is trunc(10 * sqrt(change) + 0.5), at least 1. From 1.0 to 1.0 that
    // gives 0, raised to 1; from 1.0 to 0.5 it is trunc(7.57) = 7; from 0.5 to 0.1 it is
    // trunc(6.82) = 6. Together these are 14 waits of one second.
    EXPECT_EQ(map, std::vector<unsigned>(14, 1000));
    unsigned count = 0;
    // A null buffer asks for the number of entries; the second call then fills the array. The
    // assertion on 3 comes first because the array has room for exactly that many.
    ASSERT_EQ(c.getCandelaMapResult(nullptr, &count), 0);
    ASSERT_EQ(count, 3u);
    MCCandelaMapResult entries[3];
    ASSERT_EQ(c.getCandelaMapResult(entries, &count), 0);
    EXPECT_EQ(entries[1].brightnessRatio, 0.5);
    EXPECT_DOUBLE_EQ(entries[2].measured.Y, 40.0);
    EXPECT_TRUE(dx.has("setBrightnessForPercentage 0.1"));
}

TEST_F(StdMeasureTest, CandelaMapWithTemperatureCompensationWaitsSixSeconds)
{
    dx.features.insert(Feature::FlatfieldTCStatus);
    // Without MaxCandela the sub-step with its 12 waits is skipped, so the waits recorded come
    // from the map alone.
    dx.features.erase(Feature::MaxCandela);
    StdStep c{"RK120", 0};
    prepare(c);
    const double ratios[] = {0.2, 0.25};
    c.setCandelaMapTarget(ratios, 2);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    // 1.0 -> 0.2 re-enables the compensation and waits 6 s; 0.2 -> 0.25 waits trunc(10 * 0.2236 + 0.5) = 2 s.
    EXPECT_EQ(dx.waits, std::vector<unsigned>(8, 1000));
    // The small change from 0.2 to 0.25 must not write the status again. By the square-root rule
    // the first change would wait trunc(10 * 0.894 + 0.5) = 9 s, so the 6 s also shows that the
    // compensation replaces that rule.
    EXPECT_EQ(std::count(dx.journal.begin(), dx.journal.end(), "setFlatfieldTCStatus 1"), 1);
}

// An empty map is treated as no map at all: no progress codes for it, and asking for its result
// answers Missing instead of succeeding with a count of 0.
TEST_F(StdMeasureTest, EmptyCandelaMapRunsNoSubStep)
{
    StdStep c{"RK120", 0};
    prepare(c);
    c.setCandelaMapTarget(nullptr, 0);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    for (MCProgress p : codes(log))
        EXPECT_TRUE(p != 0x8002 && p != 0x8003);
    unsigned count = 0;
    EXPECT_CODE(MCCode::Missing, c.getCandelaMapResult(nullptr, &count));
}

// This product looks for the setting that gives 900 cd/m2 instead of going to full brightness. The
// progress callback is null here, which the step has to accept.
TEST_F(StdMeasureTest, OneModelSearchesNineHundredCandela)
{
    dx.candela = 120.0;
    CandelaScreen screen{&dx, 0.95};
    StdStep c{"RK119", 0};
    c.setBaseCallback(anyPatch, candelaMeasure, nullptr, &screen);
    c.setRestorable(new MCStdRestorable);
    dx.features.insert(Feature::ColorDisable);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    EXPECT_TRUE(c.isMaxCandelaAdjusted());
    EXPECT_TRUE(dx.has("setColorDisable 0"));
    EXPECT_FALSE(dx.called("setBrightnessForPercentage"));
    // Up in steps of 10 to 950 (902.5 cd/m2), down to 940, then the middle 945 is within 7 cd/m2.
    EXPECT_TRUE(dx.has("setCandela 950"));
    // At 940 the screen reads 893, which puts the target between the two settings; 945 reads
    // 897.75, 2.25 below 900, and ends the search. The monitor stays at that setting.
    EXPECT_TRUE(dx.has("setCandela 940"));
    EXPECT_TRUE(dx.called("setMaxCandela"));
    EXPECT_DOUBLE_EQ(dx.candela, 945.0);
    // The white counts as 900 at candela 945, extrapolated to the maximum of 500.
    EXPECT_NEAR(c.result()->maxCandela.Y, 900.0 * 500.0 / 945.0, 1e-9);
}

// With gain 1.0 and a range ending at 400 the screen can never reach 900. The step still succeeds,
// leaves the adjusted flag false and extrapolates from the real reading instead of the assumed
// 900.
TEST_F(StdMeasureTest, OneModelOutOfReachIsNoFailure)
{
    dx.candela = 120.0;
    dx.candelaRangeMax = 400.0;
    dx.maxCandela = 400.0;
    CandelaScreen screen{&dx, 1.0};
    StdStep c{"RK119", 0};
    c.setBaseCallback(anyPatch, candelaMeasure, nullptr, &screen);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    EXPECT_FALSE(c.isMaxCandelaAdjusted());
    // The last reading (400 at candela 400) extrapolated to the maximum of 400.
    EXPECT_NEAR(c.result()->maxCandela.Y, 400.0, 1e-9);
    EXPECT_FALSE(dx.called("disableColorForCandelaUpdate")); // no standard restorable
}

TEST_F(StdMeasureTest, BisectionWidensCollapsedBoundsAndGivesUpAfterTwentySettings)
{
    // The luminance jumps over the target between two settings, so the bisection never meets it.
    StdStep c{"RK119", 0};
    struct Jump {
        FakeMonitorControl* dx;
    } jump{&dx};
    // The lambda captures nothing, so it can serve as a plain function pointer; the monitor
    // reaches it through the user pointer instead.
    c.setBaseCallback(
        anyPatch,
        [](void*, colour, colour* r, void* u) -> DxError {
            auto* j = static_cast<Jump*>(u);
            // The jump lies between the whole settings 500 and 501. Both levels are 100 away from
            // the target of 900, far outside the tolerance of 7, so no setting can end the search
            // early.
            r->Y = j->dx->candela > 500.5 ? 1000.0 : 800.0;
            r->X = r->Z = r->Y;
            return 0;
        },
        nullptr, &jump);
    colour white{};
    Logic::MCStdMeasureMaxCandela sub;
    // Called directly with the bounds 500 and 490, skipping the coarse search. The first middle is
    // 495, which reads 800 and so becomes the lower bound; the next, 497.5, is rounded to 498.
    EXPECT_FALSE(sub.adjustCandelaInRange(&c, &white, 50.0, 1000.0, 500.0, 490.0, 900.0, 7.0));
    // The limit of 20 settings is what ends the loop here, since the bounds are widened each time
    // they collapse and the target is never met.
    EXPECT_EQ(std::count_if(dx.journal.begin(), dx.journal.end(),
                            [](const std::string& e) { return e.rfind("setCandela", 0) == 0; }),
              20);
    // 495, 498, 499, 500 meet the top; the collapsed bounds widen to 498..503, so 501 is tried.
    EXPECT_TRUE(dx.has("setCandela 495"));
    EXPECT_TRUE(dx.has("setCandela 500"));
    EXPECT_TRUE(dx.has("setCandela 501"));
}

TEST_F(StdMeasureTest, CancelDuringTheSettleWaits)
{
    StdStep c{"RK120", 0};
    prepare(c);
    int waits = 0;
    // The fifth wait is the third of the 1-s waits, after the two of 500 ms. The count must still
    // be 5 at the end: no further wait may start once the cancel is noticed.
    dx.onWait = [&](unsigned) {
        if (++waits == 5)
            c.cancel();
    };
    Logic::MCStdMeasureCalibratedColors step;
    EXPECT_CODE(MCCode::Cancelled, run(c, step));
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(c.result(), nullptr);
}

// The sensor handle is what selects this path: the fake maps it to id 301, and the same handle is
// passed to the calibrator. Correlation data is requested twice, first with flag 0 and no white,
// then with a non-zero flag and a white.
TEST_F(StdMeasureTest, SwingSensorGetsCorrelationDataBeforeTheMaximum)
{
    void* swing = reinterpret_cast<void*>(0x77);
    md.ids[swing] = 301;
    StdStep c{"RK120", 0, swing};
    prepare(c);
    CorrelationLog corr;
    c.setSwingSensorCallback(logCorrelation, &corr);
    Logic::MCStdMeasureCalibratedColors step;
    ASSERT_EQ(run(c, step), 0);
    ASSERT_EQ(corr.calls.size(), 2u);
    EXPECT_EQ(corr.calls[0].flag, 0);
    EXPECT_FALSE(corr.calls[0].white);
    EXPECT_NE(corr.calls[1].flag, 0);
    EXPECT_TRUE(corr.calls[1].white);
}

} // namespace
