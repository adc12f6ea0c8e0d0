// The validation job: its record, the validator it makes, its worker and completion, and ending it under a run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CmykWorld.h"
#include "ConnectionJobs.h"
#include "JobRecord.h"
#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "sim/Pipeline.h"
#include "sim/Sensor.h"
#include "tests/FrameRecorder.h"
#include "validation/FlexTWGetLimitedRange.h"
#include "validation/FlexTWValidationBeginMeasurement.h"
#include "validation/FlexTWValidationCancelMeasurement.h"
#include "validation/FlexTWValidationCleanup.h"
#include "validation/FlexTWValidationCleanupViewer.h"
#include "validation/FlexTWValidationEndMeasurement.h"
#include "validation/FlexTWValidationInitialize.h"
#include "validation/FlexTWValidationPreparePatch.h"
#include "validation/FlexTWValidationSetup.h"
#include "validation/FlexTWValidationSetupViewer.h"
#include "validation/MonitorCMYKValidator.h"
#include "validation/MonitorRGBValidator.h"
#include "validation/MonitorValidationProc.h"
#include "validation/ValidationJobRecord.h"
#include "vora/ErrorCode.h"
#include "vora/OSUtilities.h"
#include "ypl/YPL.h"

namespace {

// Drives a validation job from the bytes of its record to its end, once directly on
// MonitorValidationProc and once through the command functors that reach it by handle. Bytes go in
// through init, which makes the validator; beginMeasurement then starts a worker and
// endMeasurement waits for it. Results come back only as messages caught by FrameRecorder, so the
// tests judge a run by message names, sizes and leading codes. The recorder, the job table and the
// hidden state of the system UI are shared by the whole process, so each test has to leave them as
// it found them.
class MonitorValidationProcTest : public CmykWorld {
protected:
    // The job records name their sensor and screen by text, so these names must be registered
    // before a job is initialised. The recorder is cleared last so that a test counts only its own
    // messages.
    MonitorValidationProcTest()
    {
        FrameRecorder::setColorSensorHandle("reference", sensor(1));
        FrameRecorder::setScreenDeviceName("1", "1");
        FrameRecorder::setScreenDeviceName("2", "2");
        FrameRecorder::clear();
    }
    // The observer goes first because the tests install lambdas that hold pointers and references
    // to their own locals, which are already gone here. The sensor name is unset too, since the
    // recorder outlives the fixture.
    ~MonitorValidationProcTest() override
    {
        FrameRecorder::setAsyncObserver(nullptr);
        FrameRecorder::setColorSensorHandle("reference", nullptr);
        FrameRecorder::forgetScreens();
    }

    // What the reference reads of that signal on the RK111 of the main display.
    std::array<double, 3> shown(double r, double g, double b) const
    {
        // Reads the simulated pipeline and sensor directly, not through a job, so the expected
        // values do not depend on the validator under test.
        const auto xyz = world_->sensor("SIM000001")->read(world_->pipeline(kPlainS)->evaluate({r, g, b}));
        return {xyz[0], xyz[1], xyz[2]};
    }
    // RGB patches on the RK111, whose targets are what it shows.
    JobRecord rgbRecord(int patches) const
    {
        JobRecord r;
        r.serial = kPlainS;
        r.product = kPlainP;
        r.sensor = "reference";
        r.screenId = "1";
        r.white = shown(1, 1, 1);
        for (int i = 0; i < patches; ++i) {
            // Runs from 1/patches up to 1 and is never 0. With three patches v is 1/3, 2/3 and 1,
            // so the last signal is (1, 0.5, 0); with no patches the loop does not run and nothing
            // is divided by zero.
            const double v = (i + 1.0) / patches;
            const auto t = shown(v, v * 0.5, 1 - v);
            // An RGB patch takes six values, the three signals and then the three target values. A
            // CMYK patch takes seven, so the two layouts cannot be swapped.
            r.patches.push_back({v, v * 0.5, 1 - v, t[0], t[1], t[2]});
        }
        return r;
    }
    // CMYK patches in the editor on the main display.
    JobRecord cmykRecord(int patches) const
    {
        JobRecord r;
        r.serial = kPlainS;
        r.product = kPlainP;
        r.sensor = "reference";
        r.screenId = "1";
        r.kind = "CMYK";
        // Cyan rises by 10 percent a patch, so the ink stays within 100 percent for up to eleven
        // patches. The last three values are the Lab target, here 90, 0, 0.
        for (int i = 0; i < patches; ++i)
            r.patches.push_back({10.0 * i, 0, 0, 0, 90, 0, 0});
        return r;
    }
    static bool init(MonitorValidationProc& job, const JobRecord& r)
    {
        // The buffer dies when this helper returns, while the tests measure later, so the job can
        // only work from what init has taken out of it.
        const std::vector<unsigned char> b = r.bytes();
        return job.init(b.data(), static_cast<unsigned>(b.size()));
    }
    // Returns copies, so a result stays usable after the recorder has been cleared. The other
    // messages of a run, such as progress, are passed over.
    static std::vector<FrameRecorder::Message> completions()
    {
        std::vector<FrameRecorder::Message> out;
        for (const auto& m : FrameRecorder::messages())
            if (m.name == "FlexTWValidationComplete")
                out.push_back(m);
        return out;
    }
    static uint32_t codeOf(const FrameRecorder::Message& m)
    {
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        // Failure codes have the top bit set and read as negative integers, so the cast to
        // unsigned is needed before comparing them with the code constants.
        return static_cast<uint32_t>(b.readInt());
    }
    // The worker waits at its first patch until the cancel arrives (10 s at most).
    static void holdAtFirstPatch(MonitorValidator* validator, std::atomic<bool>& held)
    {
        // The lambda keeps a raw validator pointer and a reference to the caller's flag. Both must
        // live until the worker has left the observer, and the caller must remove the observer
        // before its flag goes out of scope.
        FrameRecorder::setAsyncObserver([validator, &held](const FrameRecorder::Message& m) {
            // The exchange does two things at once: it tells the test thread that the worker is
            // held, and it lets later progress messages straight through. Other messages return
            // before the exchange and leave the flag alone.
            if (m.name != "FlexTWProgress" || held.exchange(true))
                return;
            for (int i = 0; i < 1000 && !validator->isCancelled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    }
    // Gives up after 1000 sleeps of 10 ms, about ten seconds, and returns the flag as it then
    // stands, so a worker that never arrives fails the test instead of hanging it.
    static bool waitFor(const std::atomic<bool>& flag)
    {
        for (int i = 0; i < 1000 && !flag; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return flag;
    }
    // Runs one measurement to its end.
    static void run(MonitorValidationProc& job)
    {
        // A failed ASSERT leaves this helper only; the calling test carries on. Callers read the
        // completions right afterwards, which holds only because endMeasurement waits for the
        // worker.
        ASSERT_TRUE(job.beginMeasurement());
        ASSERT_TRUE(job.endMeasurement());
    }
};

} // namespace

TEST_F(MonitorValidationProcTest, AKindOtherThanUpperCaseRGBMakesACMYKValidator)
{
    // The comparison is exact: lower-case "rgb" and an empty kind both fall through to CMYK, just
    // as "CMYK" itself does.
    const struct {
        const char* kind;
        bool rgb;
    } cases[] = {{"RGB", true}, {"rgb", false}, {"", false}, {"CMYK", false}};
    for (const auto& c : cases) {
        MonitorValidationProc job(kMediator);
        // The patch layout has to suit the validator that the kind will select, so the record is
        // built for the expected result and only then given the kind under test.
        JobRecord r = c.rgb ? rgbRecord(1) : cmykRecord(1);
        r.kind = c.kind;
        ASSERT_TRUE(init(job, r)) << c.kind;
        EXPECT_EQ(dynamic_cast<MonitorRGBValidator*>(job.validator()) != nullptr, c.rgb) << c.kind;
        EXPECT_EQ(dynamic_cast<MonitorCMYKValidator*>(job.validator()) != nullptr, !c.rgb) << c.kind;
    }
}

TEST_F(MonitorValidationProcTest, ARecordThatDoesNotHoldTogetherIsRefusedAndChangesNothing)
{
    // Two rows of three columns give six cells for six patches, an exact fit. Setting rows to 1
    // leaves three cells and must be refused, while the untouched chart is accepted at the end.
    JobRecord chart = cmykRecord(6);
    chart.viewer = 206;
    chart.chart = chart_;
    chart.rows = 2;
    chart.columns = 3;
    // Each case spoils one thing in a good chart, so a refusal can be laid to that change. The
    // huge count matters because 0x7FFFFFFF times a patch size overflows 32-bit arithmetic, and a
    // wrapped product could pass a plain length check.
    const struct {
        const char* label;
        std::function<void(JobRecord&)> change;
        bool truncate;
    } cases[] = {
        {"no columns", [](JobRecord& r) { r.columns = 0; }, false},
        {"no rows", [](JobRecord& r) { r.rows = 0; }, false},
        {"more patches than cells", [](JobRecord& r) { r.rows = 1; }, false},
        {"a count beyond the bytes", [](JobRecord& r) { r.count = 7; }, false},
        {"a negative count", [](JobRecord& r) { r.count = -2; }, false},
        {"a huge count", [](JobRecord& r) { r.count = 0x7FFFFFFF; }, false},
        {"a short record", [](JobRecord&) {}, true},
    };
    for (const auto& c : cases) {
        JobRecord r = chart;
        c.change(r);
        std::vector<unsigned char> b = r.bytes();
        // Dropping a single byte is enough: the record must be refused even when only its very end
        // is missing.
        if (c.truncate)
            b.pop_back();
        vora::FlexByteArray args(b.data(), static_cast<unsigned>(b.size()));
        ValidationJobRecord out;
        EXPECT_FALSE(ValidationJobRecord::read(args, &out)) << c.label;

        MonitorValidationProc job(kMediator);
        // The job first gets a valid record, so there is a validator to lose. Finding the same
        // pointer after the refusal shows that the new record was checked before the old state was
        // touched.
        ASSERT_TRUE(init(job, rgbRecord(1)));
        MonitorValidator* before = job.validator();
        EXPECT_FALSE(job.init(b.data(), static_cast<unsigned>(b.size()))) << c.label;
        EXPECT_EQ(job.validator(), before) << c.label;
    }
    // The same chart whole, and an editor job, which needs no chart at all.
    MonitorValidationProc job(kMediator);
    EXPECT_TRUE(init(job, chart));
    JobRecord editor = cmykRecord(6);
    EXPECT_TRUE(init(job, editor));
}

TEST_F(MonitorValidationProcTest, CMYKPatchesArePercentagesAndTheCorrelationWhiteIsKept)
{
    JobRecord r = cmykRecord(0);
    // One value of each sort: inks are divided by 100, so 20 becomes 0.2 and 10 becomes 0.1, while
    // the Lab target, including the negative a of -3.25, passes through unscaled.
    r.patches = {{20, 40, 60, 10, 55.5, -3.25, 12}};
    r.correlationY = 120;
    r.correlationX = 0.3127;
    r.correlationy = 0.329;
    r.viewer = 206;
    r.chart = chart_;
    r.rows = 3;
    r.columns = 4;
    r.adaptation = 0;
    const std::vector<unsigned char> b = r.bytes();
    vora::FlexByteArray args(b.data(), static_cast<unsigned>(b.size()));
    ValidationJobRecord out;
    ASSERT_TRUE(ValidationJobRecord::read(args, &out));
    ASSERT_EQ(out.setup.patches.size(), 1u);
    const colour& p = out.setup.patches[0];
    EXPECT_DOUBLE_EQ(p.cyan, 0.2);
    EXPECT_DOUBLE_EQ(p.magenta, 0.4);
    EXPECT_DOUBLE_EQ(p.yellow, 0.6);
    EXPECT_DOUBLE_EQ(p.black, 0.1);
    EXPECT_DOUBLE_EQ(p.L, 55.5);
    EXPECT_DOUBLE_EQ(p.a, -3.25);
    EXPECT_DOUBLE_EQ(p.b, 12);
    // A CMYK patch brings a Lab target and no XYZ, so X stays zero instead of being worked out
    // from Lab. The X of the correlation white below stays zero for the same reason: only Y, x and
    // y are given.
    EXPECT_EQ(p.X, 0.0);
    EXPECT_DOUBLE_EQ(out.setup.correlationWhite.Y, 120);
    EXPECT_DOUBLE_EQ(out.setup.correlationWhite.x, 0.3127);
    EXPECT_EQ(out.setup.correlationWhite.X, 0.0);
    EXPECT_EQ(out.viewer.chartDocument, chart_);
    // Three rows of four columns make twelve cells for a single patch, so a chart may have cells
    // to spare.
    EXPECT_EQ(out.viewer.rows, 3u);
    EXPECT_EQ(out.viewer.columns, 4u);
    EXPECT_EQ(out.viewer.applicationId, 206u);
    EXPECT_EQ(out.viewer.adaptation, 0);
    EXPECT_FALSE(out.rgb);
}

TEST_F(MonitorValidationProcTest, InitialisingAgainQuitsThePreviousViewerAndReplacesTheValidator)
{
    MonitorValidationProc job(kMediator);
    ASSERT_TRUE(init(job, cmykRecord(1)));
    unsigned id = 0;
    ASSERT_TRUE(job.setupViewer(&id));
    EXPECT_EQ(id, 113u);
    ASSERT_TRUE(YPLPhotoshopIsExisting(nullptr));
    // Empties the list of scripts before the second init, so the single quit found afterwards
    // belongs to that call.
    stage_.takeScripts();
    ASSERT_TRUE(init(job, cmykRecord(2)));
    // The old viewer is gone as soon as init returns, before anyone asks for a new one. A later
    // setupViewer therefore has to start it again.
    EXPECT_FALSE(YPLPhotoshopIsExisting(nullptr));
    EXPECT_EQ(scriptsWith("quit").size(), 1u);
    // The new validator's viewer is not set up yet: it launches again.
    ASSERT_TRUE(job.setupViewer(&id));
    EXPECT_EQ(scriptsWith("activate").size(), 2u);
}

TEST_F(MonitorValidationProcTest, AMeasurementOfAnUninitialisedJobEndsWithoutAMessage)
{
    MonitorValidationProc job(kMediator);
    // With no validator the viewer steps and the patch step report false, and the cancel has
    // nothing to act on. The null id pointer must not matter either.
    EXPECT_FALSE(job.setupViewer(nullptr));
    EXPECT_FALSE(job.preparePatch());
    EXPECT_FALSE(job.cleanupViewer());
    job.cancelMeasurement();
    // Beginning and ending still succeed here, as run asserts, although there is nothing to
    // measure and no completion is sent.
    run(job);
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST_F(MonitorValidationProcTest, ACompletedMeasurementCarriesTheResultRecord)
{
    MonitorValidationProc job(kMediator);
    ASSERT_TRUE(init(job, rgbRecord(3)));
    run(job);
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    // The record is read in order: the code, two integers this test does not check, the white as
    // three doubles, the patch count, then seven doubles a patch. With 4-byte integers and 8-byte
    // doubles, three patches make 12 + 24 + 4 + 168 = 208 bytes.
    vora::FlexByteArray b(done[0].bytes.data(), static_cast<unsigned>(done[0].bytes.size()));
    EXPECT_EQ(b.readInt(), 0);
    b.readInt();
    b.readInt();
    const auto w = shown(1, 1, 1);
    for (double v : w)
        EXPECT_NEAR(b.readDouble(), v, 1e-6);
    ASSERT_EQ(b.readInt(), 3);
    for (int i = 0; i < 3; ++i) {
        double values[7];
        for (double& v : values)
            v = b.readDouble();
        // The targets were read from the same simulated monitor that is now measured, so the last
        // value of each patch is expected to stay below 1.
        EXPECT_GT(values[1], 0.0) << i;
        EXPECT_LT(values[6], 1.0) << i;
    }
    // Both checks are needed to fix the layout: the first catches a record that is too short, the
    // second one with bytes left over.
    EXPECT_FALSE(b.shortRead());
    EXPECT_EQ(b.bytesAvailable(), 0u);
    EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(MonitorValidationProcTest, ACancelledMeasurementSaysSoAloneAndTheNextStartsAfresh)
{
    MonitorValidationProc job(kMediator);
    ASSERT_TRUE(init(job, rgbRecord(3)));
    MonitorValidationProc* j = &job;
    // The cancel comes from inside the progress message, on the worker itself, so
    // cancelMeasurement must not wait for the worker or the run would never end.
    FrameRecorder::setAsyncObserver([j](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWProgress")
            j->cancelMeasurement();
    });
    run(job);
    // Left in place, the observer would cancel the second run as well.
    FrameRecorder::setAsyncObserver(nullptr);
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(codeOf(completions()[0]), TWCode::kCancelled);
    EXPECT_EQ(completions()[0].bytes.size(), 4u);
    // The flag is already down once the run has ended. If it stayed up, the next measurement would
    // stop at once.
    EXPECT_FALSE(job.validator()->isCancelled());

    FrameRecorder::clear();
    run(job);
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(codeOf(completions()[0]), 0u);
}

TEST_F(MonitorValidationProcTest, AnyOtherFailureSaysOnlyThatItFailed)
{
    MonitorValidationProc job(kMediator);
    JobRecord r = rgbRecord(2);
    ASSERT_TRUE(init(job, r));
    // The fault strikes the fourth MDMeasureXYZ call, so earlier readings have succeeded by then.
    // They are still not sent: the completion holds the four bytes of the code and nothing more.
    world_->addFault({"MDMeasureXYZ", 4, static_cast<int32_t>(vora::kErrorGeneral)});
    run(job);
    world_->clearFaults();
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(codeOf(completions()[0]), vora::kErrorGeneral);
    EXPECT_EQ(completions()[0].bytes.size(), 4u);
}

TEST_F(MonitorValidationProcTest, FreeingAJobUnderARunningMeasurementCancelsAndJoinsIt)
{
    auto job = std::make_unique<MonitorValidationProc>(kMediator);
    job->hideSystemUI();
    ASSERT_TRUE(init(*job, rgbRecord(5)));
    // Taken while the job is alive, because the observer polls it while the job is being
    // destroyed. The worker must therefore be joined before the validator is freed.
    MonitorValidator* validator = job->validator();
    std::atomic<bool> held{false};
    holdAtFirstPatch(validator, held);
    ASSERT_TRUE(job->beginMeasurement());
    // Without this wait the job could be freed before the first patch was reported, and the single
    // progress message expected below would not be certain.
    ASSERT_TRUE(waitFor(held));
    // Destruction has to cancel first and join second. The held worker leaves its loop when it
    // sees the cancel, so joining first would stall for the full ten seconds.
    job.reset();
    FrameRecorder::setAsyncObserver(nullptr);
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(codeOf(completions()[0]), TWCode::kCancelled);
    EXPECT_EQ(progress().size(), 1u);
    // Nothing in the test shows the system UI again, so the destructor must undo hideSystemUI.
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST_F(MonitorValidationProcTest, SetupAndInitializeLeaveTheCommandToTheFrameAndTheOthersConsumeIt)
{
    const vora::FlexByteArray none;
    // The return value tells the caller whether the command is left to the frame: true for setup
    // and initialise, false for the rest. Setup takes no arguments and answers with a four-byte
    // handle.
    ASSERT_TRUE(FlexTWValidationSetup()(kMediator, none.data(), none.size()));
    ASSERT_EQ(FrameRecorder::messages().size(), 1u);
    const FrameRecorder::Message setup = FrameRecorder::messages()[0];
    EXPECT_EQ(setup.name, "ReturnFlexTWValidationSetup");
    ASSERT_EQ(setup.bytes.size(), 4u);
    EXPECT_TRUE(vora::IsSystemUIHidden());
    vora::FlexByteArray handle(setup.bytes.data(), 4);
    const int32_t h = handle.readInt();
    vora::FlexByteArray args;
    // Initialise expects the handle first and the job record straight after it. The later commands
    // take the handle alone.
    args.writeInt(h);
    rgbRecord(1).write(args);
    EXPECT_TRUE(FlexTWValidationInitialize()(kMediator, args.data(), args.size()));

    vora::FlexByteArray job;
    job.writeInt(h);
    EXPECT_FALSE(FlexTWValidationSetupViewer()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationPreparePatch()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationCleanupViewer()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationCancelMeasurement()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationBeginMeasurement()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationEndMeasurement()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(FlexTWValidationCleanup()(kMediator, job.data(), job.size()));
    EXPECT_FALSE(vora::IsSystemUIHidden());
    vora::FlexByteArray range;
    range.writeString(kPlainS);
    range.writeString(kPlainP);
    EXPECT_FALSE(FlexTWGetLimitedRange()(kMediator, range.data(), range.size()));

    std::vector<std::string> names;
    // Progress is left out so that the list does not depend on how many patches were reported.
    for (const auto& m : FrameRecorder::messages())
        if (m.name != "FlexTWProgress")
            names.push_back(m.name);
    // Begin, end and cleanup have no reply of their own, so the measurement appears only as its
    // completion. The reply to preparing a patch carries the name PrepareMeasurement, so names
    // must be matched as sent and not derived from the command.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "ReturnFlexTWValidationSetup", "ReturnFlexTWValidationInitialize",
                         "ReturnFlexTWValidationSetupViewer", "ReturnFlexTWValidationPrepareMeasurement",
                         "ReturnFlexTWValidationCleanupViewer", "ReturnFlexTWValidationCancelMeasurementt",
                         "FlexTWValidationComplete", "ReturnFlexTWGetLimitedRange"}));
    // Freed: the handle names nothing.
    FrameRecorder::clear();
    EXPECT_FALSE(FlexTWValidationSetupViewer()(kMediator, job.data(), job.size()));
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST_F(MonitorValidationProcTest, AConnectionThatEndsTakesItsJobsWithItEvenMidMeasurement)
{
    // Only the address matters: it serves as a connection identity that no other connection
    // shares, and being static it stays valid for the whole process.
    static int gone;
    void* const ending = &gone;
    FlexTWValidationSetup()(ending, static_cast<const unsigned char*>(nullptr), 0ul);
    ASSERT_EQ(FrameRecorder::messages().size(), 1u);
    vora::FlexByteArray reply(FrameRecorder::messages()[0].bytes.data(), 4);
    const int32_t h = reply.readInt();
    vora::FlexByteArray args;
    args.writeInt(h);
    rgbRecord(5).write(args);
    FlexTWValidationInitialize()(ending, args.data(), args.size());
    // A job is found by handle and owner together, so knowing the handle is not enough to reach
    // another connection's job.
    MonitorValidationProc* job = ConnectionJobs::instance().find<MonitorValidationProc>(h, ending);
    ASSERT_NE(job, nullptr);
    // Another connection does not reach it.
    EXPECT_EQ(ConnectionJobs::instance().find<MonitorValidationProc>(h, kMediator), nullptr);

    MonitorValidator* validator = job->validator();
    std::atomic<bool> held{false};
    holdAtFirstPatch(validator, held);
    vora::FlexByteArray handle;
    handle.writeInt(h);
    FlexTWValidationBeginMeasurement()(ending, handle.data(), handle.size());
    ASSERT_TRUE(waitFor(held));

    // Drops the progress message that proved the worker was held, along with the earlier replies,
    // so what follows is counted from the end of the connection.
    FrameRecorder::clear();
    // Marking the connection as ended comes before the release. The cancelled worker then finishes
    // against a connection already gone, and its completion is not delivered. From the release on,
    // the job and validator pointers above are dangling.
    ConnectionRegistry::connectionEnded(ending);
    EXPECT_EQ(ConnectionJobs::instance().releaseEnded(), 1u);
    FrameRecorder::setAsyncObserver(nullptr);
    // Stopped and joined; what it would still send goes nowhere, and the screen is the user's again.
    EXPECT_TRUE(completions().empty());
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST_F(MonitorValidationProcTest, TheLimitedRangeOfAShortRequestOrAnUnknownMonitorIsTheUnsupportedCodeAlone)
{
    vora::FlexByteArray unknown;
    unknown.writeString("99999999");
    unknown.writeString("RK999");
    vora::FlexByteArray truncated;
    truncated.writeString(kPlainS);
    // Puts the number 40 where the product string should begin and nothing after it, so reading
    // that string runs out of bytes.
    truncated.writeInt(40);
    for (const vora::FlexByteArray* args : {&unknown, &truncated}) {
        FrameRecorder::clear();
        EXPECT_FALSE(FlexTWGetLimitedRange()(kMediator, args->data(), args->size()));
        ASSERT_EQ(FrameRecorder::messages().size(), 1u);
        // These four bytes are 0x80000007 with the lowest byte first. Nothing follows the code, so
        // a receiver must look at it before trying to read a range.
        EXPECT_EQ(FrameRecorder::messages()[0].bytes, (std::vector<unsigned char>{0x07, 0x00, 0x00, 0x80}));
    }
}
