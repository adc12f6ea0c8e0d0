// The correlation job in this process: what its worker does when the outside correlator fails or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TWResultCodes.h"
#include "correlation/CorrelationProc.h"
#include "correlation/tests/CorrelationWorld.h"
#include "qcorr/CorrelatorBackend.h"
#include "qcorr/QCorr.h"
#include "qcorr/SimCorrelatorBackend.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

int kConnection = 0;
// The tests need only a non-null address to pass as the mediator; the integer's value is not used.
void* const kMediator = &kConnection;

const correlation_test::Screen kFront{"10000001", "RK122", 2, "SIM000001"};

// The library's correlators, but a run throws.
class ThrowingBackend : public twqz::qcorr::SimCorrelatorBackend {
public:
    int32_t execute(int32_t, int32_t, double, SCALCorrelationResult*) override
    {
        // Sampled just before the throw, so the test can tell that the UI really was hidden during
        // the run and not merely that it is visible afterwards.
        hiddenWhenThrown = vora::IsSystemUIHidden();
        throw std::runtime_error("the run broke");
    }
    bool hiddenWhenThrown = false;
};

struct Completion {
    int32_t handle = 0;
    uint32_t code = 0;
    // Starts at -1 so that the default returned after a timeout can't be taken for a completion
    // with 0 records.
    int32_t records = -1;
};

} // namespace

class CorrelationProcRun : public CorrelationWorld {
protected:
    CorrelationProcRun()
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        b.journal();
        b.sensorOf(kFront.reference).set("display", "2");
        // install() closes the handles opened in the world before it, so both sensors have to be
        // opened after this line.
        install(b);
        FrameRecorder::clear();
        args_.builtin = openBuiltin(kFront);
        args_.reference = openReference(kFront.reference);
        args_.serial = kFront.serial;
        args_.product = kFront.product;
        args_.correctionType = 1;
    }
    ~CorrelationProcRun() override
    {
        // The job goes first, while the observer, the backend and the world that its worker may
        // use are still in place. The base destructor closes the sensors after all of this.
        job_.reset();
        FrameRecorder::setAsyncObserver(nullptr);
        twqz::qcorr::CorrelatorBackend::install(nullptr);
        world_->clearFaults();
        FrameRecorder::clear();
    }

    // The job's completion, once its worker has sent it (the wait is only a safety net).
    Completion completion()
    {
        // Polls the recorder every 5 ms and returns the first completion it finds, so a test that
        // runs the job more than once must clear the recorder between runs or it gets the older
        // message again. On a timeout the test is marked as failed but goes on with a default
        // Completion.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            for (const FrameRecorder::Message& m : FrameRecorder::messages()) {
                if (m.name != "FlexTWCorrelationComplete")
                    continue;
                vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
                Completion c;
                c.handle = b.readInt();
                c.code = static_cast<uint32_t>(b.readInt());
                c.records = b.readInt();
                return c;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no completion";
        return Completion{};
    }
    int progressMessages()
    {
        int n = 0;
        for (const FrameRecorder::Message& m : FrameRecorder::messages())
            n += m.name == "FlexTWCorrelationProgress" ? 1 : 0;
        return n;
    }

    CorrelationProc::Arguments args_;
    std::unique_ptr<CorrelationProc> job_ = std::make_unique<CorrelationProc>(kMediator);
};

TEST_F(CorrelationProcRun, AWorkerWhoseCorrelatorFailsOrThrowsReportsAFailureAndPutsTheSystemUIBack)
{
    struct Case {
        const char* what;
        bool makeFails;
    };
    // The first case makes the creation of the correlator fail and never reaches execute(). The
    // second lets creation succeed and throws from the run. Both must end in the same completion:
    // general failure, 0 records, the handle set below.
    for (const Case& c : {Case{"no correlator is made", true}, Case{"the run throws", false}}) {
        SCOPED_TRACE(c.what);
        FrameRecorder::clear();
        auto throwing = std::make_shared<ThrowingBackend>();
        if (c.makeFails)
            world_->addFault({"SCALCreateMatrixCorrelator", 1, SCAL_ERR_FAILURE});
        else
            twqz::qcorr::CorrelatorBackend::install(throwing);
        job_->setHandle(5);
        ASSERT_TRUE(job_->begin(kMediator, args_));
        const Completion done = completion();
        EXPECT_EQ(done.handle, 5);
        EXPECT_CODE(vora::kErrorGeneral, done.code);
        EXPECT_EQ(done.records, 0);
        job_->end();
        EXPECT_FALSE(vora::IsSystemUIHidden());
        // True only for the throwing case. It backs up the check above, which would also pass if
        // the UI had never been hidden at all.
        EXPECT_EQ(throwing->hiddenWhenThrown, !c.makeFails);
        world_->clearFaults();
        twqz::qcorr::CorrelatorBackend::install(nullptr);
    }
}

TEST_F(CorrelationProcRun, ACancelWhileTheCorrelatorIsBeingMadeNeitherWaitsNorIsLost)
{
    // The creation call hangs until clearFaults() releases it, which holds the worker at a point
    // where it can't yet react to a cancel.
    world_->addFault({"SCALCreateMatrixCorrelator", 1, 0, twqz::sim::FaultSpec::Action::Hang});
    ASSERT_TRUE(job_->begin(kMediator, args_));
    // Gives the worker time to reach the hanging call, so that the cancel arrives during creation
    // and not before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The cancel comes from another thread, as a command's would.
    std::future<void> cancelled = std::async(std::launch::async, [this] { job_->cancel(); });
    EXPECT_EQ(cancelled.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // The hang is released before get(): if cancel() did wait for the worker, get() would
    // otherwise block for good instead of letting the failed check above be reported.
    world_->clearFaults();
    cancelled.get();
    EXPECT_CODE(TWCode::kCancelled, completion().code);
    EXPECT_EQ(progressMessages(), 0);
    job_->end();
}

TEST_F(CorrelationProcRun, ASaveWithoutAFinishedMatrixStoresNothing)
{
    // Before any run, and after a cancelled one.
    EXPECT_CODE(vora::kErrorGeneral, job_->saveCorrelationData(true));
    // Cancels from within the first progress message, so the run is certain to have started but
    // can't have finished its matrix.
    FrameRecorder::setAsyncObserver([this](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWCorrelationProgress")
            job_->cancel();
    });
    ASSERT_TRUE(job_->begin(kMediator, args_));
    EXPECT_CODE(TWCode::kCancelled, completion().code);
    job_->end();
    FrameRecorder::setAsyncObserver(nullptr);
    EXPECT_NE(job_->saveCorrelationData(true), 0);
    EXPECT_EQ(journal().count("MDAddCorrelationMatrix"), 0);
}

// A front end may ask for the save the moment the completion reaches it, before the worker has ended.
TEST_F(CorrelationProcRun, ASaveAskedTheMomentTheCompletionIsSentStoresTheResult)
{
    // Starts at -1 so that an observer that was never called doesn't look like a save that
    // returned 0.
    int32_t saved = -1;
    FrameRecorder::setAsyncObserver([this, &saved](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWCorrelationComplete")
            saved = job_->saveCorrelationData(true);
    });
    ASSERT_TRUE(job_->begin(kMediator, args_));
    ASSERT_EQ(completion().code, 0u);
    job_->end();
    FrameRecorder::setAsyncObserver(nullptr);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(journal().count("MDAddCorrelationMatrix"), 1);
}
