/*
 * Drives the calibration engine against a simulated monitor and sensor and checks how a run
 * behaves: the order of its steps and monitor calls, its waits, and what a cancel, a fault or an
 * unusable target does to it. A typical test builds a Rig, shapes a target from kPlain, starts the
 * journal after its own setup calls and then calibrates, so the journal begins with the run. The
 * delegate records phases, patches and resets, and its progress callback lets a test cancel or
 * note a journal position in mid-run. Tests that call a single engine service call init first. The
 * installed clock and the edition setting outlive a Rig, so tests that change them put them back.
 */
#include "calibrator/tests/CalibratorWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "TWResultCodes.h"
#include "clock/ClockBackend.h"
#include "dxc/DxcResultCodes.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

using namespace calibrator_test;

namespace {

// The engine with its protected services in reach of the tests.
class ExposedCalibrator : public vora::MonitorCalibrator {
public:
    using MonitorCalibrator::calibrate;
    using MonitorCalibrator::getBrightness;
    using MonitorCalibrator::getDirectMatrixIndex;
    using MonitorCalibrator::getGrayBalanceAdjustmentPossibility;
    using MonitorCalibrator::getMinBrightness;
    using MonitorCalibrator::init;
    using MonitorCalibrator::setBrightness;
};

// The last number switches the gray balance: with 0 in its place, as in the "no gray" specs below,
// phases 16 and 17 drop out of a run.
const TargetSpec kPlain{"plain", 0.3127, 0.3290, 120, TargetSpec::Gamma22Curve, false, {}, 0, 1};
const TargetSpec kClipped{
    "clipped", 0.3127, 0.3290, 120, TargetSpec::Gamma22Curve, true, {0.64, 0.33, 0.30, 0.60, 0.15, 0.06}, 1, 1};

// A serial other than the two compared here gets the wide product, so a new simulated monitor
// needs its own branch.
std::string productOf(const std::string& serial)
{
    return serial == kStableS ? kStableP : serial == kUnstableS ? kUnstableP : kWideP;
}

// One world, one delegate, one engine.
struct Rig {
    explicit Rig(const char* serial_, const WorldOptions& options = WorldOptions())
        : serial(serial_), world(serial_, options), delegate(world.sensor(), "1")
    {
    }
    int32_t calibrate(const vora::CPCalibrationTarget& target)
    {
        return engine.calibrate(serial, productOf(serial), target, defaultThreshold(), &delegate);
    }
    // The return code is dropped; v starts at -1, so a read that writes nothing cannot pass for
    // the 1 the tests expect.
    int32_t blackInsertion()
    {
        int32_t v = -1;
        DxCtrlGetBlackInsertion(serial.c_str(), productOf(serial).c_str(), &v);
        return v;
    }

    // The order of these members matters: the world is built from the serial, and the delegate
    // takes its sensor from the world, so both must stand before it. The engine comes last and is
    // therefore destroyed first.
    std::string serial;
    CalibratorWorld world;
    TestDelegate delegate;
    ExposedCalibrator engine;
};

struct PhaseCase {
    const char* name;
    const char* serial;
    TargetSpec spec;
    int32_t blackType;
    // The complete list in order of arrival; an extra, missing or swapped phase fails the
    // comparison.
    std::vector<int32_t> phases;
};

void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

class Phases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(Phases, StepsReportInTheFixedOrder)
{
    const PhaseCase& c = GetParam();
    Rig run(c.serial);
    vora::CPCalibrationTarget target = makeTarget(c.spec);
    target.blackType = c.blackType;
    // A balanced black needs a colour and a level of its own: it takes the white's colour at 0.3
    // cd/m2. Type 0 asks for the lowest black and needs neither.
    if (c.blackType == 2) {
        target.black = target.white;
        target.blackLevel = 0.3;
    }
    ASSERT_EQ(run.calibrate(target), 0);
    EXPECT_EQ(run.delegate.phases, c.phases);
    EXPECT_EQ(run.delegate.resets, 1) << "the measurement time is reset once, at the end";
}

// The lists differ only where the target or panel does. Clipping adds 14 and 15, a balanced black
// reports 12 and 13 in place of 10 and 11, and a target without gray balance goes from 11 straight
// to 18.
INSTANTIATE_TEST_SUITE_P(
    Sequence, Phases,
    ::testing::Values(
        PhaseCase{"StableNativeGamut", kStableS, kPlain, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19}},
        // The unstable preparation reports no closing phase.
        PhaseCase{"UnstableClipped", kUnstableS, kClipped, 0, {2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19}},
        PhaseCase{"BlackBalance", kStableS, kPlain, 2, {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16, 17, 18, 19}},
        PhaseCase{"NoGrayBalance",
                  kStableS,
                  TargetSpec{"no gray", 0.3127, 0.3290, 120, TargetSpec::Gamma22Curve, false, {}, 0, 0},
                  0,
                  {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19}}),
    [](const ::testing::TestParamInfo<PhaseCase>& i) { return std::string(i.param.name); });

TEST(MonitorCalibratorSequence, MonitorCallsFollowTheSequence)
{
    Rig run(kStableS);
    // Switched on before the journal starts, so the run has something to turn off and put back,
    // and this call is not mistaken for one of its own.
    DxCtrlSetBlackInsertion(kStableS, kStableP, 1);
    run.world.journal().start();
    ASSERT_EQ(run.calibrate(makeTarget(kPlain)), 0);
    const twqz_test::SimJournal journal = run.world.journal();
    EXPECT_TRUE(journal.inOrder(
        {"DxCtrlReset 3", "wait 1000", "DxCtrlGetBlackInsertion", "DxCtrlSetBlackInsertion 0", "DxCtrlSetPresetMode 7",
         "wait 500", "DxCtrlReset 1", "DxCtrlSetBrightnessForPercentage 1", "DxCtrlSetContrastForPercentage 1",
         "DxCtrlSetColorMatrix", "DxCtrlSetLUT",
         // position check, native colours, then the initial gains
         "MDMeasureXYZ", "MDMeasureXYZ", "DxCtrlSetColorMatrix", "DxCtrlSetRedHue2", "DxCtrlSetYellowSaturation2",
         "DxCtrlGetUsageTime", "DxCtrlSetSelfIndex 7 0", "DxCtrlSetBlackInsertion 1"}));
    EXPECT_EQ(run.blackInsertion(), 1) << "black insertion is back";
    EXPECT_EQ(journal.functions("DxCtrlSetCalibrationExecutionTime").size(), 0u)
        << "a monitor that keeps no execution time is not written one";

    const vora::CPCalibrationResultData result = run.engine.getCalibrationResultData();
    EXPECT_NEAR(result.measuredWhite.Y, 120, 1.0);
    EXPECT_EQ(result.contrastStep, 100);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(result.gamutMatrix == matrixtmp<double>(identity, 3, 3)) << "the native gamut is kept";
    EXPECT_EQ(result.lutR.size(), 256u);
    // The gains are scaled so that the largest channel stays at 1 and the others are only lowered
    // to reach the white point.
    EXPECT_NEAR(std::max(result.gainR, std::max(result.gainG, result.gainB)), 1.0, 1e-9);
    EXPECT_EQ(run.delegate.ifsWhites, 0);
    // 2 position readings, 3 primaries and 3 x 2 white and black readings before any adjustment.
    const auto& shown = run.delegate.shown;
    // Ends the test before the indexing below could run past a short list. The position check
    // shows black first, then white.
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[0].red + shown[0].green + shown[0].blue, 0.0);
    EXPECT_TRUE(shown[1].red == 1.0 && shown[1].green == 1.0 && shown[1].blue == 1.0);
}

TEST(MonitorCalibratorSequence, SensorOffTheScreenEndsBeforeAnyAdjustment)
{
    Rig run(kStableS);
    DxCtrlSetBlackInsertion(kStableS, kStableP, 1);
    // Off the panel, the black and the white patch read nearly alike, so the position check fails.
    // The run ends after phase 3, yet it must still reset the measurement time and bring black
    // insertion back.
    run.world.world().placeSensor("SIM000001", 2, -1, -1);
    run.world.journal().start();
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, run.calibrate(makeTarget(kPlain)));
    EXPECT_EQ(run.delegate.phases, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(run.delegate.shown.size(), 2u) << "black and white only";
    EXPECT_EQ(run.delegate.resets, 1);
    EXPECT_EQ(run.blackInsertion(), 1);
    EXPECT_EQ(run.world.journal().functions("DxCtrlSetColorMatrix").size(), 1u) << "only the preparation's identity";
}

struct CancelCase {
    const char* name;
    int32_t atPhase;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, StopsAtTheNextCheckAndTheNextRunGoesThrough)
{
    Rig run(kStableS);
    DxCtrlSetBlackInsertion(kStableS, kStableP, 1);
    const int32_t at = GetParam().atPhase;
    // The callback runs inside calibrate, so the cancel arrives in the middle of a step, at a
    // point the case picks by phase number.
    run.delegate.onProgress = [&](vora::CalibrationProgressPhase phase, const colour&) {
        if (phase == at)
            run.engine.cancel();
    };
    EXPECT_CODE(TWCode::kCancelled, run.calibrate(makeTarget(kPlain)));
    ASSERT_FALSE(run.delegate.phases.empty());
    // The phase closing the current step may still be reported, but not the next opening one: a
    // cancel at 8 allows 9 and rules out 10.
    EXPECT_LE(run.delegate.phases.back(), at + 1) << "no later step began";
    EXPECT_EQ(run.blackInsertion(), 1);
    EXPECT_EQ(run.delegate.resets, 1);

    // Without this the second run on the same engine would be cancelled at the same phase again.
    run.delegate.onProgress = nullptr;
    EXPECT_EQ(run.calibrate(makeTarget(kPlain)), 0) << "the flag went with the cancelled run";
}

INSTANTIATE_TEST_SUITE_P(Sequence, Cancel,
                         ::testing::Values(CancelCase{"Preparation", 2}, CancelCase{"NativeColours", 4},
                                           CancelCase{"WhiteGain", 8}, CancelCase{"GrayBalance", 16}),
                         [](const ::testing::TestParamInfo<CancelCase>& i) { return std::string(i.param.name); });

TEST(MonitorCalibratorSequence, CancelWhileIdleDoesNotStopTheNextRun)
{
    Rig run(kStableS);
    // A cancel given while nothing runs must be dropped when the next run starts; if it were kept,
    // that run would end with kCancelled.
    run.engine.cancel();
    EXPECT_EQ(run.calibrate(makeTarget(kPlain)), 0);
}

struct FailureCase {
    const char* name;
    const char* serial;
    const char* fault; // monitor function made to fail, or null
    // Which call of the faulted function fails, counted from 1; 0 where no function is faulted.
    long call;
    int failShowAt; // the delegate refuses this patch (1-based), or 0
    uint32_t expected;
    int32_t code = static_cast<int32_t>(vora::kErrorGeneral); // what the failing function answers
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, EndsWithItsCodeAndRestores)
{
    const FailureCase& c = GetParam();
    Rig run(c.serial);
    DxCtrlSetBlackInsertion(c.serial, productOf(c.serial).c_str(), 1);
    // The fault is added after the test's own DxCtrlSetBlackInsertion, so call 1 of that function
    // is the run switching it off and call 2 the run switching it back on.
    if (c.fault)
        run.world.world().addFault({c.fault, c.call, c.code});
    run.delegate.failShowAt = c.failShowAt;
    EXPECT_EQ(static_cast<uint32_t>(run.calibrate(makeTarget(kPlain))), c.expected);
    // Cleared before black insertion is read back, so the check sees the monitor's state and not
    // another injected failure.
    run.world.world().clearFaults();
    EXPECT_EQ(run.delegate.resets, 1);
    // The two cases whose names start with these 14 characters make the switching of black
    // insertion itself fail, so the value left behind is not checked for them.
    if (std::string(c.name).compare(0, 14, "BlackInsertion") != 0) {
        EXPECT_EQ(run.blackInsertion(), 1);
    }
}

// The call numbers choose the step that fails. The position check takes the first 2 readings, so
// sensor reading 3 and patch 5 both fall into the native colour measurement that follows it.
INSTANTIATE_TEST_SUITE_P(
    Sequence, Failure,
    ::testing::Values(
        // Monitor failures inside a service are the engine's monitor-control failure.
        FailureCase{"LutWrite", kStableS, "DxCtrlSetLUT", 1, 0, static_cast<uint32_t>(DXC_E_ARGUMENT)},
        FailureCase{"MatrixRead", kStableS, "DxCtrlGetColorMatrix", 1, 0, static_cast<uint32_t>(DXC_E_ARGUMENT)},
        FailureCase{"HueRange", kUnstableS, "DxCtrlGetRange6ColorsHue2", 1, 0, static_cast<uint32_t>(DXC_E_ARGUMENT)},
        // A read answering a code that passes for success on a write has no value: a failure all the same.
        FailureCase{"MatrixReadTimedOut", kStableS, "DxCtrlGetColorMatrix", 1, 0, static_cast<uint32_t>(DXC_E_ARGUMENT),
                    DXC_E_TIMEOUT},
        FailureCase{"BrightnessReadWithoutConnection", kStableS, "DxCtrlGetBrightnessForStep", 1, 0,
                    static_cast<uint32_t>(DXC_E_ARGUMENT), DXC_E_INVALID_CONNECTION},
        FailureCase{"HueRangeTimedOut", kUnstableS, "DxCtrlGetRange6ColorsHue2", 1, 0,
                    static_cast<uint32_t>(DXC_E_ARGUMENT), DXC_E_TIMEOUT},
        // Black insertion raises the library's failure, which the sequence answers as vora::kErrorGeneral.
        FailureCase{"BlackInsertionStop", kStableS, "DxCtrlSetBlackInsertion", 1, 0,
                    static_cast<uint32_t>(DXC_E_FAILURE)},
        // A run that went through but could not put black insertion back does not report success.
        FailureCase{"BlackInsertionRestore", kStableS, "DxCtrlSetBlackInsertion", 2, 0, vora::kErrorGeneral},
        // A delegate's failure is passed on unchanged.
        FailureCase{"PatchRefused", kStableS, nullptr, 0, 5, vora::kErrorGeneral},
        FailureCase{"SensorFailed", kStableS, "MDMeasureXYZ", 3, 0, static_cast<uint32_t>(MCCode::SensorFailed)}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST(MonitorCalibratorSequence, NoDelegateTouchesNothing)
{
    Rig run(kStableS);
    run.world.journal().start();
    // Calls the engine directly because Rig::calibrate passes its own delegate. The refusal has to
    // come before the first monitor call, which the empty list below shows.
    EXPECT_CODE(TWCode::kNotAccepted,
                run.engine.calibrate(kStableS, kStableP, makeTarget(kPlain), defaultThreshold(), nullptr));
    EXPECT_TRUE(run.world.journal().functions("DxCtrl").empty());
}

struct CurveCase {
    const char* name;
    // 0, 1 and 2 stand for red, green and blue and index the pointer arrays in the test.
    int channel;
    // 0 is a curve given as a table, 1 is L*, which needs no values, and 2 is a gamma value held
    // in a single entry.
    int32_t type;
    size_t values;
    bool accepted;
};

void PrintTo(const CurveCase& c, std::ostream* out) { *out << c.name; }

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, TargetCurvesAreCheckedBeforeAnything)
{
    const CurveCase& c = GetParam();
    Rig run(kStableS);
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    int32_t* types[3] = {&target.gammaTypeR, &target.gammaTypeG, &target.gammaTypeB};
    std::vector<double>* curves[3] = {&target.trcR, &target.trcG, &target.trcB};
    *types[c.channel] = c.type;
    // Replaces one channel's curve and leaves the other two as makeTarget built them, so the
    // outcome hangs on this channel alone. As a table, 1024 entries pass while 0, 512 and 1023 are
    // refused.
    curves[c.channel]->assign(c.values, 0.5);
    if (c.accepted) {
        EXPECT_NO_THROW(run.engine.init(kStableS, kStableP, target, defaultThreshold(), &run.delegate));
    } else {
        run.world.journal().start();
        // The same refusal is seen from both entries: init throws, while calibrate turns the
        // exception into kMonitorFailure. Neither may have reached the monitor or shown a patch by
        // then.
        EXPECT_THROW(run.engine.init(kStableS, kStableP, target, defaultThreshold(), &run.delegate), dxerror_exception);
        EXPECT_CODE(TWCode::kMonitorFailure, run.calibrate(target));
        EXPECT_TRUE(run.world.journal().functions("DxCtrl").empty());
        EXPECT_TRUE(run.delegate.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequence, Curves,
    ::testing::Values(CurveCase{"Red512", 0, 0, 512, false}, CurveCase{"GreenEmpty", 1, 0, 0, false},
                      CurveCase{"Blue1023", 2, 0, 1023, false}, CurveCase{"Blue1024", 2, 0, 1024, true},
                      CurveCase{"RedLStarEmpty", 0, 1, 0, true}, CurveCase{"GreenGammaValue", 1, 2, 1, true}),
    [](const ::testing::TestParamInfo<CurveCase>& i) { return std::string(i.param.name); });

TEST(MonitorCalibratorSequence, JetiSensorSynchronisesOnTheFirstWhiteOnly)
{
    Rig run(kStableS);
    run.delegate.jeti = true;
    run.world.journal().start();
    ASSERT_EQ(run.calibrate(makeTarget(kPlain)), 0);
    EXPECT_EQ(run.delegate.syncs, 1);
    const twqz_test::SimJournal journal = run.world.journal();
    // The synchronisation shows as a dip: brightness goes from full to 0.9, settles for 500 ms and
    // returns to full before the next reading.
    EXPECT_TRUE(
        journal.inOrder({"DxCtrlSetBrightnessForPercentage 1", "MDMeasureXYZ", "DxCtrlSetBrightnessForPercentage 0.9",
                         "wait 500", "DxCtrlSetBrightnessForPercentage 1", "MDMeasureXYZ"}));
    const std::vector<std::string> dimmed = journal.argsOf("DxCtrlSetBrightnessForPercentage");
    // Compares the first 18 characters, serial, product and "0.9", so digits that may follow do
    // not matter. One match means the later white readings went without a dip.
    EXPECT_EQ(std::count_if(dimmed.begin(), dimmed.end(),
                            [](const std::string& a) { return a.compare(0, 18, "30000001 RK101 0.9") == 0; }),
              1);
}

TEST(MonitorCalibratorSequence, ColourModeMonitorsCalibrateInTheEditionWithoutPresetModes)
{
    // The edition is a setting of the whole process. The destructor sets it back to false at the
    // end of each loop pass, so it reaches neither the next case nor a later test.
    struct EditionFlag {
        explicit EditionFlag(bool on) { TWProcsConfig::Inst()->InitIsQZ(on); }
        ~EditionFlag() { TWProcsConfig::Inst()->InitIsQZ(false); }
    };
    // With the edition on, a colour-mode monitor calibrates without a preset write. With it off,
    // the run tries one preset write and ends in kMonitorFailure.
    struct {
        bool qz;
        uint32_t expected;
        int presetWrites;
    } cases[] = {{true, 0, 0}, {false, TWCode::kMonitorFailure, 1}};
    for (const auto& c : cases) {
        WorldOptions options;
        options.colourModes = true;
        Rig run(kStableS, options);
        EditionFlag edition(c.qz);
        run.world.journal().start();
        vora::CPCalibrationTarget target = makeTarget(kPlain);
        target.policy = 0;
        EXPECT_EQ(static_cast<uint32_t>(run.calibrate(target)), c.expected) << c.qz;
        const twqz_test::SimJournal journal = run.world.journal();
        EXPECT_EQ(journal.functions("DxCtrlSetPresetMode").size(), static_cast<size_t>(c.presetWrites)) << c.qz;
        if (c.qz) {
            // The result is stored through the mode and its target index here, where the plain
            // sequence uses DxCtrlSetSelfIndex.
            EXPECT_TRUE(journal.inOrder({"DxCtrlGetUsageTime", "DxCtrlGetMode", "DxCtrlSetSelfTargetIndex"}));
        }
    }
}

TEST(MonitorCalibratorSequence, GammaValueWithoutItsValueIsRefusedWhenTheCurveIsBuilt)
{
    Rig run(kStableS);
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    target.policy = 0;
    // Type 2 reads its gamma from the curve's single entry. With the three curves emptied there is
    // nothing to build from, and the run must answer kMonitorFailure instead of assuming a gamma.
    target.gammaTypeR = target.gammaTypeG = target.gammaTypeB = 2;
    target.trcR.clear();
    target.trcG.clear();
    target.trcB.clear();
    EXPECT_CODE(TWCode::kMonitorFailure, run.calibrate(target));

    // The same engine is used again, so this also shows that the refused run left nothing behind
    // that stops a good one.
    target.trcR = target.trcG = target.trcB = {2.2};
    EXPECT_EQ(run.calibrate(target), 0) << "a gamma value runs on 256-entry tables";
}

TEST(MonitorCalibratorSequence, UnstablePanelAtMaximumWithoutContrastControl)
{
    WorldOptions options;
    options.contrast = false;
    Rig run(kUnstableS, options);
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    // Type 0 asks for maximum brightness, so the run has to get there without the contrast control
    // this monitor lacks.
    target.brightnessType = 0;
    run.world.journal().start();
    EXPECT_EQ(run.calibrate(target), 0);
    EXPECT_TRUE(run.world.journal().functions("DxCtrlSetContrast").empty());
    // -1 marks a monitor without contrast control; the plain run above reports 100.
    EXPECT_EQ(run.engine.getCalibrationResultData().contrastStep, -1);
}

TEST(MonitorCalibratorSequence, SelfCorrectionTargetIsTheFrontSensorWhite)
{
    Rig run(kStableS);
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    target.policy = 0;
    target.measureSelfCorrectionTarget = true;
    ASSERT_EQ(run.calibrate(target), 0);
    // The front sensor's white is asked for once, and only because the target wants it: the plain
    // run above counts 0.
    EXPECT_EQ(run.delegate.ifsWhites, 1);
    EXPECT_EQ(run.engine.getCalibrationResultData().selfCorrectionTarget.Y, 100.0);
}

TEST(MonitorCalibratorServices, ContrastExtendsTheBrightnessScaleDownwards)
{
    WorldOptions options;
    // A brightness range starting at 20 leaves steps below it that only contrast can reach.
    options.modelValues = "<value name=\"BrightnessForStep\" min=\"20\" max=\"1000\" default=\"1000\"/>\n";
    Rig run(kStableS, options);
    run.engine.init(kStableS, kStableP, makeTarget(kPlain), defaultThreshold(), &run.delegate);
    // Below 20 the scale goes on by lowering contrast, one step for one step. Step 0 lies 20 under
    // the minimum, which gives contrast 100 - 20 = 80; -30 lies 50 under it, which on the same
    // scale is contrast 50.
    EXPECT_EQ(run.engine.getMinBrightness(), -30);
    run.engine.setBrightness(0);
    long contrast = 0;
    double brightness = -1;
    ASSERT_GE(DxCtrlGetContrastForStep(kStableS, kStableP, &contrast), 0);
    ASSERT_GE(DxCtrlGetBrightnessForPercentage(kStableS, kStableP, &brightness), 0);
    EXPECT_EQ(contrast, 80);
    // Zero percent is the bottom of the monitor's own range, so all dimming below step 20 comes
    // from contrast. getBrightness joins the two again and returns the 0 that was set.
    EXPECT_EQ(brightness, 0.0);
    EXPECT_EQ(run.engine.getBrightness(), 0);
    run.engine.setBrightness(500);
    ASSERT_GE(DxCtrlGetContrastForStep(kStableS, kStableP, &contrast), 0);
    EXPECT_EQ(contrast, 100) << "full contrast above the brightness range's minimum";
    EXPECT_EQ(run.engine.getBrightness(), 500);
}

TEST(MonitorCalibratorServices, MatrixIndexIsTheMiddleOne)
{
    struct {
        const char* serial;
        uint16_t index;
    } cases[] = {{kStableS, 0}, {kWideS, 1}};
    for (const auto& c : cases) {
        Rig run(c.serial);
        // init alone makes the index available; no calibration has to run first.
        run.engine.init(c.serial, productOf(c.serial), makeTarget(kPlain), defaultThreshold(), &run.delegate);
        EXPECT_EQ(run.engine.getDirectMatrixIndex(), c.index) << c.serial;
    }
}

TEST(MonitorCalibratorSteps, UnstablePanelRaisesInStepsOfTen)
{
    Rig run(kUnstableS);
    // 25 + 0.2 x 335 = 92 cd/m2 at step 200, below the 120 asked for.
    ASSERT_GE(DxCtrlSetBrightnessForStep(kUnstableS, kUnstableP, 200), 0);
    // Recording starts after the step was set to 200, so the first write it holds is the run's own
    // raise to 210.
    run.world.journal().start();
    ASSERT_EQ(run.calibrate(makeTarget(kPlain)), 0);
    // The step after the monitor's serial and product.
    const std::vector<std::string> raised = run.world.journal().argsOf("DxCtrlSetBrightnessForStep", 2);
    // The range below takes nine entries and needs them to exist. Writes after the ninth are not
    // compared, so the later fine adjustment is free to differ.
    ASSERT_GE(raised.size(), 9u);
    const std::vector<std::string> first(raised.begin(), raised.begin() + 9);
    EXPECT_EQ(first, (std::vector<std::string>{"210", "220", "230", "240", "250", "260", "270", "280", "290"}));
}

TEST(MonitorCalibratorSteps, StablePanelSearchStartsAtFullThenLowest)
{
    Rig run(kStableS);
    run.world.journal().start();
    ASSERT_EQ(run.calibrate(makeTarget(kPlain)), 0);
    const std::vector<double> waits = run.world.journal().settles();
    // Finds the first 7 s wait, which belongs to the lowest brightness, and looks at the wait just
    // before it. The check against begin() keeps at - 1 inside the list.
    auto at = std::find(waits.begin(), waits.end(), 7000.0);
    ASSERT_NE(at, waits.end()) << "the lowest brightness settles 7 s";
    ASSERT_NE(at, waits.begin());
    EXPECT_EQ(*(at - 1), 500.0) << "after full brightness settled 500 ms";
}

// A clock whose waits go by at once; once armed, it cancels the engine when `cancelAfterMs` more of waiting
// went by, and counts the waiting asked for from the cancel on.
class CancellingClock : public twqz::clock::ClockBackend {
public:
    CancellingClock(std::shared_ptr<twqz::clock::ClockBackend> world, vora::MonitorCalibrator& engine)
        : world_(std::move(world)), engine_(engine)
    {
    }
    // Only the first call counts. The progress callback goes on calling this while its condition
    // holds, and starting over each time would keep pushing the cancel back.
    void arm(double cancelAfterMs)
    {
        if (!armed_) {
            armed_ = true;
            left_ = cancelAfterMs;
        }
    }
    void wait(double ms) override
    {
        // Armed with 1000 and asked for waits of 100 ms, the tenth wait finds left_ at 100 and
        // cancels with nothing left over. A single wait of 7000 ms would cancel too, but leave
        // 6000 in waitedAfterCancel, which is how an unsliced settle shows.
        if (cancelled) {
            waitedAfterCancel += ms;
        } else if (armed_ && ms >= left_) {
            cancelled = true;
            // Runs before the engine learns of the cancel, so a count taken here holds only
            // readings made before it.
            if (onCancel)
                onCancel();
            engine_.cancel(); // as a front end's cancel from its receive thread, in the middle of this wait
            waitedAfterCancel += ms - left_;
        } else if (armed_) {
            left_ -= ms;
        }
    }
    // Time still comes from the wrapped clock. Waits are not passed on to it, so they do not
    // advance it.
    double nowMs() override { return world_->nowMs(); }

    std::function<void()> onCancel;
    bool cancelled = false;
    double waitedAfterCancel = 0;

private:
    std::shared_ptr<twqz::clock::ClockBackend> world_;
    vora::MonitorCalibrator& engine_;
    bool armed_ = false;
    // Waiting still to pass before the cancel, in milliseconds; it means something only once
    // armed_ is set.
    double left_ = 0;
};

struct SettleCancelCase {
    const char* name;
    const char* serial;
    int32_t brightnessType;
    int whitesBefore; // the cancel is armed after this many white readings of the brightness step
    bool temperatureCompensation;
};

void PrintTo(const SettleCancelCase& c, std::ostream* out) { *out << c.name; }

class SettleCancel : public ::testing::TestWithParam<SettleCancelCase> {};

TEST_P(SettleCancel, ACancelInALongSettleEndsTheRunWithinASlice)
{
    const SettleCancelCase& c = GetParam();
    WorldOptions options;
    options.temperatureCompensation = c.temperatureCompensation;
    Rig run(c.serial, options);
    auto clock = std::make_shared<CancellingClock>(twqz::clock::ClockBackend::current(), run.engine);
    // Installed after the Rig exists, because the clock wraps the backend in force at that point
    // and keeps a reference to the Rig's engine.
    twqz::clock::ClockBackend::install(clock);
    // readingsAtCancel stays at -1 unless the cancel fires, and no real count equals that.
    int whites = 0, readingsAtCancel = -1;
    clock->onCancel = [&] { readingsAtCancel = run.delegate.readings; };
    run.delegate.onProgress = [&](vora::CalibrationProgressPhase phase, const colour& patch) {
        // Other steps show white patches and settle as well; without this check the cancel could
        // land in one of them.
        if (run.delegate.currentPhase != vora::CalibrationPhaseBrightnessBegin)
            return;
        if (phase == vora::CalibrationPhaseNone && patch.red == 1.0 && patch.green == 1.0 && patch.blue == 1.0)
            ++whites;
        // With whitesBefore at 0 the first callback seen within the step arms the clock, which
        // suits settles that come before a white reading.
        if (whites == c.whitesBefore)
            clock->arm(1000);
    };
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    target.brightnessType = c.brightnessType;
    const int32_t result = run.calibrate(target);
    // Taken out before the first ASSERT, which would leave the function on failure with a clock
    // still installed that refers to a destroyed engine.
    twqz::clock::ClockBackend::install(nullptr);

    ASSERT_TRUE(clock->cancelled) << "the settle was shorter than a second";
    EXPECT_CODE(TWCode::kCancelled, result);
    EXPECT_LE(clock->waitedAfterCancel, 100.0) << "the settle went on after the cancel";
    EXPECT_EQ(run.delegate.readings, readingsAtCancel) << "a reading after the cancel";
    EXPECT_EQ(run.delegate.phases.back(), vora::CalibrationPhaseBrightnessBegin) << "the run ended in its step";
    EXPECT_EQ(run.delegate.resets, 1) << "the run still puts the measurement time back";
}

// The white count picks the settle. In the stable search the first white is read at full
// brightness, so the 7 s settle at the lowest follows it, and the search round's settle follows
// the second.
INSTANTIATE_TEST_SUITE_P(Brightness, SettleCancel,
                         ::testing::Values(SettleCancelCase{"StableLowestSettlesSevenSeconds", kStableS, 2, 1, false},
                                           SettleCancelCase{"StableSearchRoundSettle", kStableS, 2, 2, false},
                                           SettleCancelCase{"StableMinimumSettlesSixSeconds", kStableS, 1, 0, false},
                                           // Half a second at the lowest, then the compensation's 6 s.
                                           SettleCancelCase{"UnstableTemperatureCompensationSettlesSixSeconds",
                                                            kUnstableS, 1, 0, true}),
                         [](const ::testing::TestParamInfo<SettleCancelCase>& i) { return std::string(i.param.name); });

TEST(MonitorCalibratorSteps, LowestBlackIsMeasuredOnceAndLeavesTheCurve)
{
    Rig run(kStableS);
    vora::CPCalibrationTarget target =
        makeTarget(TargetSpec{"no gray", 0.3127, 0.3290, 120, TargetSpec::Gamma22Curve, false, {}, 0, 0});
    ASSERT_EQ(run.calibrate(target), 0);
    int blacks = 0;
    // shownInPhase runs parallel to shown and gives the phase in which the patch of the same index
    // appeared.
    for (size_t i = 0; i < run.delegate.shown.size(); ++i)
        blacks += run.delegate.shownInPhase[i] == vora::CalibrationPhaseBlackLevelBegin ? 1 : 0;
    EXPECT_EQ(blacks, 1);
    const vora::CPCalibrationResultData result = run.engine.getCalibrationResultData();
    ASSERT_EQ(result.lutR.size(), 256u);
    // A stride of 17 takes 16 samples and hits both ends, since 15 x 17 = 255. Without gray
    // balance the table must still be the target's curve, not one bent by the measured black.
    for (size_t i = 0; i < 256; i += 17) {
        EXPECT_NEAR(result.lutR[i], target.trcR[i], 1e-4) << i;
        EXPECT_NEAR(result.lutB[i], target.trcB[i], 1e-4) << i;
    }
}

// Asks the closed-form gamut step for exactly the primaries it is about to measure.
class OwnPrimariesCalibrator : public vora::MonitorCalibrator {
public:
    // Runs in the middle of a calibration, in place of the engine's own step. It overwrites the
    // target's primaries with what it has just measured, then lets the real step work and keeps
    // the matrix from either side of it. The two null arguments leave out readings it has no use
    // for.
    void adjustGamutClippingOn() override
    {
        colour r{}, g{}, b{};
        measurePrimaryColors(&r, &g, &b, nullptr, nullptr);
        target.red.x = r.x;
        target.red.y = r.y;
        target.green.x = g.x;
        target.green.y = g.y;
        target.blue.x = b.x;
        target.blue.y = b.y;
        before = getDirectMatrix();
        MonitorCalibrator::adjustGamutClippingOn();
        after = getDirectMatrix();
    }
    matrixtmp<double> before{3, 3}, after{3, 3};
};

TEST(MonitorCalibratorSteps, ClippedGamutOnTheMeasuredPrimariesKeepsTheMatrix)
{
    WorldOptions options;
    // The primaries are measured here and again inside the real step. With noise the two readings
    // would differ, and the matrix could not hold still to 1e-6.
    options.noise = false;
    CalibratorWorld world(kStableS, options);
    TestDelegate delegate(world.sensor(), "1");
    OwnPrimariesCalibrator engine;
    vora::CPCalibrationTarget target = makeTarget(kClipped);
    target.policy = 0;
    ASSERT_EQ(engine.calibrate(kStableS, kStableP, target, defaultThreshold(), &delegate), 0);
    double s[9], d0[9], d1[9];
    engine.getCalibrationResultData().gamutMatrix.copyToArray(s, 9);
    engine.before.copyToArray(d0, 9);
    engine.after.copyToArray(d1, 9);
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal, so the gamut matrix has to be the identity; the
        // matrix in the monitor must then come out as it went in.
        EXPECT_NEAR(s[i], i % 4 == 0 ? 1.0 : 0.0, 1e-6) << i;
        EXPECT_NEAR(d1[i], d0[i], 1e-6) << i;
    }
}

TEST(MonitorCalibratorSteps, WhiteGainsAtMaximumBrightnessLeaveTheBrightness)
{
    Rig run(kStableS);
    vora::CPCalibrationTarget target = makeTarget(kPlain);
    target.brightnessType = 0;
    target.policy = 0;
    run.world.journal().start();
    // Positions in the journal where the white step opens and closes. calls() and functions() have
    // to list the same entries in the same order for them to fit the loop below.
    size_t begin = 0, end = 0;
    run.delegate.onProgress = [&](vora::CalibrationProgressPhase phase, const colour&) {
        if (phase == vora::CalibrationPhaseWhiteBegin)
            begin = run.world.journal().calls().size();
        if (phase == vora::CalibrationPhaseWhiteEnd)
            end = run.world.journal().calls().size();
    };
    ASSERT_EQ(run.calibrate(target), 0);
    const std::vector<std::string> calls = run.world.journal().functions();
    // Both start at 0, so a phase that did not report, or a step without monitor calls, fails here
    // instead of passing with nothing counted.
    ASSERT_LT(begin, end);
    int gains = 0, brightness = 0;
    for (size_t i = begin; i < end; ++i) {
        gains += calls[i].compare(0, 20, "DxCtrlSetColorMatrix") == 0 ? 1 : 0;
        // Contrast counts as brightness because the engine lowers it to go on dimming below the
        // brightness range.
        brightness += calls[i].compare(0, 26, "DxCtrlSetBrightnessForStep") == 0 ||
                              calls[i].compare(0, 24, "DxCtrlSetContrastForStep") == 0
                          ? 1
                          : 0;
    }
    EXPECT_GT(gains, 0) << "the gains moved";
    EXPECT_EQ(brightness, 0) << "a maximum-brightness target is never dimmed by the gain loop";
}

TEST(MonitorCalibratorSteps, GrayBalanceNeedsEqualCurvesOrLStar)
{
    struct {
        const char* name;
        int32_t policy;
        int32_t types[3];
        bool unequal;
        bool possible;
    } cases[] = {
        {"curves", 1, {0, 0, 0}, false, true},         {"no gray policy", 0, {0, 0, 0}, false, false},
        {"unequal curves", 1, {0, 0, 0}, true, false}, {"L*", 2, {1, 1, 1}, false, true},
        {"mixed", 1, {1, 0, 0}, false, false},         {"gamma values", 1, {2, 2, 2}, false, false},
    };
    // One engine serves all cases; init replaces the previous target, so no case depends on the
    // one before it.
    Rig run(kStableS);
    for (const auto& c : cases) {
        vora::CPCalibrationTarget target = makeTarget(kPlain);
        target.policy = c.policy;
        target.gammaTypeR = c.types[0];
        target.gammaTypeG = c.types[1];
        target.gammaTypeB = c.types[2];
        // A channel that is not a table gets the curve its type calls for: one entry of 2.2 for a
        // gamma value, none for L*.
        if (c.types[0] != 0)
            target.trcR = c.types[0] == 2 ? std::vector<double>{2.2} : std::vector<double>();
        if (c.types[1] != 0)
            target.trcG = c.types[1] == 2 ? std::vector<double>{2.2} : std::vector<double>();
        if (c.types[2] != 0)
            target.trcB = c.types[2] == 2 ? std::vector<double>{2.2} : std::vector<double>();
        // One step of a 16-bit scale in a single entry is enough to make the curves unequal and
        // rule the gray balance out.
        if (c.unequal)
            target.trcB[100] += 1.0 / 65535.0;
        run.engine.init(kStableS, kStableP, target, defaultThreshold(), &run.delegate);
        EXPECT_EQ(run.engine.getGrayBalanceAdjustmentPossibility(), c.possible) << c.name;
    }
}

} // namespace
