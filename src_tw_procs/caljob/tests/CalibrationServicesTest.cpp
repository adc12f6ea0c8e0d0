/*
 * Calls the calibration job's services one at a time on a job that was loaded but not started, and
 * checks return codes, output values and side effects. A test sets up a simulated world, with
 * scripted faults where it needs failures, and gets its job from the fixture's job(), which
 * attaches a sensor and fixed thresholds. It then calls the service and reads the world's journal
 * of library calls, or the clock's list of waits, to see what the service did. World, journal and
 * clock are shared by the job and the test, so a new world must be in place before its job is
 * loaded, and journal or waits are cleared after loading where only the service's own traffic may
 * count.
 */
#include "caljob/tests/CalJobFixture.h"

#include <cmath>
#include <memory>

#include "TWResultCodes.h"
#include "calibration/EstimateLuminance.h"
#include "caljob/CalibrationThread.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sim/Hooks.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tseq/MCResultCodes.h"
#include "vora/ErrorCode.h"

namespace {

// Result codes are unsigned constants while the services return int32_t. The cast keeps the bits,
// so a failure code with the top bit set compares equal to the negative value returned.
int32_t c32(uint32_t v) { return static_cast<int32_t>(v); }

// The remaining fields, red, green and blue among them, stay zero from the value initialisation.
colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

} // namespace

// The job's services on a request loaded without a run.
class CalServices : public CalJob {
protected:
    // sensor index: 0 id 1, 1 id 7, 2 id 155, 3 id 158, 4 id 304.
    CalibrationThread& job(int sensor, const char* serial = kPlainS, const char* product = kPlainP,
                           SensorParams params = SensorParams())
    {
        // Replaces the job of an earlier call and destroys it, so a reference that job() returned
        // before is dangling from here on.
        job_ = std::make_unique<CalibrationThread>();
        // Overwrites any handle the caller put into params; the sensor is chosen by index alone.
        params.handle = sensors_[sensor];
        vora::CPCalibrationThreshold threshold;
        // The numbers in PrecisionChecks are picked to fall just inside or just outside these
        // limits, so a change here has to be carried over there.
        threshold.brightnessTolerance = 1.0;
        threshold.whiteDeltaE = 0.2;
        threshold.blackLevelTolerance = 0.4;
        threshold.blackBalanceDeltaE = 0.5;
        threshold.grayDeltaELow = 0.5;
        threshold.grayDeltaEHigh = 0.3;
        threshold.gamutDeltaE = 1.0;
        // An EXPECT does not stop the test: if loading fails, the job is still returned and the
        // checks that follow run on it.
        EXPECT_EQ(job_->load(kMediator, params, serial, product, vora::CPCalibrationTarget(), threshold, "3"), 0);
        return *job_;
    }
    // The correction calls of the journal, in order.
    std::vector<std::string> corrections() const
    {
        std::vector<std::string> out;
        for (const std::string& line : twqz::sim::World::current()->hooks().journal()) {
            // The closing tab is part of the search text because MDApplyPlainCorrection is also
            // the start of a longer name in this list. Without the tab, a call of the longer one
            // would be counted twice.
            for (const char* f : {"MDApplyPlainCorrection\t", "MDApplyEmissionCorrection\t",
                                  "MDApply10DegCorrectionFor2DegCorrelatedMeasurement\t",
                                  "MDApplyPlainCorrectionFor2DegCorrelatedMeasurement\t", "MDSetExCorrectionIndex\t"}) {
                const auto at = line.find(std::string("\t") + f);
                if (at != std::string::npos) {
                    const std::string name(f, std::string(f).size() - 1);
                    // at is the tab before the name: one step skips it, and the length of f covers
                    // the name and its closing tab, which leaves the arguments.
                    const auto args = line.substr(at + 1 + std::string(f).size());
                    // For the emission correction the first character of the second argument is
                    // kept, so arguments starting "7 1" give "MDApplyEmissionCorrection 1". That
                    // is how the cases tell emission kind 0 from kind 1.
                    out.push_back(name == "MDApplyEmissionCorrection" ? name + " " + args.substr(args.find(' ') + 1, 1)
                                                                      : name);
                }
            }
        }
        return out;
    }

    std::unique_ptr<CalibrationThread> job_;
};

TEST_F(CalServices, LibraryResultCodes)
{
    // A failure of the sequence library's family that it does not define.
    const uint32_t kUnlistedSequenceCode = static_cast<uint32_t>(MCCode::NoColourMatrix) + 1;
    struct Case {
        uint32_t library;
        uint32_t reported;
    };
    // A positive code such as 5 is no failure and is reported as 0. Failures without a counterpart
    // of their own, BadReading and NotConnected as well as the unlisted code, end as the general
    // error.
    const Case cases[] = {
        {0, 0},
        {5, 0},
        {static_cast<uint32_t>(MCCode::MonitorFailed), TWCode::kMonitorFailure},
        {static_cast<uint32_t>(MCCode::SensorFailed), TWCode::kSensorFailure},
        {static_cast<uint32_t>(MCCode::BadReading), vora::kErrorGeneral},
        {static_cast<uint32_t>(MCCode::SensorBlind), TWCode::kWhiteBlackTooClose},
        {static_cast<uint32_t>(MCCode::NoColourMatrix), TWCode::kColourCalculation},
        {static_cast<uint32_t>(MCCode::InvalidArgument), TWCode::kNotAccepted},
        {static_cast<uint32_t>(MCCode::Cancelled), TWCode::kCancelled},
        {static_cast<uint32_t>(MCCode::NotConnected), vora::kErrorGeneral},
        {kUnlistedSequenceCode, vora::kErrorGeneral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationEngines::mapLibraryResult(c32(c.library)), c32(c.reported)) << std::hex << c.library;
}

TEST_F(CalServices, LibraryStepsBecomePhases)
{
    struct Case {
        MCProgress step;
        int32_t policy, blackType;
        int32_t phase;
    };
    // Phase numbers are not a fixed shift of the step: 7 gives 5, 13 gives 9 and 16 gives 14.
    // Steps 4, 8, 22 and 0 have no phase and give 0. Steps 14 and 15 also depend on the other two
    // arguments: 14 gives 10 with policy 1 and black type 0, but 12 with black type 2, or with
    // policy 2 and black type 1.
    const Case cases[] = {
        {1, 1, 0, 1},   {2, 1, 0, 2},   {3, 1, 0, 3},   {4, 1, 0, 0},   {6, 1, 0, 4},   {7, 1, 0, 5},
        {8, 1, 0, 0},   {10, 1, 0, 6},  {13, 1, 0, 9},  {14, 1, 0, 10}, {15, 1, 0, 11}, {14, 1, 2, 12},
        {15, 2, 0, 13}, {14, 2, 1, 12}, {16, 1, 0, 14}, {21, 1, 0, 19}, {22, 1, 0, 0},  {0, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationEngines::mapLibraryStep(c.step, c.policy, c.blackType), c.phase)
            << "step " << c.step << " policy " << c.policy << " black " << c.blackType;
}

TEST_F(CalServices, PrecisionChecks)
{
    CalibrationThread& j = job(0);
    // The tolerance of 1.0 is an open limit: 120 against 121.0 is off by exactly 1.0 and fails.
    // Above 300 it counts as a percentage, so a target of 400 allows less than 4: 403.9 passes,
    // 404.0 fails, and 396.5 passes from below.
    struct Brightness {
        double target, measured;
        bool within;
    };
    // Absolute up to 300 cd/m2, relative above.
    for (const Brightness& b :
         {Brightness{120, 120.9, true}, Brightness{120, 121.0, false}, Brightness{300, 299.01, true},
          Brightness{400, 403.9, true}, Brightness{400, 404.0, false}, Brightness{400, 396.5, true}})
        EXPECT_EQ(j.checkBrightnessPrecision(b.target, b.measured), b.within) << b.target << " " << b.measured;
    // The limit is 0.4: a difference of 0.3 passes, and 0.45 on the next line fails.
    EXPECT_TRUE(j.checkBlackLevelPrecision(0.3, 0.6));
    EXPECT_FALSE(j.checkBlackLevelPrecision(0.3, 0.75));

    // A grey of the D50 white at Y = 50 and greys brighter by dY: only L* moves, about 0.614 per cd/m2.
    const colour grey = xyz(48.21, 50.0, 41.245);
    // All three values grow by the same factor, which keeps a* and b* where they are. With dY =
    // 0.25 the factor is 50.25 / 50 = 1.005.
    auto brighter = [&](double dY) { return xyz(grey.X * (50 + dY) / 50, 50 + dY, grey.Z * (50 + dY) / 50); };
    struct Colour {
        const char* name;
        bool (CalibrationThread::*check)(colour, colour);
        double dY;
        bool within;
    };
    // The colour differences behind these rows are about 0.15 and 0.25 against the white limit of
    // 0.2, and about 0.43 and 0.55 against the black balance limit of 0.5.
    const Colour colours[] = {
        {"white within 0.2", &CalibrationThread::checkWhitePrecision, 0.25, true},
        {"white outside 0.2", &CalibrationThread::checkWhitePrecision, 0.4, false},
        {"black balance within 0.5", &CalibrationThread::checkBlackBalancePrecision, 0.7, true},
        {"black balance outside 0.5", &CalibrationThread::checkBlackBalancePrecision, 0.9, false},
    };
    for (const Colour& c : colours)
        EXPECT_EQ((j.*c.check)(grey, brighter(c.dY)), c.within) << c.name;
    // Against the gamut limit of 1.0, dY = 1.5 makes a difference of about 0.91, and 1.8 on the
    // next line about 1.09.
    EXPECT_TRUE(j.checkGamutPrecision(0x50000, grey, brighter(1.5)));
    EXPECT_FALSE(j.checkGamutPrecision(0x60000, grey, brighter(1.8)));
    // Gray: the low limit below tone 65, the high one from there.
    EXPECT_TRUE(j.checkGrayPrecision(64, grey, brighter(0.7)));
    // The same difference of about 0.43 that passed at tone 64 under the low limit of 0.5 fails
    // here under 0.3; dY = 0.4 gives about 0.24 and passes again.
    EXPECT_FALSE(j.checkGrayPrecision(65, grey, brighter(0.7)));
    EXPECT_TRUE(j.checkGrayPrecision(65, grey, brighter(0.4)));
}

TEST_F(CalServices, SensorCorrectionByKindSensorAndPhase)
{
    using V = std::vector<std::string>;
    const std::string plain = "MDApplyPlainCorrection";
    // hooks is the fault script for the case's world, and expected is what corrections() must
    // return, order included.
    struct Case {
        const char* name;
        int sensor; // 0 external id 1, 4 front sensor 304
        int32_t kind;
        int32_t phase;
        int32_t correlationID, matrixID;
        std::string hooks;
        V expected;
    };
    // A failed emission or 10-degree correction falls back to the plain one, so both calls appear.
    // Kind 1 acts as kind 0 in phases 14 and 18 but keeps its own correction in 8 and 16. For the
    // other kinds an external sensor gets the plain correction even with correlation IDs set,
    // while a built-in one gets none unless the correlation ID or the matrix ID is non-zero.
    const Case cases[] = {
        {"kind 0, external", 0, 0, 8, 0, 0, "", {"MDApplyEmissionCorrection 0"}},
        {"kind 0, external, emission fails",
         0,
         0,
         8,
         0,
         0,
         fault("MDApplyEmissionCorrection", 1, static_cast<uint32_t>(MD_ERR_FAILURE)),
         {"MDApplyEmissionCorrection 0", plain}},
        {"kind 0, built-in", 4, 0, 8, 0, 0, "", {plain}},
        {"kind 1, external", 0, 1, 8, 0, 0, "", {"MDApplyEmissionCorrection 1"}},
        {"kind 1 counts as 0 in the gamut phase", 0, 1, 14, 0, 0, "", {"MDApplyEmissionCorrection 0"}},
        {"kind 1 counts as 0 in the final measurement", 4, 1, 18, 0, 0, "", {plain}},
        {"kind 1, built-in", 4, 1, 16, 0, 0, "", {"MDApply10DegCorrectionFor2DegCorrelatedMeasurement"}},
        {"kind 1, built-in, 10-degree fails",
         4,
         1,
         16,
         0,
         0,
         fault("MDApply10DegCorrectionFor2DegCorrelatedMeasurement", 1, static_cast<uint32_t>(MD_ERR_FAILURE)),
         {"MDApply10DegCorrectionFor2DegCorrelatedMeasurement", plain}},
        {"kind 3", 0, 3, 8, 0, 0, "", {plain, "MDSetExCorrectionIndex"}},
        {"other kind, external", 0, 2, 8, 5, 5, "", {plain}},
        {"other kind, built-in, no correlation", 4, 2, 8, 0, 0, "", {}},
        {"other kind, built-in, correlation",
         4,
         2,
         8,
         3,
         0,
         "",
         {"MDApplyPlainCorrectionFor2DegCorrelatedMeasurement"}},
        {"other kind, built-in, matrix", 4, 5, 8, 0, 3, "", {"MDApplyPlainCorrectionFor2DegCorrelatedMeasurement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own world before its job: the faults are numbered by call, so calls
        // left from an earlier case would shift them.
        useWorld(c.hooks);
        SensorParams p;
        p.correctionType = c.kind;
        p.correlationID = c.correlationID;
        p.correlationMatrixID = c.matrixID;
        CalibrationThread& j = c.sensor == 4 ? job(4, kFrontS, kFrontP, p) : job(c.sensor, kPlainS, kPlainP, p);
        // Drops what loading journalled, so that corrections() sees the calls of
        // applySensorCorrection alone.
        twqz::sim::World::current()->hooks().clearJournal();
        // The result is 0 even when the first correction failed and the fallback took over, and
        // when there was nothing to apply.
        EXPECT_EQ(j.applySensorCorrection(static_cast<vora::CalibrationProgressPhase>(c.phase)), 0);
        EXPECT_EQ(corrections(), c.expected);
    }
}

TEST_F(CalServices, EveryFailedReadingIsAFailureWithNoColour)
{
    struct Case {
        uint32_t code;
    };
    for (uint32_t code :
         {vora::kErrorGeneral, TWCode::kSensorFailure, TWCode::kCancelled, vora::kErrorInvalidConnection}) {
        SCOPED_TRACE(std::to_string(code));
        // Three readings follow, one without a patch and two with one, so the patch function has
        // to fail on its first and on its second call.
        useWorld(fault("MDMeasureXYZ", 1, code) + fault("MDMeasureXYZWithPatch", 1, code) +
                 fault("MDMeasureXYZWithPatch", 2, code));
        CalibrationThread& j = job(0);
        twqz::sim::World::current()->clock().clearWaits();
        // Starts from non-zero values, so that zeros afterwards prove the service cleared the
        // output.
        colour c = xyz(1, 2, 3);
        EXPECT_EQ(j.measureXYZ(&c), c32(TWCode::kSensorFailure));
        EXPECT_EQ(c.X + c.Y + c.Z, 0.0);
        colour white{};
        white.red = white.green = white.blue = 1.0;
        c = xyz(1, 2, 3);
        // The argument order picks the overload, and the two report differently: with the patch
        // first a failed reading is the general error, with the output first it is a sensor
        // failure. Neither passes the library's own code through.
        EXPECT_EQ(j.measureXYZ(white, &c), c32(vora::kErrorGeneral));
        EXPECT_EQ(c.X + c.Y + c.Z, 0.0);
        c = xyz(1, 2, 3);
        EXPECT_EQ(j.measureXYZ(&c, white), c32(TWCode::kSensorFailure));
        EXPECT_EQ(c.Y, 0.0);
        for (double w : twqz::sim::World::current()->clock().waits())
            EXPECT_NE(w, 10.0) << "no settle after a failed reading";
    }
    // A reading that works: 10 ms of settling after it.
    useWorld();
    CalibrationThread& j = job(0);
    twqz::sim::World::current()->clock().clearWaits();
    colour c{};
    EXPECT_EQ(j.measureXYZ(&c), 0);
    int settles = 0;
    for (double w : twqz::sim::World::current()->clock().waits())
        settles += w == 10.0;
    EXPECT_EQ(settles, 1);
}

TEST_F(CalServices, WhileTheProcessStopsNoEngineGetsAPatchOrAReading)
{
    useWorld();
    CalibrationThread& j = job(0);
    twqz::sim::World::current()->hooks().clearJournal();
    colour white{};
    white.red = white.green = white.blue = 1.0;
    // The stop belongs to the process, not to the job. The checks up to endStop() are EXPECTs,
    // which do not return early, so a failing one cannot leave the stop set.
    twqz::clock::beginStop();
    colour c = xyz(1, 2, 3);
    EXPECT_EQ(j.measureXYZ(&c), c32(TWCode::kCancelled));
    EXPECT_EQ(c.X + c.Y + c.Z, 0.0);
    EXPECT_EQ(j.measureXYZ(white, &c), c32(TWCode::kCancelled));
    EXPECT_EQ(j.measureXYZ(&c, white), c32(TWCode::kCancelled));
    // Outside a run this call otherwise gives the general error for want of a patch delegate;
    // kCancelled shows that the stop is looked at first.
    EXPECT_EQ(j.showColorPatch(&white), c32(TWCode::kCancelled));
    EXPECT_EQ(j.measureWhiteWithIFS(&c), c32(TWCode::kCancelled));
    twqz::clock::endStop();
    // The prefix matches readings with and without a patch alike.
    auto readings = [] {
        int n = 0;
        for (const std::string& line : twqz::sim::World::current()->hooks().journal())
            n += line.find("\tMDMeasure") != std::string::npos;
        return n;
    };
    EXPECT_EQ(readings(), 0);
    EXPECT_EQ(j.measureXYZ(&c), 0) << "readings come back once the stop is over";
    EXPECT_EQ(readings(), 1);
}

TEST_F(CalServices, SyncOnlyForTheSpectroradiometers)
{
    struct Case {
        int sensor;
        bool jeti;
        int syncs;
    };
    for (const Case& c : {Case{2, true, 1}, Case{3, true, 1}, Case{1, false, 0}, Case{0, false, 0}}) {
        useWorld();
        CalibrationThread& j = job(c.sensor);
        EXPECT_EQ(j.isJETISensor(), c.jeti) << c.sensor;
        // SetSync() succeeds for the other sensors too, so the journal has to show whether
        // anything was sent.
        EXPECT_EQ(j.SetSync(), 0);
        int syncs = 0;
        // The same library function sets other options as well, so the option's name must be on
        // the line too.
        for (const std::string& line : twqz::sim::World::current()->hooks().journal())
            syncs += line.find("MDSetDeviceOptionValue") != std::string::npos &&
                     line.find("OPT_SYNCSET") != std::string::npos;
        EXPECT_EQ(syncs, c.syncs) << c.sensor;
    }
}

TEST_F(CalServices, MeasurementTimeOfATimedSensorFollowsTheEstimate)
{
    CalibrationThread& j = job(1); // id 7
    auto options = [&] { return calls("MDSetDeviceOptionValue"); };
    auto patch = [](double v) {
        colour p{};
        p.red = p.green = p.blue = v;
        return p;
    };
    const std::vector<std::pair<double, double>> none;
    const double white = 100.0;
    double dark = 0, bright = 0;
    // Guards the premise of the test: the dark patch must be estimated at 4.0 or less and the
    // bright one above it, or the expected times below would mean nothing.
    ASSERT_GE(EstimateCurrentLuminance(kPlainS, kPlainP, patch(0.02), none, white, &dark), 0);
    ASSERT_GE(EstimateCurrentLuminance(kPlainS, kPlainP, patch(0.5), none, white, &bright), 0);
    ASSERT_LE(dark, 4.0);
    ASSERT_GT(bright, 4.0);

    int time = 2000;
    EXPECT_EQ(j.SetMeasurementTime(patch(0.02), &time, none, white), 0);
    EXPECT_EQ(time, 5000);
    EXPECT_EQ(options(), 1);
    EXPECT_EQ(j.SetMeasurementTime(patch(0.02), &time, none, white), 0) << "a second dark patch sets nothing";
    EXPECT_EQ(options(), 1);
    EXPECT_EQ(j.SetMeasurementTime(patch(0.5), &time, none, white), 0);
    EXPECT_EQ(time, 2000);
    EXPECT_EQ(options(), 2);
    // Without a white luminance and a two-entry history there is nothing to estimate from.
    EXPECT_EQ(j.SetMeasurementTime(patch(0.02), &time, none, 0.0), 0);
    // The dark patch would have asked for 5000 had there been an estimate; the time stays as the
    // bright patch left it.
    EXPECT_EQ(time, 2000);
    EXPECT_EQ(options(), 2);

    // A sensor that is not timed is never touched.
    CalibrationThread& plain = job(0);
    // job(0) has destroyed the timed job, so j must not be used any more. The world is still the
    // same one, so the option count goes on from 2.
    time = 2000;
    EXPECT_EQ(plain.SetMeasurementTime(patch(0.02), &time, none, white), 0);
    EXPECT_EQ(plain.ResetMeasurementTime(&time), 0);
    EXPECT_EQ(time, 2000);
    EXPECT_EQ(options(), 2);
}

TEST_F(CalServices, PatchAndSensorServicesWithoutARun)
{
    CalibrationThread& j = job(0);
    colour black{};
    EXPECT_EQ(j.showColorPatch(&black), c32(vora::kErrorGeneral)) << "no patch delegate outside a run";
    colour white{};
    EXPECT_EQ(j.measureWhiteWithIFS(&white), c32(vora::kErrorGeneral));
    EXPECT_EQ(j.setCorrelationData(false, nullptr), 0) << "only the swing sensors have correlation data";
    EXPECT_EQ(calls("MDApplyCorrelationCorrection"), 0);
    EXPECT_EQ(j.prepareSensor(), 0);
    EXPECT_EQ(j.storeSensor(), 0);

    useWorld(fault("MDUpdateBlackCancelParam", 1, static_cast<uint32_t>(MD_ERR_FAILURE)));
    CalibrationThread& front = job(4, kFrontS, kFrontP);
    twqz::sim::World::current()->clock().clearWaits();
    // The failure does not skip the 1000 ms settle, which is counted below.
    EXPECT_EQ(front.BlackCancel(), c32(TWCode::kSensorFailure));
    int settles = 0;
    for (double w : twqz::sim::World::current()->clock().waits())
        settles += w == 1000.0;
    EXPECT_EQ(settles, 1);
    // The fault was set for the first call only, so the same job can cancel black on a second try.
    EXPECT_EQ(front.BlackCancel(), 0);
}

TEST_F(CalServices, TimedSensorsKeepTwoWhitesAtDifferentBrightness)
{
    CalibrationThread& j = job(1); // id 7
    double ratio = 0;
    // The expected entry is worked out here with the library's own functions: a history entry
    // pairs the brightness ratio with the raw luminance.
    ASSERT_GE(GetBrightnessRatio(kPlainS, kPlainP, &ratio), 0);
    double raw = 0;
    ASSERT_GE(CalcRawLuminance(kPlainS, kPlainP, 150.0, &raw), 0);

    std::vector<std::pair<double, double>> history;
    double luminance = 150.0;
    EXPECT_EQ(j.SaveMeasurementResult(luminance, history), 0);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].first, ratio);
    EXPECT_DOUBLE_EQ(history[0].second, raw);
    EXPECT_DOUBLE_EQ(luminance, raw) << "the first white becomes the raw luminance";

    // Set again because the first save overwrote it with the raw value.
    luminance = 150.0;
    EXPECT_EQ(j.SaveMeasurementResult(luminance, history), 0);
    EXPECT_EQ(history.size(), 1u) << "the same brightness is kept once";

    // Another brightness gives another ratio, and that is what lets a second entry in.
    ASSERT_GE(DxCtrlSetBrightnessForPercentage(kPlainS, kPlainP, 0.5), 0);
    EXPECT_EQ(j.SaveMeasurementResult(luminance, history), 0);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[1].first, ratio);
    EXPECT_EQ(luminance, 150.0) << "a second white leaves the luminance as measured";
    EXPECT_EQ(j.SaveMeasurementResult(luminance, history), 0);
    EXPECT_EQ(history.size(), 2u) << "never more than two";

    // A brightness that cannot be read is a monitor failure; a sensor that is not timed keeps nothing.
    useWorld(fault("DxCtrlGetBrightnessForStep", 1, static_cast<uint32_t>(DXC_E_FAILURE)));
    CalibrationThread& failing = job(1);
    std::vector<std::pair<double, double>> empty;
    luminance = 150.0;
    EXPECT_EQ(failing.SaveMeasurementResult(luminance, empty), c32(TWCode::kMonitorFailure));
    EXPECT_TRUE(empty.empty());
    CalibrationThread& plain = job(0);
    EXPECT_EQ(plain.SaveMeasurementResult(luminance, empty), 0);
    EXPECT_TRUE(empty.empty());
}

TEST_F(CalServices, FrontSensorPreparationAndStorage)
{
    // The matrix ID is what makes prepareSensor() apply a correlation matrix.
    SensorParams p;
    p.correlationMatrixID = 4;
    CalibrationThread& j = job(4, kFrontS, kFrontP, p);
    twqz::sim::World::current()->hooks().clearJournal();
    EXPECT_EQ(j.prepareSensor(), 0);
    EXPECT_EQ(calls("MDTakeOutArm"), 0) << "the front sensor has no arm";
    EXPECT_EQ(calls("DxCtrlSetFlatfieldBrightImproveSetting"), 1);
    EXPECT_EQ(calls("MDApplyCorrelationMatrix"), 1);
    EXPECT_EQ(j.storeSensor(), 0);
    // Storing the sensor puts back the flatfield setting that the preparation changed, so the two
    // calls belong together.
    EXPECT_EQ(calls("DxCtrlSetFlatfieldBrightImproveSettingDefault"), 1);

    // A failure on the way: the patch hidden, the backlight on, the sensor code.
    useWorld(fault("DxCtrlSetFlatfieldBrightImproveSetting", 1, static_cast<uint32_t>(DXC_E_TOO_SMALL)));
    CalibrationThread& failing = job(4, kFrontS, kFrontP, p);
    twqz::sim::World::current()->hooks().clearJournal();
    // The call that failed is a monitor one, yet the preparation reports it as a sensor failure.
    EXPECT_EQ(failing.prepareSensor(), c32(TWCode::kSensorFailure));
    EXPECT_EQ(calls("DxCtrlHideColorPatch"), 1);
    EXPECT_EQ(calls("DxCtrlSetBackLightState"), 1);
    // The flatfield setting comes before the matrix, so a failure there ends the preparation with
    // no matrix applied.
    EXPECT_EQ(calls("MDApplyCorrelationMatrix"), 0);
}
