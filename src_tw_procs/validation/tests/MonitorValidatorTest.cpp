// Sensor preparation by kind, monitor settings around a measurement, settle waits, synchronisation and cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ValidationWorld.h"
#include "clock/ClockBackend.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/ErrorCode.h"

namespace {

// Runs whole validations on a simulated monitor and checks them through a journal of the calls
// made to monitor and sensor, the recorded waits and the monitor's final settings. A run prepares
// the sensor in a way that depends on its kind, measures the patches and then puts the monitor and
// the sensor arm back, even when a step fails or is cancelled. Faults injected by function name
// and call number force the failing paths. The journal must be started after a test has made its
// own settings, or those calls would be counted too.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Every element differs from the identity by at least 0.01, ten times the tolerance used in the
// comparison, except for zeros they share. A matrix left at identity after a measurement is
// therefore noticed.
const double kOwn[9] = {0.9, 0.02, 0, 0, 0.92, 0.01, 0.01, 0.03, 0.95};

// Exposes the steps a subclass uses.
class ProbeValidator : public MonitorRGBValidator {
public:
    using MonitorRGBValidator::MonitorRGBValidator;
    using MonitorValidator::SetSync;
    using MonitorValidator::showColorPatch;
};

// Records every wait and cancels the validator when the wait of that length comes.
class CancellingClock : public twqz::clock::ClockBackend {
public:
    // The validator is only borrowed, so it must outlive the time during which this clock is
    // installed.
    CancellingClock(MonitorValidator* validator, double at) : validator_(validator), at_(at) {}
    void wait(double ms) override
    {
        waits.push_back(ms);
        // Comparing doubles for equality is sound here because whole numbers such as 10000 are
        // exact. The cancel is raised before the wait returns, as if it had come during the wait,
        // and no time really passes.
        if (ms == at_)
            validator_->cancelMeasurement();
    }
    double nowMs() override { return 0; }
    std::vector<double> waits;

private:
    MonitorValidator* validator_;
    double at_;
};

} // namespace

// Two monitors are in play: kS and kP name the RK122, used for full runs, and kPlainS and kPlainP
// the RK111, used for the synchronisation test.
class MonitorValidatorTest : public ValidationWorld {
protected:
    void setMatrix(const double m[9]) { ASSERT_EQ(TWMonitorSetMatrix(kS, kP, m), 0); }
    void expectMatrix(const double want[9])
    {
        double m[9];
        ASSERT_EQ(TWMonitorGetMatrix(kS, kP, m), 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m[i], want[i], 1e-3) << "element " << i;
    }
    double contrast()
    {
        // Starts at an impossible contrast, so a failed read cannot pass for a real value.
        double f = -1;
        EXPECT_EQ(DxCtrlGetContrastForPercentage(kS, kP, &f), 0);
        return f;
    }
    // A validation of two patches whose targets are what the monitor shows.
    bool runWith(MonitorValidator::Setup setup)
    {
        // Setup is passed by value, so a caller's own patches are replaced only in this copy. Grey
        // comes first and red second, which lets a test tell from the red signal whether the first
        // patch was reached.
        setup.patches = {target(0.5, 0.5, 0.5), target(1, 0, 0)};
        auto v = validator(setup, white());
        return v->measurePatches();
    }
};

TEST_F(MonitorValidatorTest, SwingSensorsCalibrateInTheDarkAndMeasureTheirOwnCorrelationWhite)
{
    // Both device kinds must take exactly the same path, so they share one expected sequence.
    for (int device : {9, 301}) {
        SCOPED_TRACE(device);
        setMatrix(kOwn);
        // Matrix and contrast start away from identity and full contrast, since otherwise a
        // missing restore would go unseen.
        ASSERT_EQ(DxCtrlSetContrastForPercentage(kS, kP, 0.8), 0);
        MonitorValidator::Setup setup = setupFor(sensor(device));
        setup.correlationIndex = 0;
        startJournal();

        ASSERT_TRUE(runWith(setup));

        // Only the relative order is checked; other calls may fall in between. The backlight is
        // off for one second before the dark calibration, and ten seconds pass after it is on
        // again. The correlation white must come before the corrections that depend on it, with
        // matrix and contrast already put back.
        ASSERT_TRUE(journal().inOrder(
            {"MDTakeOutArm", "DxCtrlShowColorPatch", "DxCtrlSetBackLightState RK122 0", "wait 1000", "MDCalibrate",
             "DxCtrlSetBackLightState RK122 1", "DxCtrlHideColorPatch", "wait 10000",
             // The correlation white, under the identity matrix at full contrast.
             "DxCtrlGetColorMatrix", "DxCtrlGetContrastForPercentage", "DxCtrlSetColorMatrix",
             "DxCtrlSetContrastForPercentage RK122 1", "MDApplyCorrelationCorrection 0",
             "MDClear9PointsCorrelationCorrection", "MDMeasureXYZ", "DxCtrlSetColorMatrix",
             "DxCtrlSetContrastForPercentage RK122 0.8",
             // The corrections, then the patches and the way back.
             "MDApplyCorrelationCorrection 0", "MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection",
             "MDApplyPlainCorrection", "MDMeasureXYZ", "MDApplyCorrelationCorrection 0", "MDTakeInArm"}));
        EXPECT_EQ(journal().count("MDApplyPlainCorrectionFor2DegCorrelatedMeasurement"), 0);
        expectMatrix(kOwn);
        EXPECT_DOUBLE_EQ(contrast(), 0.8);
    }
}

TEST_F(MonitorValidatorTest, ACorrelationWhiteWithLuminanceIsUsedAsGiven)
{
    MonitorValidator::Setup setup = setupFor(sensor(301));
    // A luminance above zero is what marks the white as given. The validator then skips its own
    // measurement, and so never touches matrix or contrast for it.
    setup.correlationWhite.Y = 120;
    setup.correlationWhite.x = 0.3127;
    setup.correlationWhite.y = 0.329;
    // Correction type 2 turns the last correction into the 2-degree variant for a swing sensor. An
    // external sensor with the same type gets the plain correction.
    setup.correctionType = 2;
    startJournal();

    ASSERT_TRUE(runWith(setup));

    EXPECT_EQ(journal().count("MDClear9PointsCorrelationCorrection"), 0);
    EXPECT_EQ(journal().count("DxCtrlSetContrastForPercentage"), 0);
    ASSERT_TRUE(journal().inOrder({"MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection",
                                   "MDApplyPlainCorrectionFor2DegCorrelatedMeasurement"}));
}

TEST_F(MonitorValidatorTest, SecondVersionSwingSensorGetsItsPreparationAndTheCorrelationMatrix)
{
    // Switched on beforehand so that turning it off for the measurement is a real change. The way
    // back uses the default call and not the earlier value.
    ASSERT_EQ(DxCtrlSetFlatfieldBrightImproveSetting(kS, kP, 1), 0);
    MonitorValidator::Setup setup = setupFor(sensor(305));
    // Index 0 is a valid choice and must reach MDApplyCorrelationMatrix as 0, not be taken for "no
    // matrix".
    setup.correlationMatrixIndex = 0;
    startJournal();

    ASSERT_TRUE(runWith(setup));

    ASSERT_TRUE(journal().inOrder({"DxCtrlSetFlatfieldBrightImproveSetting RK122 0", "MDTakeOutArm",
                                   "DxCtrlShowColorPatch", "DxCtrlSetBackLightState RK122 0", "wait 1000",
                                   "MDCalibrate", "DxCtrlSetBackLightState RK122 1", "wait 1000",
                                   "MDUpdateBlackCancelParam", "MDApplyCorrelationMatrix 0", "MDApplyPlainCorrection",
                                   "MDTakeInArm", "DxCtrlSetFlatfieldBrightImproveSettingDefault"}));
    // Neither the swing sensor's settle nor its correlation white.
    EXPECT_EQ(journal().count("wait", "10000"), 0);
    EXPECT_EQ(journal().count("MDClear9PointsCorrelationCorrection"), 0);
    EXPECT_EQ(journal().count("MDApplyCorrelationCorrection"), 0);
}

TEST_F(MonitorValidatorTest, ExternalSensorsTakeTheCorrectionOfTheirType)
{
    // The emission correction is given only the low 16 bits of the panel revision: 0x00020103
    // would be passed as 0x0103, or 259. The expected journal text is built from the same value.
    const int32_t revision = DxCtrlGetPanelRevision(kS, kP) & 0xFFFF;
    // Type 3 takes the plain correction plus the extra index, type 2 the plain one alone, and type
    // 0 the emission correction. In the type 1 case the emission correction fails and the plain
    // one steps in, so the run still succeeds.
    struct Case {
        SensorCorrectionType type;
        bool emissionFails;
        std::vector<std::string> calls;
        std::vector<std::string> absent;
    } cases[] = {
        {3, false, {"MDApplyPlainCorrection", "MDSetExCorrectionIndex 7"}, {"MDApplyEmissionCorrection"}},
        {2, false, {"MDApplyPlainCorrection"}, {"MDApplyEmissionCorrection", "MDSetExCorrectionIndex"}},
        {0,
         false,
         {"MDApplyEmissionCorrection 0 RK122 " + std::to_string(revision)},
         {"MDApplyPlainCorrection", "MDSetExCorrectionIndex"}},
        {1, true, {"MDApplyEmissionCorrection", "MDApplyPlainCorrection"}, {"MDSetExCorrectionIndex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MonitorValidator::Setup setup = setupFor(sensor(1));
        setup.correctionType = c.type;
        // Set in every case although only type 3 may use it, so the other cases show that a given
        // index is ignored.
        setup.extraCorrectionIndex = 7;
        setup.correlationWhite.Y = 0; // not used by an external sensor
        if (c.emissionFails)
            world_->addFault({"MDApplyEmissionCorrection", 1, static_cast<int32_t>(vora::kErrorGeneral)});
        startJournal();

        ASSERT_TRUE(runWith(setup));
        world_->clearFaults();

        ASSERT_TRUE(journal().inOrder(c.calls));
        for (const std::string& f : c.absent)
            EXPECT_EQ(journal().count(f), 0) << f;
        EXPECT_EQ(journal().count("MDCalibrate"), 0);
        EXPECT_EQ(journal().count("MDClear9PointsCorrelationCorrection"), 0);
    }
}

TEST_F(MonitorValidatorTest, BlackInsertionIsOffWhileMeasuringAndPutBackAfter)
{
    // Black insertion has to be on at the start, because the expected final 1 is the value read
    // before the measurement and not a fixed default.
    ASSERT_EQ(DxCtrlSetBlackInsertion(kS, kP, 1), 0);
    startJournal();

    ASSERT_TRUE(runWith(setupFor(sensor(1))));

    ASSERT_TRUE(journal().inOrder({"DxCtrlGetBlackInsertion", "DxCtrlSetBlackInsertion RK122 0", "MDTakeOutArm",
                                   "MDMeasureXYZ", "MDTakeInArm", "DxCtrlSetBlackInsertion RK122 1"}));
    int32_t on = 0;
    ASSERT_EQ(DxCtrlGetBlackInsertion(kS, kP, &on), 0);
    EXPECT_EQ(on, 1);
    // Bright improvement belongs to the second-version swing sensor alone.
    EXPECT_EQ(journal().count("DxCtrlSetFlatfieldBrightImproveSetting"), 0);
}

TEST_F(MonitorValidatorTest, AFailedPreparationEndsWithTheBacklightOnAndTheMonitorPutBack)
{
    struct Case {
        int device;
        const char* function;
        long call;
    } cases[] = {
        {301, "MDCalibrate", 1},
        {301, "DxCtrlSetBackLightState", 2}, // the backlight back on after the dark calibration
        {301, "MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", 1},
        {305, "MDUpdateBlackCancelParam", 1},
        {305, "MDApplyCorrelationMatrix", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ASSERT_EQ(DxCtrlSetBlackInsertion(kS, kP, 1), 0);
        MonitorValidator::Setup setup = setupFor(sensor(c.device));
        // A given white keeps the first-generation swing sensor from measuring its own, so each
        // fault falls in the preparation step it names.
        setup.correlationWhite.Y = 100;
        world_->addFault({c.function, c.call, static_cast<int32_t>(vora::kErrorGeneral)});
        startJournal();

        EXPECT_FALSE(runWith(setup));
        world_->clearFaults();

        // Starts at false, the opposite of what is expected, so only a real reading can satisfy
        // the check.
        bool backlight = false;
        ASSERT_EQ(DxCtrlGetBackLightState(kS, kP, &backlight), 0);
        EXPECT_TRUE(backlight);
        int32_t on = 0;
        ASSERT_EQ(DxCtrlGetBlackInsertion(kS, kP, &on), 0);
        EXPECT_EQ(on, 1);
        // The way back runs after the failing call itself. When the second backlight call fails,
        // the light is still off from the dark calibration, so the cleanup has to switch it on
        // once more before the arm goes in.
        ASSERT_TRUE(journal().inOrder({c.function, "DxCtrlSetBackLightState RK122 1", "MDTakeInArm"}));
        // The first validation patch has a red signal of 0.5, so a last shown patch with red at
        // 1.0 is not that one. The empty progress list below backs this up.
        EXPECT_TRUE(display_->shown.empty() || display_->shown.back().patch.red == 1.0)
            << "no validation patch after a failed preparation";
        EXPECT_TRUE(progress().empty());
    }
}

TEST_F(MonitorValidatorTest, AFailedCorrelationWhitePutsTheMatrixAndContrastBack)
{
    const char* faults[] = {"DxCtrlSetContrastForPercentage", "MDApplyCorrelationCorrection",
                            "MDClear9PointsCorrelationCorrection", "MDMeasureXYZ"};
    for (const char* function : faults) {
        SCOPED_TRACE(function);
        setMatrix(kOwn);
        ASSERT_EQ(DxCtrlSetContrastForPercentage(kS, kP, 0.8), 0);
        // The fault hits the first call only. For the contrast that is the step up to full; the
        // second call, which puts 0.8 back, goes through.
        world_->addFault({function, 1, static_cast<int32_t>(vora::kErrorGeneral)});

        EXPECT_FALSE(runWith(setupFor(sensor(9))));
        world_->clearFaults();

        expectMatrix(kOwn);
        EXPECT_DOUBLE_EQ(contrast(), 0.8);
    }
}

TEST_F(MonitorValidatorTest, TheTwoToleratedCodesLetTheSequenceGoOn)
{
    const char* functions[] = {"DxCtrlSetBackLightState", "MDCalibrate", "MDApplyCorrelationCorrection",
                               "MDClear9PointsCorrelationCorrection",
                               "MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection"};
    // Two codes times five functions make ten runs, and each must succeed. A general error from
    // MDCalibrate ends the run, so the tolerance depends on the code and not on the function.
    for (uint32_t code : {vora::kErrorTimeout, vora::kErrorInvalidConnection}) {
        for (const char* function : functions) {
            SCOPED_TRACE(std::string(function) + " " + std::to_string(code));
            world_->addFault({function, 1, static_cast<int32_t>(code)});
            EXPECT_TRUE(runWith(setupFor(sensor(301))));
            world_->clearFaults();
        }
    }
}

TEST_F(MonitorValidatorTest, PatchesSettleLongerWithoutTheHardwarePatch)
{
    for (bool hardware : {true, false}) {
        SCOPED_TRACE(hardware);
        MonitorValidator::Setup setup = setupFor(sensor(1));
        // A fresh display for each pass, so that the hardware patch set up in the first does not
        // carry over into the second.
        display_ = std::make_unique<RecordingDisplay>(kMediator);
        if (hardware) {
            ASSERT_TRUE(display_->setupHardwarePatch(kS, kP, setup.sensor, false));
        }
        ProbeValidator v(display_.get(), setup, white());
        // Throws away waits made during the setup, leaving only the one that belongs to showing
        // the patch.
        sim_.takeWaits();

        v.showColorPatch(rgb(1, 1, 1));

        EXPECT_EQ(sim_.takeWaits(), std::vector<double>{hardware ? 500.0 : 750.0});
        // A patch window left up would cover the main display for the tests after this one.
        display_->hideColorPatch(false);
    }
    // Without a display nothing is shown and nothing waited for.
    ProbeValidator none(nullptr, setupFor(sensor(1)), white());
    EXPECT_FALSE(none.showColorPatch(rgb(1, 1, 1)));
    EXPECT_TRUE(sim_.takeWaits().empty());
}

TEST_F(MonitorValidatorTest, OnlyTheSynchronisedKindsSyncWithTheBrightnessBelowFull)
{
    struct Case {
        int device;
        double brightness;
        bool synced, lowered;
    } cases[] = {
        {155, 1.0, true, true}, {158, 1.0, true, true},   {155, 0.95, true, false},
        {1, 1.0, false, false}, {301, 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " at " + std::to_string(c.brightness));
        ASSERT_EQ(DxCtrlSetBrightnessForPercentage(kPlainS, kPlainP, c.brightness), 0);
        // The value is read back instead of reusing the requested one, since the monitor may store
        // it rounded. The final comparison is then exact.
        double before = 0;
        ASSERT_EQ(DxCtrlGetBrightnessForPercentage(kPlainS, kPlainP, &before), 0);
        ProbeValidator v(nullptr, setupFor(sensor(c.device), kPlainS, kPlainP), colour{});
        startJournal();
        sim_.takeWaits();

        EXPECT_EQ(v.SetSync(), 0);

        EXPECT_EQ(journal().argsOf("MDSetDeviceOptionValue", 1),
                  c.synced ? std::vector<std::string>{"OPT_SYNCSET 0"} : std::vector<std::string>{});
        const std::vector<std::string> sets = journal().argsOf("DxCtrlSetBrightnessForPercentage", 2);
        // Lowering takes two writes, down to 0.9 and back to the earlier value, with a single 500
        // ms wait. The order check puts the synchronisation between them.
        if (c.lowered) {
            ASSERT_EQ(sets.size(), 2u);
            EXPECT_EQ(sets[0], "0.9");
            EXPECT_EQ(sim_.takeWaits(), std::vector<double>{500.0});
            ASSERT_TRUE(journal().inOrder({"DxCtrlSetBrightnessForPercentage RK111 0.9", "MDSetDeviceOptionValue",
                                           "DxCtrlSetBrightnessForPercentage"}));
        } else {
            // One write is allowed, since putting back an unchanged brightness does no harm, but a
            // write of 0.9 or a wait is not.
            EXPECT_LE(sets.size(), 1u);
            EXPECT_EQ(journal().count("DxCtrlSetBrightnessForPercentage", "0.9"), 0);
            EXPECT_TRUE(sim_.takeWaits().empty());
        }
        double after = 0;
        ASSERT_EQ(DxCtrlGetBrightnessForPercentage(kPlainS, kPlainP, &after), 0);
        EXPECT_DOUBLE_EQ(after, before);
    }
}

TEST_F(MonitorValidatorTest, ACancelDuringTheSwingSettleTakesEffectWhenItEnds)
{
    MonitorValidator::Setup setup = setupFor(sensor(301));
    // With the white given, a reading could only come from a patch, so the zero count of
    // MDMeasureXYZ below proves that none was measured.
    setup.correlationWhite.Y = 100;
    setup.patches = {rgb(1, 1, 1)};
    auto v = validator(setup, white());
    // The clock needs the validator's address, so the validator is made first. 10000 is the swing
    // sensor's settle, which makes the cancel arrive after the dark calibration and before the
    // corrections.
    auto clock = std::make_shared<CancellingClock>(v.get(), 10000);
    twqz::clock::ClockBackend::install(clock);
    startJournal();

    const bool result = v->measurePatches();
    // Uninstalled before any check, so a failing ASSERT cannot leave a clock behind that points at
    // a destroyed validator. The test's own shared pointer keeps the recorded waits readable.
    twqz::clock::ClockBackend::install(nullptr);

    EXPECT_FALSE(result);
    EXPECT_TRUE(v->isCancelled());
    ASSERT_FALSE(clock->waits.empty());
    EXPECT_NE(std::find(clock->waits.begin(), clock->waits.end(), 10000.0), clock->waits.end());
    // The wait ran to its end; nothing after it but the way back.
    EXPECT_EQ(journal().count("MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection"), 0);
    EXPECT_EQ(journal().count("MDMeasureXYZ"), 0);
    ASSERT_TRUE(journal().inOrder({"DxCtrlHideColorPatch", "MDApplyCorrelationCorrection", "MDTakeInArm"}));
    // The validator does not lower the flag by itself when measurePatches returns; whoever wants
    // to measure again has to reset it.
    v->resetCancel();
    EXPECT_FALSE(v->isCancelled());
}

TEST_F(MonitorValidatorTest, UsageTimeIsTheMonitorsRecord)
{
    MonitorValidator::Setup setup = setupFor(sensor(1));
    ProbeValidator v(nullptr, setup, colour{});
    DxCtrlUsageTime usage{0, 0};
    ASSERT_GE(DxCtrlGetUsageTime(kS, kP, &usage), 0);
    // Both outputs start with unlikely values, so one that was never written does not pass by
    // chance.
    unsigned hours = 12345;
    int second = -7;
    v.getUsageTime(&hours, &second);
    EXPECT_EQ(hours, usage.hours);
    EXPECT_EQ(second, usage.other);
    // Either result may be declined with a null pointer, which must be left unwritten.
    v.getUsageTime(nullptr, nullptr);
}
