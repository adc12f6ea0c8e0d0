/*
 * Checks the calibrator base class through TestCalibrator, whose calibrate() runs whatever
 * sequence a test supplies, and then the two concrete calibrators. In the fixture tests,
 * CallbackLog works both ways: it scripts what the patch, measure and progress callbacks answer
 * and records what they were asked. The precision tests probe the built-in limits from both sides
 * and then replace them with callbacks. The run control tests go through execute(), with a second
 * thread held at a Gate where one run has to overlap another call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "CalibratorTestSupport.h"
#include "MCCalibrationModeCalibrator.h"
#include "MCColour.h"
#include "MCStandardModeCalibrator.h"
#include "logic/MCColourArithmetic.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// The callbacks are handed the address of log, so a test can reset it by assignment and the
// registration stays valid. Being declared before c, log also outlives the calibrator that points
// to it.
class CalibratorTest : public ::testing::Test {
protected:
    void SetUp() override { c.setBaseCallback(logPatch, logMeasure, logProgress, &log); }

    CallbackLog log;
    TestCalibrator c;
};

TEST_F(CalibratorTest, MeasureAveragesTheReadingsAndDerivesTheChromaticity)
{
    // The averages are 93, 103 and 113, which add up to 309, so the expected chromaticity is x =
    // 93/309 and y = 103/309.
    log.readings = {colour_with_XYZ(90, 100, 110), colour_with_XYZ(96, 106, 116), colour_with_XYZ(93, 103, 113)};
    ASSERT_EQ(c.showColorPatch(1, 1, 1), 0);
    colour out{};
    out.L = 42.0;
    EXPECT_EQ(c.measure(&out, 3), 0);
    EXPECT_EQ(log.measureCalls, 3u);
    EXPECT_DOUBLE_EQ(out.X, 93.0);
    EXPECT_DOUBLE_EQ(out.Y, 103.0);
    EXPECT_DOUBLE_EQ(out.Z, 113.0);
    EXPECT_DOUBLE_EQ(out.x, 93.0 / 309.0);
    EXPECT_DOUBLE_EQ(out.y, 103.0 / 309.0);
    EXPECT_EQ(out.L, 42.0); // nothing else is set
    EXPECT_EQ(log.measureSensors.front(), c.sensor());

    // Progress 0 before (patch, no colour) and after (patch and the averaged colour).
    ASSERT_EQ(log.progress.size(), 2u);
    EXPECT_EQ(log.progress[0].code, 0u);
    EXPECT_TRUE(log.progress[0].patch);
    EXPECT_FALSE(log.progress[0].measured);
    EXPECT_TRUE(log.progress[1].measured);
    EXPECT_DOUBLE_EQ(log.progress[1].measuredColour.Y, 103.0);
}

TEST_F(CalibratorTest, MeasureTakesOneReadingForACountBelowOne)
{
    for (int count : {0, -3, 1}) {
        // Just the call counter restarts here. With no readings scripted, logMeasure leaves the
        // result as it got it, which is enough since only the number of calls is tested.
        log.measureCalls = 0;
        colour out{};
        EXPECT_EQ(c.measure(&out, count), 0);
        EXPECT_EQ(log.measureCalls, 1u) << count;
    }
}

TEST_F(CalibratorTest, MeasureUsesTheGivenSensor)
{
    // Its address merely serves as a sensor handle different from the calibrator's own.
    int other = 0;
    colour out{};
    c.measure(&out, 1, &other);
    EXPECT_EQ(log.measureSensors.back(), &other);
}

TEST_F(CalibratorTest, ANegativeReadingEndsTheMeasurementAndLeavesTheColourAlone)
{
    const DxError codes[] = {MCCode::NotConnected, MCCode::TimedOut, MCCode::Unexpected, -5};
    for (DxError code : codes) {
        log = CallbackLog{};
        log.readings = {colour_with_XYZ(50, 60, 70)};
        // The first reading succeeds, the second fails and the third must not be asked for. The
        // good first reading is dropped as well: out keeps 1, 2, 3 instead of taking 50, 60, 70 or
        // a partial average.
        log.measureAnswers = {0, code, 0};
        colour out = colour_with_XYZ(1, 2, 3);
        EXPECT_EQ(c.measure(&out, 3), code);
        EXPECT_EQ(log.measureCalls, 2u);
        EXPECT_EQ(out.X, 1.0);
        EXPECT_EQ(out.Y, 2.0);
        EXPECT_EQ(out.Z, 3.0);
        EXPECT_EQ(log.progress.size(), 1u); // no report of a measured colour
    }
}

// measureOrThrow turns a negative answer into an exception carrying the same code, so a
// calculation after it cannot run on stale values. The codes are compared unsigned because the
// exception holds them that way.
TEST_F(CalibratorTest, AStepNeverUsesAnUnmeasuredColour)
{
    // MCCode::TimedOut and MCCode::NotConnected count as success elsewhere, but here out holds no reading.
    for (uint32_t code : {static_cast<uint32_t>(MCCode::NotConnected), static_cast<uint32_t>(MCCode::TimedOut),
                          static_cast<uint32_t>(MCCode::Unexpected)}) {
        log = CallbackLog{};
        log.measureAnswers = {0, static_cast<DxError>(code)};
        colour out = colour_with_XYZ(1, 2, 3);
        try {
            c.measureOrThrow(&out, 3);
            ADD_FAILURE() << "no throw for " << std::hex << code;
        } catch (const dxerror_exception& e) {
            EXPECT_EQ(e.code, code);
        }
        EXPECT_EQ(out.Y, 2.0);
    }
    log = CallbackLog{};
    log.readings = {colour_with_XYZ(5, 6, 7)};
    log.measureAnswers = {1};
    colour out{};
    c.measureOrThrow(&out, 1); // a positive answer is a reading
    EXPECT_EQ(out.Y, 6.0);
}

TEST_F(CalibratorTest, MeasureAnswersTheLastPositiveResult)
{
    // A positive answer does not stop the measurement: both readings are taken, and the 3 is
    // handed back in place of the earlier 0.
    log.measureAnswers = {0, 3};
    colour out{};
    EXPECT_EQ(c.measure(&out, 2), 3);
}

TEST_F(CalibratorTest, ARefusedProgressReportCancelsTheMeasurement)
{
    // A refusal of the report made before the readings means the sensor is not asked at all.
    log.progressAnswers = {false};
    colour out = colour_with_XYZ(1, 2, 3);
    EXPECT_CODE(MCCode::Cancelled, c.measure(&out, 2));
    EXPECT_EQ(log.measureCalls, 0u);
    EXPECT_EQ(out.X, 1.0);

    log = CallbackLog{};
    // Here the first report is accepted and the one after the readings is refused, so both
    // readings have been taken by the time the cancel code comes back.
    log.progressAnswers = {true, false};
    EXPECT_CODE(MCCode::Cancelled, c.measure(&out, 2));
    EXPECT_EQ(log.measureCalls, 2u);
}

TEST_F(CalibratorTest, MeasureWithoutAMeasureCallback)
{
    c.setBaseCallback(logPatch, nullptr, nullptr, &log);
    colour out{};
    EXPECT_CODE(MCCode::Missing, c.measure(&out, 1));
}

TEST_F(CalibratorTest, PatchesGoToTheCalibratorsSensorUnlessOneIsGiven)
{
    int other = 0;
    EXPECT_EQ(c.showColorPatch(0.25, 0.5, 0.75), 0);
    EXPECT_EQ(c.showColorPatch(1, 0, 0, &other), 0);
    ASSERT_EQ(log.patches.size(), 2u);
    EXPECT_EQ(log.patchSensors[0], c.sensor());
    EXPECT_EQ(log.patchSensors[1], &other);
    EXPECT_EQ(log.patches[0].green, 0.5);
    // The current patch is the one shown last, here the red one, even though it went to another
    // sensor.
    EXPECT_EQ(c.baseCallbacks().currentPatch().red, 1.0);
    EXPECT_EQ(c.hideColorPatch(), 0);
    EXPECT_EQ(log.hides, 1);

    // The callback's own code comes back unchanged, unlike a callback that is not set, which gives
    // Missing for showing and hiding alike.
    log.patchAnswer = -7;
    EXPECT_EQ(c.showColorPatch(0, 0, 0), -7);

    c.setBaseCallback(nullptr, logMeasure, logProgress, &log);
    EXPECT_CODE(MCCode::Missing, c.showColorPatch(0, 0, 0));
    EXPECT_CODE(MCCode::Missing, c.hideColorPatch());
}

TEST_F(CalibratorTest, ProgressRecordsTheLastNonZeroCode)
{
    // A new calibrator starts at progress 1. Code 0 is what measure() reports around its readings,
    // so it must not replace the 12 that names the stage under way.
    EXPECT_EQ(c.progress(), 1u);
    c.reportProgress(12, nullptr, nullptr);
    c.reportProgress(0, nullptr, nullptr);
    EXPECT_EQ(c.progress(), 12u);
    c.setBaseCallback(logPatch, logMeasure, nullptr, &log);
    EXPECT_TRUE(c.reportProgress(13, nullptr, nullptr)); // no callback: continue
    EXPECT_EQ(c.progress(), 13u);
}

DxError logCorrelation(void* sensor, DxBool flag, const colour* white, void* user)
{
    // Notes the sensor and whether the flag and a white both arrived. The -9 is an arbitrary
    // failure that lets the test see the callback's answer passed through.
    auto* seen = static_cast<std::vector<std::pair<void*, bool>>*>(user);
    seen->push_back({sensor, flag != 0 && white != nullptr});
    return -9;
}

TEST_F(CalibratorTest, CorrelationDataGoesToTheCalibratorsSensor)
{
    // Before a callback is registered the call answers Missing and isAvailable() is false.
    EXPECT_CODE(MCCode::Missing, c.setCorrelationData(1, nullptr));
    EXPECT_FALSE(c.swingSensorCallback().isAvailable());
    std::vector<std::pair<void*, bool>> seen;
    c.setSwingSensorCallback(logCorrelation, &seen);
    const colour white = colour_with_XYZ(95, 100, 108);
    EXPECT_EQ(c.setCorrelationData(1, &white), -9);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.sensor());
    EXPECT_TRUE(seen[0].second);
}

// Makes deletion visible by raising a counter that belongs to the test.
struct CountingRestorable : MCRestorable {
    explicit CountingRestorable(int* deleted) : deleted(deleted) {}
    ~CountingRestorable() override { ++*deleted; }
    int* deleted;
};

// The calibrator owns what it is given: the second call deletes the first object, and passing null
// deletes the second and leaves nothing held.
TEST_F(CalibratorTest, SetRestorableDeletesTheOneHeld)
{
    int deleted = 0;
    c.setRestorable(new CountingRestorable(&deleted));
    c.setRestorable(new CountingRestorable(&deleted));
    EXPECT_EQ(deleted, 1);
    c.setRestorable(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(c.restorable(), nullptr);
    c.setRestorable(new CountingRestorable(&deleted)); // freed with the calibrator
}

TEST(CalibratorFields, NullNamesBecomeEmptyAndTheLUTSizeFollowsTheFlag)
{
    TestCalibrator eightBit(0);
    EXPECT_EQ(eightBit.lutSize(), 256u);
    // The second flag is there to show that the size depends on the 10-bit flag alone, even when
    // others are combined with it.
    TestCalibrator tenBit(MCCalibrator::kFlag10BitLUT | MCCalibrator::kFlagSensorWhite);
    EXPECT_EQ(tenBit.lutSize(), 1024u);
    // Null names must read back as empty strings, not null pointers, and the colour results must
    // start at zero because nothing has been measured yet.
    MCCalibrationModeCalibrator unnamed(nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(unnamed.serial(), "");
    EXPECT_STREQ(unnamed.product(), "");
    const PrimaryColours& zero = unnamed.nativeXYZ();
    EXPECT_EQ(zero.white.Y, 0.0);
    EXPECT_EQ(unnamed.justCalibratedWhite().Y, 0.0);
    EXPECT_EQ(unnamed.pqr().P, 0.0);
}

// ---- precision ----

TEST(Precision, BuiltInBrightnessRule)
{
    TestCalibrator c;
    // The rows close in on the tolerance from both sides. At 400 a difference of 3.9 passes and
    // 4.1 fails, which fits 1%. At 120 the limit is about 1, and 300 still belongs to that fixed
    // limit: 1% would be 3 and would let 298.9 pass.
    const struct {
        double target, measured;
        bool pass;
    } cases[] = {{400, 396.5, true}, {400, 395.9, false}, {400, 403.9, true},
                 {120, 119.1, true}, {120, 118.9, false}, {120, 120.99, true},
                 {300, 299.1, true}, {300, 298.9, false}, {120, std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& k : cases)
        EXPECT_EQ(c.checkBrightnessPrecision(k.target, k.measured), k.pass) << k.target << " " << k.measured;
}

TEST(Precision, BuiltInBlackLevelRule)
{
    TestCalibrator c;
    // The allowed difference lies between 0.049, which passes, and 0.06, which fails.
    EXPECT_TRUE(c.checkBlackLevelPrecision(0.2, 0.249));
    EXPECT_FALSE(c.checkBlackLevelPrecision(0.2, 0.26));
    // Comparisons with NaN are false, so the rule has to ask whether the difference is within the
    // limit. Asking whether it is beyond the limit would let a broken reading pass.
    EXPECT_FALSE(c.checkBlackLevelPrecision(0.2, std::numeric_limits<double>::quiet_NaN()));
}

// A colour ΔE*ab away from the D50 white of Y = 100 along b*.
colour whiteShiftedBy(double deltaE)
{
    const double Xn = 96.42, Yn = 100.0, Zn = 82.49;
    // L* 100 and a* 0 fixed; b* = -deltaE: f(Z/Zn) = 1 + deltaE / 200.
    const double fz = 1.0 + deltaE / 200.0;
    // Undoes the cube root in the Lab formula, changing Z alone. For a deltaE of 0.5, fz is 1.0025
    // and Z becomes about 83.11, so b* is 200 * (1 - 1.0025) = -0.5 while L* and a* stay put.
    return colour_with_XYZ(Xn, Yn, Zn * fz * fz * fz);
}

TEST(Precision, BuiltInColourRulesAreStrictlyBelowTheirLimits)
{
    TestCalibrator c;
    TestCalibrator tenBit(MCCalibrator::kFlag10BitLUT);
    const colour target = whiteShiftedBy(0.0);
    // The gray limit is looser in the darkest quarter of the table, and that border moves with the
    // table size: tone 64 of 256 and tone 256 of 1024 are the last ones allowed 0.5, and the next
    // tone gets 0.3.
    const struct {
        const char* what;
        std::function<bool(const colour&)> check;
        double limit;
    } cases[] = {
        {"white", [&](const colour& m) { return c.checkWhitePrecision(target, m); }, 0.2},
        {"black balance", [&](const colour& m) { return c.checkBlackBalancePrecision(target, m); }, 0.5},
        {"gamut", [&](const colour& m) { return c.checkGamutPrecision(0x50001, target, m); }, 1.0},
        {"gray tone 64", [&](const colour& m) { return c.checkGrayPrecision(64, target, m); }, 0.5},
        {"gray tone 65", [&](const colour& m) { return c.checkGrayPrecision(65, target, m); }, 0.3},
        {"gray tone 256, 10-bit", [&](const colour& m) { return tenBit.checkGrayPrecision(256, target, m); }, 0.5},
        {"gray tone 257, 10-bit", [&](const colour& m) { return tenBit.checkGrayPrecision(257, target, m); }, 0.3},
    };
    for (const auto& k : cases) {
        // Two percent to either side of the limit avoids testing exact equality in floating point.
        // For white this means 0.196 has to pass and 0.204 has to fail.
        EXPECT_TRUE(k.check(whiteShiftedBy(k.limit * 0.98))) << k.what;
        EXPECT_FALSE(k.check(whiteShiftedBy(k.limit * 1.02))) << k.what;
    }
    colour nan = target;
    nan.Z = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(c.checkWhitePrecision(target, nan));
}

// Shared by both callbacks as their user pointer, so kinds lists the checks in call order
// whichever callback served them.
struct PrecisionLog {
    std::vector<unsigned> kinds;
    bool answer = true;
};

DxBool doublePrecision(unsigned kind, double, double, void* user)
{
    auto* log = static_cast<PrecisionLog*>(user);
    log->kinds.push_back(kind);
    return log->answer;
}

DxBool colourPrecision(unsigned kind, colour, colour, void* user)
{
    auto* log = static_cast<PrecisionLog*>(user);
    log->kinds.push_back(kind);
    // Answers 7 instead of 1, since a DxBool other than 0 has to count as a pass.
    return log->answer ? 7 : 0;
}

TEST(Precision, TheCallersChecksDecideWhenBothAreRegistered)
{
    TestCalibrator c;
    PrecisionLog log;
    const colour a = whiteShiftedBy(0.0), far = whiteShiftedBy(30.0);

    // Only one of the two: the built-in rules.
    c.setCheckPrecisionCallback(doublePrecision, nullptr, &log);
    EXPECT_FALSE(c.checkBrightnessPrecision(100, 50));
    EXPECT_TRUE(c.checkWhitePrecision(a, a));
    EXPECT_TRUE(log.kinds.empty());

    c.setCheckPrecisionCallback(doublePrecision, colourPrecision, &log);
    EXPECT_TRUE(c.checkBrightnessPrecision(100, 50));
    EXPECT_TRUE(c.checkBlackLevelPrecision(0, 5));
    EXPECT_TRUE(c.checkWhitePrecision(a, far));
    EXPECT_TRUE(c.checkBlackBalancePrecision(a, far));
    EXPECT_TRUE(c.checkGamutPrecision(0x50002, a, far));
    EXPECT_TRUE(c.checkGrayPrecision(0x12345, a, far));
    // The kind tells the callback which check is asking. The gamut kind is passed on as given,
    // while a gray tone keeps its low 16 bits and gets 0x80000 added: 0x12345 becomes 0x2345 and
    // then 0x82345.
    EXPECT_EQ(log.kinds, (std::vector<unsigned>{0x10000, 0x30000, 0x20000, 0x40000, 0x50002, 0x82345}));

    log.answer = false;
    // Identical values would pass the built-in rules, so a refusal here can come only from the
    // callbacks.
    EXPECT_FALSE(c.checkWhitePrecision(a, a));
    EXPECT_FALSE(c.checkBrightnessPrecision(100, 100));
}

// ---- run control ----

TEST_F(CalibratorTest, ExecuteNeedsThePatchAndTheMeasureCallback)
{
    // Either missing callback stops execute() before the sequence starts, which the untouched call
    // counter confirms. The progress callback is optional, as the run further down shows.
    c.setBaseCallback(logPatch, nullptr, logProgress, &log);
    EXPECT_CODE(MCCode::Missing, c.execute());
    c.setBaseCallback(nullptr, logMeasure, logProgress, &log);
    EXPECT_CODE(MCCode::Missing, c.execute());
    EXPECT_EQ(c.calibrateCalls, 0);

    c.setBaseCallback(logPatch, logMeasure, nullptr, &log);
    // The running state is read from inside the sequence, and a false value would surface as -1
    // from execute().
    c.sequence = [](TestCalibrator& self) { return self.isRunning() ? 0 : -1; };
    EXPECT_EQ(c.execute(), 0);
    EXPECT_FALSE(c.isRunning());
}

TEST_F(CalibratorTest, ExecuteAnswersTheSequencesResultAndFailuresThatEscapeIt)
{
    // Three ways for a sequence to fail: returning a code, throwing one, and throwing something
    // that carries no code, which becomes Unexpected. The running state has to be cleared after an
    // exception too, or later runs would be turned away.
    c.sequence = [](TestCalibrator&) { return MCCode::SensorFailed; };
    EXPECT_CODE(MCCode::SensorFailed, c.execute());
    c.sequence = [](TestCalibrator&) -> DxError {
        throw dxerror_exception(static_cast<uint32_t>(MCCode::MonitorFailed));
    };
    EXPECT_CODE(MCCode::MonitorFailed, c.execute());
    EXPECT_FALSE(c.isRunning());
    c.sequence = [](TestCalibrator&) -> DxError { throw std::bad_alloc(); };
    EXPECT_CODE(MCCode::Unexpected, c.execute());
    EXPECT_FALSE(c.isRunning());
}

TEST_F(CalibratorTest, CancelWhileIdleIsRefusedAndLeavesNoRequest)
{
    // If the refused request were remembered, checkCancel() in the next run would throw and
    // execute() would not answer 0.
    EXPECT_CODE(MCCode::Missing, c.cancel());
    c.sequence = [](TestCalibrator& self) {
        self.checkCancel();
        return 0;
    };
    EXPECT_EQ(c.execute(), 0);
}

// Holds the sequence until the test lets it go, so another thread can act while it runs.
struct Gate {
    // The mutex guards both flags. Each wait tests its flag under the lock, so a signal sent
    // before the other side begins to wait is not lost and a spurious wakeup does no harm.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;

    // Called on the sequence's thread: it announces that the run has begun and then blocks there
    // until release().
    void enterAndWait()
    {
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
    }
    // Called on the test's thread. It returns at once if the sequence has already arrived.
    void awaitEntered()
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }
};

TEST_F(CalibratorTest, ASecondExecuteWhileRunningAnswers2)
{
    Gate gate;
    // The gate keeps the first run inside calibrate() while the second execute() is tried. Were
    // the second call let in, it would block at the same gate and the test would hang instead of
    // failing.
    c.sequence = [&gate](TestCalibrator&) {
        gate.enterAndWait();
        return 0;
    };
    // Starts at -1 so that a 0 after the join can only have been written by the runner. Reading it
    // after join() also makes the access free of a data race.
    DxError first = -1;
    std::thread runner([&] { first = c.execute(); });
    gate.awaitEntered();
    EXPECT_TRUE(c.isRunning());
    EXPECT_CODE(MCCode::AlreadyRunning, c.execute());
    gate.release();
    runner.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(c.calibrateCalls, 1);
    EXPECT_FALSE(c.isRunning());
}

TEST_F(CalibratorTest, ACancelDuringTheRunIsHonouredAtTheNextCheck)
{
    Gate gate;
    bool stillRunningAfterCancel = false;
    c.sequence = [&](TestCalibrator& self) -> DxError {
        // The request is made while the sequence is held here, so it takes effect at the
        // checkCancel() that follows and not at the moment of the cancel() call.
        gate.enterAndWait();
        try {
            self.checkCancel();
        } catch (const dxerror_exception& e) {
            // The calibrator stays running while its finishing steps run.
            stillRunningAfterCancel = self.isRunning();
            self.checkCancel(); // the request was used up
            return MCErrorCode(e);
        }
        return 0;
    };
    DxError result = 0;
    std::thread runner([&] { result = c.execute(); });
    // Needed before cancel(): until the run has begun, the request would be refused with Missing
    // and the sequence would end normally.
    gate.awaitEntered();
    EXPECT_EQ(c.cancel(), 0);
    gate.release();
    runner.join();
    EXPECT_CODE(MCCode::Cancelled, result);
    EXPECT_TRUE(stillRunningAfterCancel);
    // The run is over, so a cancel is refused again just as it is before any run.
    EXPECT_CODE(MCCode::Missing, c.cancel());
}

// ---- the two calibrators ----

TEST(Calibrators, VirtualAnswersOfTheTwoKinds)
{
    MCCalibrationModeCalibrator cal("S", "RK119", nullptr, 0);
    // A name in front of :: is looked up among namespaces and types, so std::vector still works
    // further down beside this local variable called std.
    MCStandardModeCalibrator std("S", "RK119", nullptr, 0);
    TestCalibrator base;

    EXPECT_TRUE(base.targetWhiteEnabled());
    EXPECT_TRUE(cal.targetWhiteEnabled());
    EXPECT_FALSE(std.targetWhiteEnabled());

    const unsigned tones[3] = {32, 64, 128};
    // The setters are called through the base pointer on purpose, so the outcome depends on the
    // overrides. Only the calibration mode object keeps the tones and the minimum brightness; the
    // other two accept the calls and still report empty and 0.
    for (MCCalibrator* c :
         {static_cast<MCCalibrator*>(&cal), static_cast<MCCalibrator*>(&std), static_cast<MCCalibrator*>(&base)}) {
        EXPECT_TRUE(c->emulationMatrix() == IdentityMatrix());
        c->setGrayBalanceTones(tones, 3);
        c->setMinimumAdjustBrightness(12.5);
        const double m[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
        c->setEmulationMatrix(matrixtmp<double>(m, 3, 3));
        EXPECT_FALSE(c->isMaxCandelaAdjusted());
    }
    EXPECT_EQ(cal.grayBalanceTones(), (std::vector<unsigned>{32, 64, 128}));
    EXPECT_TRUE(std.grayBalanceTones().empty());
    EXPECT_TRUE(base.grayBalanceTones().empty());
    EXPECT_EQ(cal.minimumAdjustBrightness(), 12.5);
    EXPECT_EQ(std.minimumAdjustBrightness(), 0.0);
    EXPECT_FALSE(cal.emulationMatrix() == IdentityMatrix());
    EXPECT_TRUE(std.emulationMatrix() == IdentityMatrix());

    // A null pointer with a count, or a valid pointer with a count of 0, clears the tones set
    // earlier instead of keeping them.
    cal.setGrayBalanceTones(nullptr, 3);
    EXPECT_TRUE(cal.grayBalanceTones().empty());
    cal.setGrayBalanceTones(tones, 0);
    EXPECT_TRUE(cal.grayBalanceTones().empty());

    std.setMaxCandelaAdjusted(true);
    EXPECT_TRUE(std.isMaxCandelaAdjusted());
}

TEST(Calibrators, CandelaMapResultIsCountedThenCopied)
{
    MCStandardModeCalibrator std("S", "RK120", nullptr, 0);
    unsigned count = 0;
    // The count pointer is required, so its absence is an invalid argument. With it present, an
    // empty result answers Missing.
    EXPECT_CODE(MCCode::InvalidArgument, std.getCandelaMapResult(nullptr, nullptr));
    EXPECT_CODE(MCCode::Missing, std.getCandelaMapResult(nullptr, &count));

    const double ratios[2] = {1.0, 0.5};
    std.setCandelaMapTarget(ratios, 2);
    EXPECT_EQ(std.candelaMapTarget(), (std::vector<double>{1.0, 0.5}));
    std.setCandelaMapResult({{1.0, colour_with_XYZ(95, 100, 108)}, {0.5, colour_with_XYZ(47, 50, 54)}});

    // First call of the pair: null entries ask for the number alone, and the caller then passes an
    // array together with that same count.
    EXPECT_EQ(std.getCandelaMapResult(nullptr, &count), 0);
    EXPECT_EQ(count, 2u);
    MCCandelaMapResult entries[2] = {};
    // A count that differs from the stored two is refused before anything is copied, so the first
    // entry still holds its initial zero.
    unsigned smaller = 1;
    EXPECT_CODE(MCCode::CountMismatch, std.getCandelaMapResult(entries, &smaller));
    EXPECT_EQ(entries[0].brightnessRatio, 0.0);
    EXPECT_EQ(std.getCandelaMapResult(entries, &count), 0);
    EXPECT_EQ(entries[1].brightnessRatio, 0.5);
    EXPECT_EQ(entries[1].measured.Y, 50.0);

    // A null list gives an empty target whatever the count says, so the 4 is not used to read from
    // it.
    std.setCandelaMapTarget(nullptr, 4);
    EXPECT_TRUE(std.candelaMapTarget().empty());
}

TEST(Calibrators, StandardModeResultIsReplaced)
{
    MCStandardModeCalibrator std("S", "RK120", nullptr, 0);
    EXPECT_EQ(std.result(), nullptr);
    std.setResult(new MCStandardModeCalibrationResult{});
    // The 7 fills the first field, usageTime, and sets this result apart from the zero-filled one
    // it replaces.
    std.setResult(new MCStandardModeCalibrationResult{7, {}, {}});
    EXPECT_EQ(std.result()->usageTime, 7);
}

} // namespace
