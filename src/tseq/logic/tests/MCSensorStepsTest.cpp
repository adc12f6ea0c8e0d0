/*
 * Runs the preparation, measuring and finishing steps of the sensor against fakes, so that nothing
 * here needs a monitor or a sensor. The fixture installs a fake monitor control and a fake sensor
 * control, and a calibrator whose callbacks write to logs. A test sets the device id and the
 * faults or readings first, runs a step through runStep, then compares its result code with the
 * journals, waits and patches left behind. The order of the journal entries is part of what is
 * checked. The last tests call the front sensor's white measurement directly and look at its
 * thrown codes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCFinishIFSv3.h"
#include "logic/MCFinishSensor.h"
#include "logic/MCFinishSwingSensor.h"
#include "logic/MCInitIFSv3.h"
#include "logic/MCInitSSv2.h"
#include "logic/MCInitSensor.h"
#include "logic/MCInitSwingSensor.h"
#include "logic/MCMeasurePrimaryColors.h"
#include "logic/MCSensorUtil.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// An arbitrary failure that no layer defines: the code under test only passes it on.
const DxError kInjectedCode = MCCode::Unexpected + 0x4444;

// A made-up address that must not be dereferenced. It serves as the key into md.ids and as the
// handle that the fixture's calibrator is expected to pass to the patch callback.
void* const kSensor = reinterpret_cast<void*>(0x5E);

class SensorStepsTest : public ::testing::Test {
protected:
    void SetUp() override { use(c); }
    // Hands the calibrator the addresses of the fixture's logs, so a local calibrator given to
    // this method records into the same log as c.
    void use(StepCalibrator& cal)
    {
        cal.setBaseCallback(logPatch, logMeasure, logProgress, &log);
        cal.setSwingSensorCallback(logCorrelation, &correlation);
    }
    std::vector<std::string> patches() const
    {
        std::vector<std::string> out;
        for (const auto& p : log.patches)
            out.push_back(rgbOf(p));
        return out;
    }
    // Changes the id behind the one handle, so a test can turn the same sensor into another kind
    // halfway through.
    void asSensor(int32_t id) { md.ids[kSensor] = id; }

    // Each fake is declared before the scope that takes its address. Members are destroyed in
    // reverse, so the scope ends while its fake still exists; swapping them would break that.
    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    CallbackLog log;
    CorrelationLog correlation;
    StepCalibrator c;
};

TEST_F(SensorStepsTest, FactoriesChooseByDeviceId)
{
    // Ids 304 and 305 part ways in preparation but share one finishing step, while 9 and 301 share
    // both. Ids 0 and 102 get the plain sensor steps.
    const struct {
        int32_t id;
        const std::type_info& init;
        const std::type_info& finish;
    } cases[] = {
        {0, typeid(Logic::MCInitSensor), typeid(Logic::MCFinishSensor)},
        {102, typeid(Logic::MCInitSensor), typeid(Logic::MCFinishSensor)},
        {304, typeid(Logic::MCInitIFSv3), typeid(Logic::MCFinishIFSv3)},
        {305, typeid(Logic::MCInitSSv2), typeid(Logic::MCFinishIFSv3)},
        {9, typeid(Logic::MCInitSwingSensor), typeid(Logic::MCFinishSwingSensor)},
        {301, typeid(Logic::MCInitSwingSensor), typeid(Logic::MCFinishSwingSensor)},
    };
    for (const auto& k : cases) {
        const auto init = Logic::MCInitSensor::New(k.id);
        const auto finish = Logic::MCFinishSensor::New(k.id);
        // The dereference matters: typeid of a polymorphic object gives its dynamic type, whereas
        // typeid of the pointer would tell nothing about the factory's choice.
        EXPECT_EQ(typeid(*init), k.init) << k.id;
        EXPECT_EQ(typeid(*finish), k.finish) << k.id;
        EXPECT_EQ(init->startProgress(), 4u);
        EXPECT_TRUE(init->isCancellable());
        EXPECT_EQ(finish->startProgress(), 22u);
        EXPECT_FALSE(finish->isCancellable());
    }
}

TEST_F(SensorStepsTest, SensorClassesByDeviceIdAndNullHandle)
{
    // Black cancel goes with 304 and 305, although each of them belongs to a class of its own.
    const struct {
        int32_t id;
        bool swing, ifs, ss, blackCancel;
    } cases[] = {
        {9, true, false, false, false},  {301, true, false, false, false}, {304, false, true, false, true},
        {305, false, false, true, true}, {1, false, false, false, false},
    };
    for (const auto& k : cases) {
        asSensor(k.id);
        EXPECT_EQ(MCBuiltInSensor::IsSwingSensor(kSensor), k.swing) << k.id;
        EXPECT_EQ(MCBuiltInSensor::IsIFSv3(kSensor), k.ifs) << k.id;
        EXPECT_EQ(MCBuiltInSensor::IsSSv2(kSensor), k.ss) << k.id;
        EXPECT_EQ(MCBuiltInSensor::NeedsBlackCancel(kSensor), k.blackCancel) << k.id;
    }
    // The fake would answer 301, a swing sensor, for the null handle too. The false below
    // therefore has to come from the handle being null and not from an unknown id.
    md.ids[nullptr] = 301;
    EXPECT_FALSE(MCBuiltInSensor::IsSwingSensor(nullptr));
    MCBuiltInSensor::Show(nullptr);
    MCBuiltInSensor::Hide(nullptr);
    MCBuiltInSensor::Calibrate(nullptr);
    EXPECT_TRUE(md.journal.empty());
}

TEST_F(SensorStepsTest, PositionCheckNeedsTenCandelaOverTheDark)
{
    // The difference decides, not the white alone: 12.0 - 2.5 = 9.5 is blind although the white
    // exceeds ten, and 12.6 - 2.5 = 10.1 passes.
    const struct {
        const char* product;
        double white, dark;
        DxError result;
        const char* darkPatch;
    } cases[] = {
        {"RK120", 12.0, 2.5, MCCode::SensorBlind, "0 0 0"},
        {"RK120", 12.6, 2.5, 0, "0 0 0"},
        {"RK119", 12.0, 2.5, MCCode::SensorBlind, "0.12549 0.12549 0.12549"},
        {"RK119", 80.0, 0.4, 0, "0.12549 0.12549 0.12549"},
    };
    for (const auto& k : cases) {
        StepCalibrator cal(k.product);
        CallbackLog l;
        cal.setBaseCallback(logPatch, logMeasure, logProgress, &l);
        // The dark reading comes first because the step shows the dark patch before the white one.
        l.readings = {xyz(k.dark, k.dark, k.dark), xyz(k.white, k.white, k.white)};
        // A black of 7 that neither reading contains, so the last check can tell a stored dark
        // reading from an untouched value.
        cal.nativeXYZ().black = xyz(7, 7, 7);
        Logic::MCInitSensor step;
        EXPECT_EQ(runStep(cal, step), k.result) << k.product << " " << k.white;
        ASSERT_EQ(l.patches.size(), 2u);
        EXPECT_EQ(rgbOf(l.patches[0]), k.darkPatch);
        EXPECT_EQ(rgbOf(l.patches[1]), "1 1 1");
        EXPECT_EQ(l.measureCalls, 2u);
        EXPECT_DOUBLE_EQ(cal.nativeXYZ().white.Y, k.white);
        // The gray stand-in leaves the native black alone.
        EXPECT_DOUBLE_EQ(cal.nativeXYZ().black.Y, std::string(k.product) == "RK119" ? 7.0 : k.dark);
    }
}

TEST_F(SensorStepsTest, NativePrimariesInOrderWithTheirReadingCounts)
{
    // One reading answers all nine measurements, which is why black ends up with a luminance of
    // 100 below.
    log.readings = {xyz(95, 100, 108)};
    Logic::MCMeasurePrimaryColors step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(patches(), (std::vector<std::string>{"1 1 1", "1 0 0", "0 1 0", "0 0 1", "0 0 0"}));
    // White and black are read three times each and the three primaries once, in the order of the
    // patches above.
    EXPECT_EQ(log.measureCalls, 3u + 1 + 1 + 1 + 3);
    EXPECT_DOUBLE_EQ(c.nativeXYZ().black.Y, 100.0);
    // The chromaticity follows from the reading as X / (X + Y + Z) = 95 / (95 + 100 + 108), about
    // 0.3135.
    EXPECT_NEAR(c.nativeXYZ().white.x, 95.0 / 303.0, 1e-12);
}

TEST_F(SensorStepsTest, TheOneModelMeasuresNoBlackUnlessAsked)
{
    StepCalibrator cal("RK119");
    use(cal);
    log.readings = {xyz(1, 1, 1)};
    // Filled beforehand, chromaticity included, so that the zero sum below shows the step clearing
    // the old black and not merely skipping its patch.
    cal.nativeXYZ().black = xyz(3, 3, 3);
    cal.nativeXYZ().black.x = 0.3;
    Logic::MCMeasurePrimaryColors step;
    ASSERT_EQ(runStep(cal, step), 0);
    EXPECT_EQ(patches(), (std::vector<std::string>{"1 1 1", "1 0 0", "0 1 0", "0 0 1"}));
    const colour& b = cal.nativeXYZ().black;
    EXPECT_EQ(b.X + b.Y + b.Z + b.x + b.y, 0.0);

    // For this model the flag and a nonzero black level type are both needed; either one alone is
    // not enough. The fixture's calibrator may measure black in the same four cases.
    const struct {
        bool flag;
        MCBlackLevelType type;
        bool measures;
    } cases[] = {{false, 1, false}, {true, 0, false}, {true, 1, true}, {true, 2, true}};
    for (const auto& k : cases) {
        cal.target().blackLevel.type = k.type;
        EXPECT_EQ(MCSensorCanMeasureBlack(&cal, k.flag), k.measures) << k.flag << " " << k.type;
        EXPECT_TRUE(MCSensorCanMeasureBlack(&c, k.flag));
    }
}

TEST_F(SensorStepsTest, SwingSensorPreparationWaitsAndSendsCorrelationData)
{
    asSensor(301);
    log.readings = {xyz(0.2, 0.2, 0.2), xyz(90, 100, 110)};
    // Puts the waits into the same journal as the calls, so their order against the backlight
    // switching can be compared.
    dx.journalWaits = true;
    Logic::MCInitSwingSensor step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(md.journal, (std::vector<std::string>{"takeOutArm", "calibrate"}));
    std::vector<std::string> expected = {"setBackLightState 0", "wait 1000", "setBackLightState 1"};
    // Ten waits of one second and not a single long one, which gives a cancel the chance to take
    // effect between them.
    for (int i = 0; i < 10; ++i)
        expected.push_back("wait 1000");
    EXPECT_EQ(dx.journal, expected);
    // The first call carries flag 0 and no white. The second carries flag 1 and the white reading
    // of 100.
    ASSERT_EQ(correlation.calls.size(), 2u);
    EXPECT_EQ(correlation.calls[0].flag, 0);
    EXPECT_FALSE(correlation.calls[0].white);
    EXPECT_EQ(correlation.calls[1].flag, 1);
    EXPECT_DOUBLE_EQ(correlation.calls[1].colour_.Y, 100.0);
    EXPECT_EQ(patches(), (std::vector<std::string>{"0 0 0", "0 0 0", "1 1 1"}));
}

TEST_F(SensorStepsTest, SwingSensorPreparationFailures)
{
    // The origin of a failure decides its code: a failing first patch becomes MonitorFailed, while
    // the same injected code from the correlation callback comes out unchanged. A correlation
    // timeout is the one failure here that lets the step succeed.
    const struct {
        const char* what;
        DxError patch, correlationAnswer, backLight, calibrate;
        bool withCallback;
        DxError result;
    } cases[] = {
        {"first patch fails as monitor control", kInjectedCode, 0, 0, 0, true, MCCode::MonitorFailed},
        {"correlation timed out goes on", 0, MCCode::TimedOut, 0, 0, true, 0},
        {"correlation failure", 0, kInjectedCode, 0, 0, true, kInjectedCode},
        {"no correlation callback", 0, 0, 0, 0, false, MCCode::Missing},
        {"backlight", 0, 0, MCCode::InvalidArgument, 0, true, MCCode::MonitorFailed},
        {"dark calibration", 0, 0, 0, MCCode::Unexpected, true, MCCode::SensorFailed},
    };
    for (const auto& k : cases) {
        // Calibrator, logs and monitor fake are new for each case, but md belongs to the fixture,
        // so its faults have to be cleared by hand below.
        StepCalibrator cal;
        CallbackLog l;
        CorrelationLog cl;
        cal.setBaseCallback(logPatch, logMeasure, logProgress, &l);
        if (k.withCallback)
            cal.setSwingSensorCallback(logCorrelation, &cl);
        l.patchAnswer = k.patch;
        l.readings = {xyz(0, 0, 0), xyz(50, 50, 50)};
        cl.answer = k.correlationAnswer;
        FakeMonitorControl m;
        ScopedMonitorControl scope(&m);
        if (k.backLight)
            m.faults["setBackLightState"] = k.backLight;
        md.faults.clear();
        if (k.calibrate)
            md.faults["calibrate"] = k.calibrate;
        asSensor(9);
        Logic::MCInitSwingSensor step;
        EXPECT_EQ(runStep(cal, step), k.result) << k.what;
    }
}

TEST_F(SensorStepsTest, CancelDuringTheBacklightWaitEndsWithinASecond)
{
    asSensor(301);
    log.readings = {xyz(0, 0, 0), xyz(50, 50, 50)};
    // The hook sees the current wait already counted. The fourth is one second with the backlight
    // off plus three with it on, so seven of the ten lit seconds are still to come when the cancel
    // arrives.
    dx.onWait = [this](unsigned) {
        if (dx.waits.size() == 4) // the third second with the backlight on
            c.cancel();
    };
    Logic::MCInitSwingSensor step;
    EXPECT_CODE(MCCode::Cancelled, runStep(c, step));
    EXPECT_EQ(dx.waits.size(), 4u);
    // The position check that would take the dark and white readings is not reached.
    EXPECT_EQ(log.measureCalls, 0u);
}

TEST_F(SensorStepsTest, SecondGenerationFrontSensorHasNoDarkCalibration)
{
    asSensor(305);
    dx.features.insert(MCMonitorControl::Feature::FlatfieldBrightImproveSetting);
    dx.journalWaits = true;
    log.readings = {xyz(0, 0, 0), xyz(50, 50, 50)};
    Logic::MCInitSSv2 step;
    ASSERT_EQ(runStep(c, step), 0);
    // Where the swing sensor's preparation calibrates in the dark, this one updates the black
    // cancel parameter, so "calibrate" must not appear.
    EXPECT_EQ(md.journal, (std::vector<std::string>{"takeOutArm", "updateBlackCancelParam"}));
    std::vector<std::string> expected = {"setFlatfieldBrightImproveSetting 0", "setBackLightState 0", "wait 1000",
                                         "setBackLightState 1"};
    for (int i = 0; i < 10; ++i)
        expected.push_back("wait 1000");
    // The two half-second waits close the sequence; they are the only waits in the preparation for
    // id 304, which leaves the ten-second backlight rest out.
    expected.insert(expected.end(), {"wait 500", "wait 500"});
    EXPECT_EQ(dx.journal, expected);
}

TEST_F(SensorStepsTest, FrontSensorPreparation)
{
    asSensor(304);
    dx.features.insert(MCMonitorControl::Feature::FlatfieldBrightImproveSetting);
    log.readings = {xyz(0, 0, 0), xyz(50, 50, 50)};
    Logic::MCInitIFSv3 step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(md.journal, (std::vector<std::string>{"takeOutArm", "updateBlackCancelParam"}));
    EXPECT_TRUE(dx.has("setFlatfieldBrightImproveSetting 0"));
    EXPECT_EQ(dx.waits, (std::vector<unsigned>{500, 500}));
    EXPECT_EQ(patches(), (std::vector<std::string>{"0 0 0", "0 0 0", "1 1 1"}));

    const struct {
        const char* call;
        DxError result;
    } failures[] = {{"takeOutArm", MCCode::SensorFailed}, {"updateBlackCancelParam", MCCode::SensorFailed}};
    for (const auto& f : failures) {
        // Assigning the whole map drops the previous fault, so each round fails in exactly one
        // call.
        md.faults = {{f.call, MCCode::Unexpected}};
        Logic::MCInitIFSv3 again;
        EXPECT_EQ(runStep(c, again), f.result) << f.call;
    }
    // The same call that ended the step with Unexpected is tolerated when it answers NotConnected.
    md.faults = {{"takeOutArm", MCCode::NotConnected}};
    log.measureCalls = 0;
    Logic::MCInitIFSv3 tolerated;
    EXPECT_EQ(runStep(c, tolerated), 0);
}

TEST_F(SensorStepsTest, ASensorWithoutArmIsNotMoved)
{
    asSensor(304);
    // Showing and hiding must ask about the arm before they move it, otherwise takeOutArm or
    // takeInArm would be in the journal.
    md.arm = false;
    MCBuiltInSensor::Show(kSensor);
    MCBuiltInSensor::Hide(kSensor);
    EXPECT_TRUE(md.journal.empty());
}

TEST_F(SensorStepsTest, FinishingStepsNeverFail)
{
    // Arm, correlation callback and monitor setting are all made to fail, yet each finishing step
    // below has to return 0. The journals show that the calls were still attempted.
    md.faults = {{"takeInArm", MCCode::Unexpected}};
    correlation.answer = MCCode::Unexpected;
    dx.features.insert(MCMonitorControl::Feature::FlatfieldBrightImproveSetting);
    dx.faults["setFlatfieldBrightImproveSettingDefault"] = MCCode::Unexpected;

    asSensor(301);
    // The temporary owner returned by New lives until the end of the full expression, so the step
    // outlasts its run.
    ASSERT_EQ(runStep(c, *Logic::MCFinishSensor::New(301)), 0);
    ASSERT_EQ(correlation.calls.size(), 1u);
    EXPECT_EQ(correlation.calls[0].flag, 1);
    EXPECT_FALSE(correlation.calls[0].white);
    EXPECT_EQ(md.journal, (std::vector<std::string>{"takeInArm"}));

    md.journal.clear();
    asSensor(305);
    ASSERT_EQ(runStep(c, *Logic::MCFinishSensor::New(305)), 0);
    EXPECT_EQ(md.journal, (std::vector<std::string>{"takeInArm"}));
    EXPECT_TRUE(dx.has("setFlatfieldBrightImproveSettingDefault"));

    md.journal.clear();
    // For id 0 the finishing step leaves the arm alone, so not even a failing takeInArm is
    // recorded.
    asSensor(0);
    ASSERT_EQ(runStep(c, *Logic::MCFinishSensor::New(0)), 0);
    EXPECT_TRUE(md.journal.empty());
}

TEST_F(SensorStepsTest, FrontSensorWhiteAveragesThreeReadings)
{
    // The means are taken channel by channel: (90 + 93 + 96) / 3 = 93 goes to P, and likewise 103
    // to Q and 113 to R.
    md.frontReadings = {xyz(90, 100, 110), xyz(93, 103, 113), xyz(96, 106, 116)};
    MCPQR pqr{};
    MCBuiltInSensor::MeasureIFSWhite(&c, &pqr);
    EXPECT_DOUBLE_EQ(pqr.P, 93.0);
    EXPECT_DOUBLE_EQ(pqr.Q, 103.0);
    EXPECT_DOUBLE_EQ(pqr.R, 113.0);
    EXPECT_EQ(md.journal,
              (std::vector<std::string>{"openWithHIDHandle", "takeOutArm front", "measureXYZ front", "measureXYZ front",
                                        "measureXYZ front", "takeInArm front", "close front"}));
    // White first for the front sensor, then again for the calibrator's own.
    ASSERT_EQ(log.patchSensors.size(), 2u);
    EXPECT_EQ(log.patchSensors[0], md.openedDevice);
    EXPECT_EQ(log.patchSensors[1], kSensor);
    // The readings come from the opened front device, so the caller's measuring callback stays
    // unused although its patch callback is called twice.
    EXPECT_EQ(log.measureCalls, 0u);
    EXPECT_EQ(dx.waits, (std::vector<unsigned>{500}));

    md.journal.clear();
    md.frontCalls = 0;
    // X adds up to 90 - 200 + 90 = -20, while Y and Z reach 300 and 330. The result is expected to
    // be zero even though the other two channels are positive.
    md.frontReadings = {xyz(90, 100, 110), xyz(-200, 100, 110), xyz(90, 100, 110)};
    // Starts away from zero, so the function has to write the zeros itself.
    pqr = MCPQR{5, 5, 5};
    MCBuiltInSensor::MeasureIFSWhite(&c, &pqr);
    EXPECT_EQ(pqr.P + pqr.Q + pqr.R, 0.0); // a negative sum: no usable white
}

TEST_F(SensorStepsTest, FrontSensorWhiteFailuresCloseTheDevice)
{
    // The device is closed only if it was opened: the first two cases fail before that, the other
    // three after it. A patch failure passes through unchanged here, unlike the first patch of the
    // swing sensor's preparation.
    const struct {
        const char* what;
        const char* dxFault;
        const char* mdFault;
        DxError patch;
        DxError result;
        bool closed;
    } cases[] = {
        {"HID handle", "getHIDHandle", nullptr, 0, MCCode::MonitorFailed, false},
        {"open", nullptr, "openWithHIDHandle", 0, MCCode::SensorFailed, false},
        {"arm", nullptr, "takeOutArm", 0, MCCode::SensorFailed, true},
        {"reading", nullptr, "measureXYZ", 0, MCCode::SensorFailed, true},
        {"patch", nullptr, nullptr, kInjectedCode, kInjectedCode, true},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        ScopedMonitorControl scope(&m);
        if (k.dxFault)
            m.faults[k.dxFault] = MCCode::Unexpected;
        md.faults.clear();
        md.journal.clear();
        if (k.mdFault)
            md.faults[k.mdFault] = MCCode::Unexpected;
        log.patchAnswer = k.patch;
        MCPQR pqr{};
        try {
            MCBuiltInSensor::MeasureIFSWhite(&c, &pqr);
            // Reached only when nothing was thrown; without it such a case would skip the catch
            // block and its code check would silently drop out.
            ADD_FAILURE() << k.what << ": no throw";
        } catch (const dxerror_exception& e) {
            EXPECT_EQ(MCErrorCode(e), k.result) << k.what;
        }
        // Closing has to be the very last entry. The empty check comes first because back() on an
        // empty vector is undefined.
        EXPECT_EQ(!md.journal.empty() && md.journal.back() == "close front", k.closed) << k.what;
    }
}

} // namespace
