/*
 * Runs whole measurements over a simulated world and checks how the sequence adapts to the kind of
 * sensor and to the tables of the monitor. A test prepares the monitor, opens a sensor under a
 * name, and passes that name in the request given to run(). The outcome is then read from three
 * places: the completion message, decoded by parse() or reduced to its result code, the call
 * journal for order and counts, and the monitor itself for restored settings. Monitor setup comes
 * before the journal starts and before faults are added, so that the test's own calls neither
 * appear among the expected ones nor trip a fault.
 */
#include "measurement/tests/MeasurementWorld.h"

#include <gtest/gtest.h>

#include "TWResultCodes.h"
#include "calibration/ACalibrationUtil.h"
#include "meterhub/MeterHubResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// The completion message of a successful run, read whole.
struct Completion {
    // Starts at a failure value, so a Completion that was never filled from a message cannot pass
    // for a successful run.
    int32_t result = -1;
    // One XYZ triple per row; the table tests take row 3 as white and row 4 as black, with Y at
    // index 1.
    double xyz[5][3] = {};
    double pqr[3] = {};
    int32_t brightness = 0, contrast = 0;
    std::vector<double> luts[3];
    double gains[3] = {}, matrix[9] = {};
    double recalibrationWhite[3] = {};
    // Bytes still unread after the last field. It tells something only when result is 0, because
    // parse() returns early on a failure and leaves it at 0.
    unsigned long left = 0;
};

// Reads the fields strictly in message order, so a skipped or extra read shifts every later value.
// The two flags must match the request and the monitor: pqr adds three doubles and a trailing
// integer, lightness adds six integers. A wrong flag shows up as shifted values or a wrong number
// of bytes left over.
Completion parse(const std::vector<unsigned char>& bytes, bool pqr, bool lightness)
{
    vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
    Completion c;
    c.result = b.readInt();
    // A failed run sends only the four bytes of its code, so there is nothing further to read.
    if (c.result != 0)
        return c;
    for (auto& colour : c.xyz)
        for (double& v : colour)
            v = b.readDouble();
    if (pqr)
        for (double& v : c.pqr)
            v = b.readDouble();
    c.brightness = b.readInt();
    c.contrast = b.readInt();
    for (auto& lut : c.luts) {
        // Each table carries its own length, which lets the same loop read whatever table size the
        // monitor reports.
        const int32_t count = b.readInt();
        for (int32_t i = 0; i < count; ++i)
            lut.push_back(b.readDouble());
    }
    // These values are not checked here, but they must be consumed to bring the read position to
    // the gains.
    for (int i = 0; i < 12; ++i)
        b.readInt();
    for (double& v : c.gains)
        v = b.readDouble();
    for (double& v : c.matrix)
        v = b.readDouble();
    if (lightness)
        for (int i = 0; i < 6; ++i)
            b.readInt();
    b.readInt();
    b.readInt();
    for (double& v : c.recalibrationWhite)
        v = b.readDouble();
    if (pqr)
        b.readInt();
    c.left = b.bytesAvailable();
    return c;
}

} // namespace

// The sensor kinds the sequence treats apart, each over the simulated world with the call journal.
class MeasurementSensors : public Measurement {
protected:
    static constexpr const char* kFrontS = "10000001";
    static constexpr const char* kFrontP = "RK122";

    // The base fixture names only screen 1 to the frame; requests from onFront() refer to screen
    // 2.
    MeasurementSensors() { FrameRecorder::setScreenDeviceName("2", "2"); }

    // A request for the monitor of display 2 with the sensor the frame knows as `name`.
    static Args onFront(const std::string& name)
    {
        Args a;
        a.sensor = name;
        a.serial = kFrontS;
        a.product = kFrontP;
        a.screen = "2";
        return a;
    }

    // Expects exactly one completion. With none it returns the default Completion, whose result of
    // -1 stops a caller that asserts 0; with several it records a failure and still decodes the
    // first.
    Completion only(bool pqr = false, bool lightness = false)
    {
        auto all = completions();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Completion{} : parse(all[0], pqr, lightness);
    }

    // The monitor's own front sensor, known to the frame as `name`; closed with the fixture.
    void* openFrontSensor(const std::string& name)
    {
        void* hid = nullptr;
        void* builtIn = nullptr;
        EXPECT_GE(DxCtrlGetHIDHandle(kFrontS, kFrontP, &hid), 0);
        if (MDOpenWithHIDHandle(hid, &builtIn) != MD_OK)
            return nullptr;
        // From here the fixture owns the handle: its destructor first withdraws the name from the
        // frame, then closes the handle. A handle that failed to open is returned as null before
        // it gets registered.
        opened_.push_back(builtIn);
        names_.push_back(name);
        FrameRecorder::setColorSensorHandle(name, builtIn);
        return builtIn;
    }

    // An ASSERT in a void helper leaves only the helper, so the calling test carries on after a
    // failure here.
    void setMatrix(const double m[9]) { ASSERT_EQ(TWMonitorSetMatrix(kFrontS, kFrontP, m), 0); }
    void expectMatrix(const double want[9])
    {
        double m[9];
        ASSERT_EQ(TWMonitorGetMatrix(kFrontS, kFrontP, m), 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m[i], want[i], 1e-3) << "element " << i;
    }
    double contrast()
    {
        // A negative start value keeps an unwritten result from matching any contrast the tests
        // expect.
        double f = -1;
        EXPECT_EQ(DxCtrlGetContrastForPercentage(kFrontS, kFrontP, &f), 0);
        return f;
    }

    const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Differs clearly from the identity, so a matrix that was not put back is noticed: the
    // smallest gap on the diagonal is 1 - 0.95 = 0.05, fifty times the 1e-3 tolerance of
    // expectMatrix().
    const double kOwn[9] = {0.9, 0.02, 0, 0, 0.92, 0.01, 0.01, 0.03, 0.95};
};

// Computes the expected white directly from the simulation, then gives the monitor another matrix
// and contrast before the run. The reported white can match only if the sequence switched to the
// identity and full contrast itself, and the final checks show that it restored what it found.
TEST_F(MeasurementSensors, SwingSensorsRecalibrateUnderTheIdentityMatrixAndFullContrast)
{
    const bool lightness = DxCtrlSupported6ColorsLightness(kFrontS, kFrontP);
    struct Case {
        int32_t device;
        // Serial of the simulated sensor behind the device, needed to read it directly without
        // going through the measurement.
        const char* serial;
    } cases[] = {{9, "SIM000009"}, {301, "SIM000301"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const std::string name = "swing" + std::to_string(c.device);
        void* h = openSensor(c.device, name);
        // What the recalibration sees: white with the identity matrix at full contrast.
        setMatrix(kIdentity);
        ASSERT_EQ(DxCtrlSetContrastForPercentage(kFrontS, kFrontP, 1.0), 0);
        // Must be evaluated while the identity matrix and contrast 1.0 are set, because the
        // pipeline uses the monitor's present state; after the next two lines it would give a
        // different white.
        const auto want = world_->sensor(c.serial)->read(world_->pipeline(kFrontS)->evaluate({1, 1, 1}));
        setMatrix(kOwn);
        ASSERT_EQ(DxCtrlSetContrastForPercentage(kFrontS, kFrontP, 0.8), 0);
        // Drops the messages of the previous device, which would otherwise make only() count two
        // completions.
        FrameRecorder::clear();
        startJournal();

        run(onFront(name));

        const Completion done = only(false, lightness);
        ASSERT_EQ(done.result, 0);
        EXPECT_EQ(done.left, 0u);
        // One percent plus a fixed 0.05, to leave room for the sensor's noise: a component of 100
        // may be off by 1.05, and one near zero still has some margin.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(done.recalibrationWhite[i], want[i], 0.01 * std::fabs(want[i]) + 0.05) << i;
        // Preparation: dark calibration with the backlight off, then the long settle.
        expectInOrder({"MDTakeOutArm", "DxCtrlSetBackLightState RK122 0", "wait 1000", "MDCalibrate",
                       "DxCtrlSetBackLightState RK122 1", "DxCtrlHideColorPatch", "wait 10000",
                       // Recalibration after the position check.
                       "DxCtrlGetColorMatrix", "DxCtrlGetContrastForPercentage", "DxCtrlSetColorMatrix",
                       "DxCtrlSetContrastForPercentage RK122 1", "MDApplyCorrelationCorrection",
                       "MDClear9PointsCorrelationCorrection", "MDApplyPlainCorrection", "MDMeasureXYZ",
                       "MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", "DxCtrlSetColorMatrix",
                       "DxCtrlSetContrastForPercentage RK122 0.8",
                       // Finishing: the initial correlation again, the arm back in.
                       "MDApplyCorrelationCorrection", "MDTakeInArm"});
        EXPECT_EQ(countOf("MDUpdateBlackCancelParam"), 0) << "no black cancel for this kind";
        expectMatrix(kOwn);
        EXPECT_DOUBLE_EQ(contrast(), 0.8);
        MDSensorPosition position = 0;
        ASSERT_EQ(MDGetSensorPosition(h, &position), 0);
        EXPECT_EQ(position, 1) << "the arm is back in";
    }
}

// Breaks the recalibration at four different points, from the first contrast change to the final
// correction, and expects the same outcome each time: a sensor failure code and the monitor's own
// matrix and contrast back in place.
TEST_F(MeasurementSensors, AFailedRecalibrationPutsTheMatrixAndContrastBack)
{
    openSensor(301, "swing");
    struct Case {
        const char* function;
        // Which call of the function fails, counted from 1, so that earlier uses in the same run
        // still succeed.
        long call;
    } cases[] = {
        {"DxCtrlSetContrastForPercentage", 1}, // the full contrast itself
        {"MDClear9PointsCorrelationCorrection", 1},
        {"MDMeasureXYZ", 3}, // the recalibration white, after black and white of the position check
        {"MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Set again for every case, so a setting left wrong by one case cannot affect the next.
        setMatrix(kOwn);
        ASSERT_EQ(DxCtrlSetContrastForPercentage(kFrontS, kFrontP, 0.8), 0);
        FrameRecorder::clear();
        world_->addFault({c.function, c.call, static_cast<int32_t>(vora::kErrorGeneral)});

        run(onFront("swing"));
        // Removed before the next case, whose setup calls DxCtrlSetContrastForPercentage itself.
        world_->clearFaults();

        auto all = completions();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].size(), 4u) << "a failure carries only its code";
        vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
        EXPECT_CODE(TWCode::kSensorFailure, b.readInt());
        expectMatrix(kOwn);
        EXPECT_DOUBLE_EQ(contrast(), 0.8);
        // Phase 3 is what a successful run reports after preparation, so only earlier phases may
        // appear here.
        for (const Progress& p : progress())
            EXPECT_LT(p.phase, 3) << "the sensor never became ready";
    }
}

TEST_F(MeasurementSensors, SecondGenerationSwingSensorIsPreparedWithBlackCancel)
{
    openSensor(305, "ss2");
    // Gives the run a setting to switch off: the expected order has it set to 0 early in the
    // preparation and returned to its default at the end.
    ASSERT_EQ(DxCtrlSetFlatfieldBrightImproveSetting(kFrontS, kFrontP, 1), 0);
    startJournal();

    run(onFront("ss2"));

    ASSERT_EQ(only(false, DxCtrlSupported6ColorsLightness(kFrontS, kFrontP)).result, 0);
    expectInOrder({"MDTakeOutArm", "DxCtrlShowColorPatch", "DxCtrlSetFlatfieldBrightImproveSetting RK122 0",
                   "DxCtrlSetBackLightState RK122 0", "wait 1000", "MDCalibrate", "DxCtrlSetBackLightState RK122 1",
                   "wait 1000", "MDUpdateBlackCancelParam", "DxCtrlHideColorPatch", "wait 10000",
                   // Its recalibration is the correlation and the correction, no swing-sensor white.
                   "MDApplyCorrelationCorrection", "MDApplyPlainCorrection",
                   // Finishing: bright-improve back to its default, the arm in.
                   "DxCtrlSetFlatfieldBrightImproveSettingDefault", "MDTakeInArm"});
    // Both calls belong to the swing-sensor recalibration, so their absence shows that this kind
    // does not take that path.
    EXPECT_EQ(countOf("MDClear9PointsCorrelationCorrection"), 0);
    EXPECT_EQ(countOf("DxCtrlSetContrastForPercentage"), 0);
}

// Fails one preparation step at a time and checks the clean-up: patch hidden, backlight on, arm
// back in, and no long settle wait.
TEST_F(MeasurementSensors, AFailedPreparationSwitchesTheBacklightOnAndMeasuresNothing)
{
    openSensor(305, "ss2");
    const char* faults[] = {"DxCtrlSetBackLightState", "MDCalibrate", "MDUpdateBlackCancelParam"};
    for (const char* function : faults) {
        SCOPED_TRACE(function);
        FrameRecorder::clear();
        startJournal();
        world_->addFault({function, 1, static_cast<int32_t>(vora::kErrorGeneral)});

        run(onFront("ss2"));
        world_->clearFaults();

        auto all = completions();
        ASSERT_EQ(all.size(), 1u);
        vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
        EXPECT_CODE(TWCode::kSensorFailure, b.readInt());
        // Starts false so that only a value really read from the monitor can satisfy the check.
        bool on = false;
        ASSERT_EQ(DxCtrlGetBackLightState(kFrontS, kFrontP, &on), 0);
        EXPECT_TRUE(on);
        // The switch-on must come after the patch is hidden. This matters for
        // MDUpdateBlackCancelParam, where preparation has already switched the backlight on once;
        // that earlier call does not satisfy the last entry.
        expectInOrder({function, "DxCtrlHideColorPatch", "DxCtrlSetBackLightState RK122 1"});
        EXPECT_EQ(countOf("wait", "10000"), 0) << "the settle belongs to a prepared sensor";
        EXPECT_EQ(progress(), (std::vector<Progress>{{2, 0, 2}}));
        EXPECT_EQ(countOf("MDTakeInArm"), 1) << "the arm goes back in after a failure too";
    }
}

// At brightness 1.0 the sequence lowers the monitor to 0.9, waits 500, synchronises and returns to
// 1. At 0.5 it synchronises straight away without touching the brightness. Both end at the
// starting value.
TEST_F(MeasurementSensors, JETISensorsAreSynchronisedBelowFullBrightness)
{
    struct Case {
        int32_t device;
        double brightness;
        bool lowered;
    } cases[] = {{155, 1.0, true}, {158, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const std::string name = "jeti" + std::to_string(c.device);
        openSensor(c.device, name);
        // These sensors sit on display 1, so the brightness is set on the plain monitor that the
        // default Args address.
        ASSERT_EQ(DxCtrlSetBrightnessForPercentage(kPlainS, kPlainP, c.brightness), 0);
        FrameRecorder::clear();
        startJournal();
        Args args;
        args.sensor = name;

        run(args);

        ASSERT_EQ(onlyResult(), 0);
        // Between the position check's two readings: black measured, white shown, then the sync.
        if (c.lowered)
            expectInOrder({"MDMeasureXYZ", "DxCtrlGetBrightnessForPercentage",
                           "DxCtrlSetBrightnessForPercentage RK111 0.9", "wait 500",
                           "MDSetDeviceOptionValue OPT_SYNCSET 0", "DxCtrlSetBrightnessForPercentage RK111 1",
                           "MDMeasureXYZ"});
        else
            expectInOrder({"MDMeasureXYZ", "DxCtrlGetBrightnessForPercentage", "MDSetDeviceOptionValue OPT_SYNCSET 0",
                           "MDMeasureXYZ"});
        EXPECT_EQ(countOf("wait", "500"), c.lowered ? 1 : 0);
        // An exact count per case works because the journal is started anew in each round; the
        // same holds for the zero counts after the loop.
        EXPECT_EQ(countOf("MDSetDeviceOptionValue"), 1);
        double after = -1;
        ASSERT_EQ(DxCtrlGetBrightnessForPercentage(kPlainS, kPlainP, &after), 0);
        EXPECT_DOUBLE_EQ(after, c.brightness);
    }

    // Another kind is never synchronised.
    FrameRecorder::clear();
    startJournal();
    // The default request uses sensor "7", the reference colorimeter opened by the fixture.
    run(Args());
    ASSERT_EQ(onlyResult(), 0);
    EXPECT_EQ(countOf("MDSetDeviceOptionValue"), 0);
    EXPECT_EQ(countOf("DxCtrlGetBrightnessForPercentage"), 0);
}

TEST_F(MeasurementSensors, AFailedSyncIsASensorFailureWithTheBrightnessPutBack)
{
    openSensor(155, "jeti");
    // Full brightness makes the sequence lower it before the sync, so the failure strikes while
    // the monitor is at 0.9 and the final 1.0 has to come from a restore.
    ASSERT_EQ(DxCtrlSetBrightnessForPercentage(kPlainS, kPlainP, 1.0), 0);
    world_->addFault({"MDSetDeviceOptionValue", 1, MD_ERR_FAILURE});
    Args args;
    args.sensor = "jeti";
    run(args);
    world_->clearFaults();
    EXPECT_CODE(TWCode::kSensorFailure, onlyResult());
    double after = -1;
    ASSERT_EQ(DxCtrlGetBrightnessForPercentage(kPlainS, kPlainP, &after), 0);
    EXPECT_DOUBLE_EQ(after, 1.0);
}

// Recomputes the expected tables from the ones saved before the run, using the white and black
// luminance the run itself reported, and compares them with what the monitor holds afterwards.
TEST_F(MeasurementSensors, TenBitPatchesRecalculateTheTenBitLStarTables)
{
    int32_t depth = 0;
    ASSERT_EQ(DxCtrlGetColorPatchBitDepth(kFrontS, kFrontP, &depth), 0);
    ASSERT_EQ(depth, 10);
    ASSERT_NE(openFrontSensor("front"), nullptr);
    // The three channels lie one after another: red from 0, green from 1024, blue from 2048.
    std::vector<double> before(3 * 1024);
    ASSERT_EQ(DxCtrlGetLUT10bit(kFrontS, kFrontP, &before[0], &before[1024], &before[2048]), 0);
    startJournal();

    // Policy 0 with L* on red and blue.
    Args args = onFront("front");
    args.policy = 0;
    // Green keeps the default type 2, which is why its table must come out unchanged.
    args.types[0] = 1;
    args.types[2] = 1;
    run(args);

    const Completion done = only(false, DxCtrlSupported6ColorsLightness(kFrontS, kFrontP));
    ASSERT_EQ(done.result, 0);
    EXPECT_EQ(progress(), (std::vector<Progress>{{2, 0, 3}, {3, 0, 3}, {6, 1, 3}, {7, 1, 3}, {8, 2, 3}, {9, 3, 3}}));
    std::vector<double> after(3 * 1024);
    ASSERT_EQ(DxCtrlGetLUT10bit(kFrontS, kFrontP, &after[0], &after[1024], &after[2048]), 0);
    const double whiteY = done.xyz[3][1], blackY = done.xyz[4][1];
    for (int c : {0, 2}) {
        double in[1024], want[1024];
        // RecalcLStarLUT takes pointers to whole arrays of 1024, so the channel is copied out of
        // the vector first; for blue, c = 2 gives entries 2048 to 3071.
        std::copy(before.begin() + c * 1024, before.begin() + (c + 1) * 1024, in);
        RecalcLStarLUT(whiteY, blackY, &in, &want);
        // Closeness to the expected table would also hold if the recalculation altered nothing, so
        // at least one entry has to differ from the original.
        bool changed = false;
        for (int i = 0; i < 1024; ++i) {
            EXPECT_NEAR(after[c * 1024 + i], want[i], 1e-5) << "channel " << c << " entry " << i;
            changed = changed || after[c * 1024 + i] != in[i];
        }
        EXPECT_TRUE(changed) << "channel " << c;
    }
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(after[1024 + i], before[1024 + i]) << "green stays, entry " << i;
    EXPECT_EQ(countOf("DxCtrlSetLUT10bit"), 2);
    // Holds beside the two 10-bit calls only because count() compares the whole function name, not
    // its beginning.
    EXPECT_EQ(countOf("DxCtrlSetLUT"), 0) << "the 8-bit tables are not the patch's";
}

// The completion reports 1.000962243 for both oversized entries. 3.0 would be 3,000,000,000 in
// fixed point, above the 32-bit maximum of 2,147,483,647, while 1.2 would still fit as
// 1,200,000,000, so the limit applied lies well below the integer's own.
TEST_F(Measurement, TableValuesBeyondTheFixedPointAreHeldToTheirRange)
{
    double lut[256];
    ASSERT_EQ(DxCtrlGetLUT(kPlainS, kPlainP, 1, lut, nullptr), 0);
    lut[254] = 1.2;
    lut[255] = 3.0; // times 10^9 beyond the 32-bit fixed point
    ASSERT_EQ(DxCtrlSetLUT(kPlainS, kPlainP, 1, lut, nullptr), 0);
    // Reading back shows that the monitor stores 3.0 unchanged, so the limiting happens on the way
    // into the message; the array also serves as the reference for the untouched entries.
    ASSERT_EQ(DxCtrlGetLUT(kPlainS, kPlainP, 1, lut, nullptr), 0);
    ASSERT_EQ(lut[255], 3.0) << "the monitor holds the value";

    run(Args());

    auto all = completions();
    ASSERT_EQ(all.size(), 1u);
    const Completion done = parse(all[0], false, DxCtrlSupported6ColorsLightness(kPlainS, kPlainP));
    ASSERT_EQ(done.result, 0);
    EXPECT_EQ(done.left, 0u);
    ASSERT_EQ(done.luts[0].size(), 256u);
    EXPECT_DOUBLE_EQ(done.luts[0][255], 1.000962243);
    EXPECT_DOUBLE_EQ(done.luts[0][254], 1.000962243);
    // The tolerance of 1e-9 is one step of the fixed point.
    for (int i = 0; i < 254; ++i)
        EXPECT_NEAR(done.luts[0][i], lut[i], 1e-9) << i;
}

// The PQR fields are present whenever the request asks for them, so both cases are parsed with the
// flag set; without a front sensor they are zero and the run still succeeds.
TEST_F(MeasurementSensors, PQRWhiteIsTheFrontSensorsOrZeroWhenItCannotBeMeasured)
{
    ASSERT_NE(openFrontSensor("front"), nullptr);
    struct Case {
        const char* what;
        Args args;
        bool frontSensor;
    } cases[] = {
        {"monitor with a front sensor", onFront("front"), true},
        {"monitor without one", Args(), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRecorder::clear();
        c.args.pqr = 1;
        run(c.args);
        const bool lightness = DxCtrlSupported6ColorsLightness(c.args.serial.c_str(), c.args.product.c_str());
        const Completion done = only(true, lightness);
        // Without the front sensor's white the measurement still completes.
        ASSERT_EQ(done.result, 0);
        EXPECT_EQ(done.left, 0u);
        if (!c.frontSensor) {
            for (double v : done.pqr)
                EXPECT_EQ(v, 0.0);
            continue;
        }
        // The monitor's built-in sensor is found in the simulation under its monitor's serial with
        // a "B" in front, here "B10000001".
        const auto want =
            world_->sensor(std::string("B") + kFrontS)->read(world_->pipeline(kFrontS)->evaluate({1, 1, 1}));
        // The message carries the reading divided by 10000: a component of 100 is expected as
        // 0.01, within 0.0002 plus 0.000001.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(done.pqr[i], want[i] / 10000.0, 0.02 * want[i] / 10000.0 + 1e-6) << "component " << i;
    }
}
