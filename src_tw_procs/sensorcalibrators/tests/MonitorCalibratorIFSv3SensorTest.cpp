// The front-sensor engine over the simulated RK122 and its integrated sensor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TWResultCodes.h"
#include "colour_utils.h"
#include "dxc/DxCtrl.h"
#include "sensorcalibrators/MonitorCalibratorIFSv3Sensor.h"
#include "sensorcalibrators/tests/SensorEngineWorld.h"
#include "sim/WorldConfig.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

using sensor_engine_test::Event;
using sensor_engine_test::kFront;
using sensor_engine_test::kFrontStable;
using sensor_engine_test::Screen;
using sensor_engine_test::SimSensorJob;

namespace {

// Primaries inside the panel's own gamut.
vora::CPCalibrationTarget frontTarget()
{
    // Luminance of 120 cd/m2 with three chromaticities that the gamut step has to reach. The white
    // point, the 2.2 curve and the zero black type come from target().
    auto t = SensorEngineWorld::target(120.0, SensorEngineWorld::xy(0.64, 0.33), SensorEngineWorld::xy(0.29, 0.60),
                                       SensorEngineWorld::xy(0.155, 0.07));
    // target() sets policy to 1. The engine under test is run with 0, so the value has to be
    // replaced after the call.
    t.policy = 0;
    return t;
}

// The events of the run without the patches.
std::vector<std::string> steps(const SimSensorJob& job)
{
    // names() writes a phase event as "phase N" and the other events by their own name, so the
    // result keeps phases and sensor calls in one order of arrival.
    std::vector<std::string> out;
    for (const std::string& n : job.names())
        if (n != "show")
            out.push_back(n);
    return out;
}

// The patches shown between two phases.
std::vector<colour> patchesBetween(const SimSensorJob& job, int32_t from, int32_t to)
{
    // A small state machine: the phase "from" opens the window, "to" closes it, and other phases
    // leave it as it was. With 14 and 15, patches shown after "phase 14" are kept until "phase 15"
    // arrives. If "from" came twice, both spans would be collected.
    std::vector<colour> out;
    bool inside = false;
    for (const Event& e : job.events) {
        if (e.what == "phase")
            inside = e.phase == from ? true : (e.phase == to ? false : inside);
        else if (inside && e.what == "show")
            out.push_back(e.value);
    }
    return out;
}

// The comparisons turn true and false into 1 and 0, so column 1 accepts exactly (0, 1, 0). A
// dimmed primary such as (0, 0.5, 0) does not count.
bool isPrimary(const colour& c, int column)
{
    return c.red == (column == 0) && c.green == (column == 1) && c.blue == (column == 2);
}

} // namespace

// job_ is built by the base class's job(), which needs the simulated world that the base
// constructor installs. The job holds a plain sensor handle, and the base destructor closes it
// after job_ is gone.
class IFSv3Engine : public SensorEngineWorld {
protected:
    IFSv3Engine() : job_(job(kFront)) {}

    // The same job serves as both delegates, so progress reports and sensor calls land in one
    // event list and their relative order can be checked.
    int32_t run(const vora::CPCalibrationTarget& t)
    {
        return engine_.calibrate(kFront.serial, kFront.product, t, threshold(), job_.get(), job_.get());
    }

    std::unique_ptr<SimSensorJob> job_;
    vora::MonitorCalibratorIFSv3Sensor engine_;
};

TEST_F(IFSv3Engine, ReachesTheTargetAsTheReferenceSensorSeesIt)
{
    // The unstable panel searches its raw brightness, the stable one the brightness ratio.
    auto stableJob = job(kFrontStable);
    // A job belongs to one screen, because its sensor handle and correlation matrix were made for
    // that screen. The two have to be paired here.
    struct Case {
        const Screen* screen;
        SimSensorJob* job;
    };
    for (const Case& c : {Case{&kFront, job_.get()}, Case{&kFrontStable, stableJob.get()}}) {
        SCOPED_TRACE(c.screen->product);
        const auto t = frontTarget();
        ASSERT_EQ(engine_.calibrate(c.screen->serial, c.screen->product, t, threshold(), c.job, c.job), 0);

        // These checks measure through a handle of the reference sensor and bypass the job, so
        // they do not disturb the reading counters compared below.
        expectWhite(*c.screen, t);
        expectPrimaries(*c.screen, t);

        // Every reading passed the patch to the sensor.
        EXPECT_GT(c.job->patchReadings, 20);
        EXPECT_EQ(c.job->plainReadings, 0);
        const colour correlation = engine_.getCorrelationTarget();
        EXPECT_EQ(correlation.X, 0);
        EXPECT_EQ(correlation.Y, 0);
        EXPECT_EQ(correlation.Z, 0);
    }
}

TEST_F(IFSv3Engine, CancelsTheBlackBetweenTheMainStepsAndLeavesOutTheGrayBalance)
{
    // The fixture has already opened the sensor by now. Starting the journal here limits the
    // counts to the run itself.
    journal().start();
    ASSERT_EQ(run(frontTarget()), 0);

    // At the measurement-device library: every reading with its patch, a black cancel at each point.
    EXPECT_EQ(journal().count("MDMeasureXYZWithPatch"), job_->patchReadings);
    EXPECT_EQ(journal().count("MDMeasureXYZ"), 0);
    // The job passes one BlackCancel on as one library update, so 4 has to agree with the four
    // "BlackCancel" entries in the list below.
    EXPECT_EQ(journal().count("MDUpdateBlackCancelParam"), 4);

    // An unstable panel's preparation reports no closing phase.
    const std::vector<std::string> expected = {"prepareSensor", "setCorrelationMatrix",
                                               "BlackCancel",   "phase 2",
                                               "phase 4",       "phase 5",
                                               "phase 6",       "phase 7",
                                               "BlackCancel",   "phase 8",
                                               "phase 9",       "BlackCancel",
                                               "phase 10",      "phase 11",
                                               "phase 14",      "phase 15",
                                               "BlackCancel",   "phase 18",
                                               "phase 19",      "storeSensor"};
    // Whole lists are compared, so an additional phase or a swapped step fails as surely as a
    // missing one. "setCorrelationMatrix" stands right after "prepareSensor" because the job calls
    // it from inside its own preparation.
    EXPECT_EQ(steps(*job_), expected);

    // The gamut step measures the three primaries, then refines red, green and blue twice.
    const std::vector<colour> gamut = patchesBetween(*job_, 14, 15);
    // Three measured primaries plus two rounds of three refinements make 9. A wrong size stops the
    // test before the order is judged.
    ASSERT_EQ(gamut.size(), 9u);
    // The column is the index modulo 3. Patch 4, for example, gives column 1 and has to be pure
    // green, in the second group of three.
    for (size_t i = 0; i < gamut.size(); ++i)
        EXPECT_TRUE(isPrimary(gamut[i], static_cast<int>(i % 3))) << i;

    // The tables stand as the black and gamut steps left them.
    const auto result = engine_.getCalibrationResultData();
    EXPECT_EQ(result.lutR.size(), 256u);
    EXPECT_EQ(result.lutB.size(), 256u);
}

TEST_F(IFSv3Engine, TargetKeepingTheNativeGamutRecordsTheIdentityWithoutMeasuring)
{
    auto t = frontTarget();
    // A zero red x is enough to ask for the native gamut. Red y, green and blue keep their values,
    // so the engine must not need them cleared as well.
    t.red.x = 0;
    ASSERT_EQ(run(t), 0);

    EXPECT_TRUE(engine_.getCalibrationResultData().gamutMatrix == Colour_IdentityMatrix());
    // Phase 14 opens the gamut step, so its absence shows that the step was skipped and not merely
    // run to an identity result.
    for (const std::string& n : steps(*job_))
        EXPECT_NE(n, "phase 14");
}

// The black offsets of the front sensor lie on a grid of as many levels as the curve has values
// for the black balance, one fewer for the black level.
TEST_F(IFSv3Engine, BlackBalanceUsesTheFinerGridAndBlackLevelTheBaseOne)
{
    // Both grids are stated for a row because an offset on one of them could still look plausible
    // on the other. The test has to confirm the right one and rule out the wrong one.
    struct Case {
        const char* name;
        int32_t blackType;
        bool lStar;       // an L* target carries no red curve: the grids follow the 256-entry tables
        double grid;      // levels the offset is a whole number of
        double otherGrid; // and is not
    };
    const Case cases[] = {
        {"black balance", 2, false, 256, 255},
        {"black level", 1, false, 255, 256},
        {"L* black balance", 2, true, 256, 255},
        {"L* black level", 1, true, 255, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = frontTarget();
        // Clearing the three curves leaves the gamma type as the sole description of the tone
        // curve, so the engine cannot take the number of levels from the curve's size.
        if (c.lStar) {
            t.gammaTypeR = t.gammaTypeG = t.gammaTypeB = vora::CPTargetGammaLStar;
            t.trcR.clear();
            t.trcG.clear();
            t.trcB.clear();
        }
        t.policy = 0;
        t.blackType = c.blackType;
        t.blackLevel = 0.4; // well above the panel's own black at this luminance
        // Copies the white's chromaticity, so the black is aimed at the same neutral point, x
        // 0.3127 and y 0.3290.
        t.black = t.white;
        ASSERT_EQ(run(t), 0);
        const auto result = engine_.getCalibrationResultData();
        ASSERT_FALSE(result.lutG.empty());
        // The first entry of a table is its black offset (the target curve starts at 0).
        const double offset = result.lutG[0];
        // Zero is a whole number of levels on both grids and could not tell them apart, so a real
        // offset is required before going on.
        ASSERT_GT(offset, 0.0);
        // An offset of k levels is k * 0.045 / grid, and this undoes it. For k = 100 on the 256
        // grid the result is 100.
        const double level = offset * c.grid / 0.045;
        EXPECT_NEAR(level, std::round(level), 1e-3) << offset;
        // The same offset on the 255 grid gives 100 * 255 / 256 = 99.61, which is 0.39 away from a
        // whole number and far beyond the 1e-3 tolerance.
        const double other = offset * c.otherGrid / 0.045;
        EXPECT_GT(std::fabs(other - std::round(other)), 1e-3) << offset;
    }
}

TEST_F(IFSv3Engine, RefusedTargetsAndMissingServicesEndBeforeAnyStep)
{
    struct Case {
        const char* name;
        std::function<void(vora::CPCalibrationTarget&)> change;
        bool delegate, sensorDelegate;
        int32_t code;
    };
    // The first row spoils the target and keeps both delegates. The other two keep a good target
    // and withhold one delegate, so each row has a single reason to be refused.
    const Case cases[] = {
        {"red curve of 512 values", [](vora::CPCalibrationTarget& t) { t.trcR.resize(512); }, true, true,
         static_cast<int32_t>(TWCode::kMonitorFailure)},
        {"no delegate", [](vora::CPCalibrationTarget&) {}, false, true, static_cast<int32_t>(TWCode::kNotAccepted)},
        {"no sensor delegate", [](vora::CPCalibrationTarget&) {}, true, false,
         static_cast<int32_t>(TWCode::kNotAccepted)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = frontTarget();
        c.change(t);
        // The job is shared by the rows, so events left by an earlier row would otherwise be
        // blamed on this one.
        job_->events.clear();
        EXPECT_EQ(engine_.calibrate(kFront.serial, kFront.product, t, threshold(), c.delegate ? job_.get() : nullptr,
                                    c.sensorDelegate ? job_.get() : nullptr),
                  c.code);
        // prepareSensor records its event before it does anything else, so an empty list shows
        // that the sensor was not even asked to prepare.
        EXPECT_TRUE(job_->events.empty());
    }
}

// How a failing or cancelled run ends: its code, and whether the sensor was stored.
struct FrontFailure {
    const char* name;
    // Runs after the fixture is built and before the run. It receives the world for library
    // faults, the job for delegate failures and the engine for cancelling.
    std::function<void(SensorEngineWorld&, SimSensorJob&, vora::MonitorCalibratorIFSv3Sensor&)> arrange;
    int32_t code;
    bool stored;
};

class IFSv3Failure : public IFSv3Engine, public ::testing::WithParamInterface<FrontFailure> {};

TEST_P(IFSv3Failure, EndsWithItsCodeAndStoresTheSensorUnlessItWasUnusable)
{
    GetParam().arrange(*this, *job_, engine_);
    EXPECT_EQ(run(frontTarget()), GetParam().code);
    // storeSensor is expected once the sensor was usable, even though the run failed. A failed
    // preparation or black cancel ends without it.
    EXPECT_EQ(job_->saw("storeSensor"), GetParam().stored);

    // The cancel flag is cleared with the run: the next run gets as far as the sensor.
    job_->events.clear();
    // The hook has to go, or the cancelling row could cancel again. Assigning the map below also
    // drops the row's own forced failure and leaves preparation as the one place to stop.
    job_->onPhase = nullptr;
    job_->failWith = {{"prepareSensor", static_cast<int32_t>(TWCode::kSensorFailure)}};
    world_->clearFaults();
    EXPECT_CODE(TWCode::kSensorFailure, run(frontTarget()));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, IFSv3Failure,
    ::testing::Values(FrontFailure{"sensor not prepared",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorIFSv3Sensor&) {
                                       // The job returns this code before it touches the simulated
                                       // device, so the row tests how the engine reacts and not
                                       // how the hardware recovers.
                                       j.failWith["prepareSensor"] = static_cast<int32_t>(TWCode::kSensorFailure);
                                   },
                                   static_cast<int32_t>(TWCode::kSensorFailure), false},
                      FrontFailure{"black not cancelled",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorIFSv3Sensor&) {
                                       j.failWith["BlackCancel"] = static_cast<int32_t>(TWCode::kSensorFailure);
                                   },
                                   static_cast<int32_t>(TWCode::kSensorFailure), false},
                      FrontFailure{"reading failed",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorIFSv3Sensor&) {
                                       // The key names the overload that takes a patch. The code
                                       // comes back from the run unchanged, unlike the colour
                                       // matrix row, where a general error is reported as a
                                       // monitor failure.
                                       j.failWith["measureXYZWithPatch"] = static_cast<int32_t>(vora::kErrorGeneral);
                                   },
                                   static_cast<int32_t>(vora::kErrorGeneral), true},
                      FrontFailure{"cancelled in the white step",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorIFSv3Sensor& e) {
                                       // The hook runs inside progress(), so the cancel arrives in
                                       // the middle of the run on the same thread. progress()
                                       // still returns true, which leaves cancel() as the sole
                                       // signal to stop.
                                       j.onPhase = [&e](int32_t phase) {
                                           if (phase == vora::CalibrationPhaseWhiteBegin)
                                               e.cancel();
                                       };
                                   },
                                   static_cast<int32_t>(TWCode::kCancelled), true},
                      FrontFailure{"colour matrix not written",
                                   [](SensorEngineWorld& w, SimSensorJob&, vora::MonitorCalibratorIFSv3Sensor&) {
                                       // This fault sits in the display library below the job, so
                                       // the engine meets it through its own call and not through
                                       // a delegate's answer.
                                       w.fault({"DxCtrlSetColorMatrix", 1, static_cast<int32_t>(vora::kErrorGeneral)});
                                   },
                                   static_cast<int32_t>(TWCode::kMonitorFailure), true}),
    [](const ::testing::TestParamInfo<FrontFailure>& info) {
        // Test names may hold letters, digits and underscores, so "reading failed" becomes
        // "reading_failed". Names must also stay unique within the suite.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(IFSv3Engine, FailedSensorPreparationLeavesTheMonitorAsItWas)
{
    // Taken before the run, so the comparison is against what the simulated monitor really holds
    // and not against an assumed default table.
    double before[256] = {0};
    ASSERT_EQ(DxCtrlGetLUT(kFront.serial, kFront.product, 1, before, 0), 0);
    job_->failWith["prepareSensor"] = static_cast<int32_t>(TWCode::kSensorFailure);
    EXPECT_CODE(TWCode::kSensorFailure, run(frontTarget()));

    double after[256] = {0};
    ASSERT_EQ(DxCtrlGetLUT(kFront.serial, kFront.product, 1, after, 0), 0);
    // Compared bit for bit, since nothing should have been written. Even a table rewritten with
    // rounded values would fail.
    EXPECT_TRUE(std::equal(before, before + 256, after));
    for (const Event& e : job_->events)
        EXPECT_NE(e.what, "phase");
}
