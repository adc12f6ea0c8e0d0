// Locks, signals, worker threads and the exception family.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "twqz_test/ResultCodeAssert.h"
#include "vora/CriticalSection.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/Mutex.h"
#include "vora/StandbySignal.h"
#include "vora/Thread.h"
#include "vora/ThreadID.h"

namespace {

TEST(VoraCriticalSection, HolderTakesItAgainAndReleasesAsOften)
{
    vora::CriticalSection cs;
    cs.lock();
    ASSERT_TRUE(cs.tryLock());
    // The holder's own tryLock would succeed, so only another thread can show whether the section
    // is held. A successful probe unlocks at once and leaves the section as it found it.
    auto otherTakes = [&] {
        bool taken = false;
        std::thread t([&] {
            taken = cs.tryLock();
            if (taken)
                cs.unlock();
        });
        t.join();
        return taken;
    };
    // Two levels are held here, one from lock and one from tryLock, so two unlocks are needed
    // before another thread gets in.
    EXPECT_FALSE(otherTakes());
    cs.unlock();
    EXPECT_FALSE(otherTakes()) << "one level is still held";
    cs.unlock();
    EXPECT_TRUE(otherTakes());
}

// The constructor takes the named lock and the destructor gives it back, so first.reset() is the
// release.
TEST(VoraMutex, SecondHolderOfANameWaitsForTheFirst)
{
    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};
    vora::StandbySignal secondStarted(false);
    std::unique_ptr<vora::Mutex> first(new vora::Mutex("vora-test-name"));
    std::thread second([&] {
        secondStarted.setState(true);
        vora::Mutex m("vora-test-name");
        // Read only once the constructor has returned, that is, once this thread holds the name.
        sawRelease = released.load();
    });
    // This only tells that the second thread is about to ask for the name. Whether it then blocks
    // or arrives after the reset, it must read true.
    secondStarted.wait(vora::StandbySignal::kInfinite);
    // Has to come before the reset: the other way round, the second thread could get the name and
    // still read false.
    released = true;
    first.reset();
    second.join();
    EXPECT_TRUE(sawRelease);
}

TEST(VoraMutex, EmptyAndDistinctNamesDoNotExclude)
{
    // Would block forever on this thread if either pair excluded each other.
    vora::Mutex a(""), b("");
    EXPECT_FALSE(a.lock("")) << "an empty name takes no lock";
    vora::Mutex c("vora-test-one"), d("vora-test-two");
}

TEST(VoraMutex, NameIsFreeAgainAfterRelease)
{
    {
        vora::Mutex m("vora-test-reuse");
    }
    vora::Mutex again("vora-test-reuse");
    // One object can give its name up and take it again without being destroyed.
    EXPECT_TRUE(again.unlock());
    EXPECT_TRUE(again.lock("vora-test-reuse"));
}

TEST(VoraStandbySignal, StateStaysAsSet)
{
    vora::StandbySignal s(true);
    EXPECT_TRUE(s.wait(vora::StandbySignal::kInfinite));
    EXPECT_TRUE(s.wait(vora::StandbySignal::kInfinite)) << "waiting does not reset it";
    s.setState(false);
    EXPECT_FALSE(s.wait(20)) << "false again: a finite wait runs out";
}

TEST(VoraStandbySignal, SetBeforeWaitIsNotLostAndWakesEveryWaiter)
{
    vora::StandbySignal early(false);
    early.setState(true);
    EXPECT_TRUE(early.wait(vora::StandbySignal::kInfinite));

    vora::StandbySignal s(false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            s.wait(vora::StandbySignal::kInfinite);
            ++woken;
        });
    // Some waiters may not have reached wait yet. Because the state stays set, they return as
    // well, and the joins cannot hang.
    s.setState(true);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
}

// A delegate that notes the thread each step runs on. Its plain fields need no lock because proc
// writes them before it sets running, and the tests read them after waiting for running or after
// end().
class RecordingWork : public vora::ThreadDelegateInterface {
public:
    unsigned long beginThread = 0, procThread = 0, endThread = 0;
    std::size_t stackSize = 0;
    std::atomic<bool> stop{false};
    vora::StandbySignal running{false};
    bool waitForStop = false;
    vora::Thread* selfEnd = nullptr;
    bool selfEndResult = true;

    void willBegin() override
    {
        beginThread = vora::GetCurrentThreadID();
        // Clears what willEnd left behind, so that one object can serve several begin and end
        // rounds.
        stop = false;
    }
    int proc() override
    {
        procThread = vora::GetCurrentThreadID();
        pthread_attr_t attr;
        // Asks the running thread for its real attributes, so the size is the one in effect and
        // not just the one requested. The attributes filled in here must be destroyed again.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stackSize);
            pthread_attr_destroy(&attr);
        }
        // Done before running is set, so selfEndResult is final when the waiting test reads it.
        if (selfEnd)
            selfEndResult = selfEnd->end();
        running.setState(true);
        // Keeps the worker alive until willEnd sets stop. This relies on end() calling willEnd
        // before it joins; otherwise the join would never return.
        while (waitForStop && !stop)
            std::this_thread::yield();
        return 0;
    }
    void willEnd() override
    {
        endThread = vora::GetCurrentThreadID();
        stop = true;
    }
};

TEST(VoraThread, DelegateStepsRunOnTheirThreadsWithA10MiBStack)
{
    RecordingWork work;
    // Without this the worker could finish before the second begin, which is meant to meet a
    // running thread.
    work.waitForStop = true;
    vora::Thread thread;
    ASSERT_TRUE(thread.begin(&work));
    work.running.wait(vora::StandbySignal::kInfinite);
    EXPECT_NE(thread.getID(), 0u);
    EXPECT_FALSE(thread.begin(&work)) << "a running thread is not started twice";
    EXPECT_TRUE(thread.end());
    EXPECT_EQ(thread.getID(), 0u);
    EXPECT_EQ(work.beginThread, vora::GetCurrentThreadID());
    EXPECT_EQ(work.endThread, vora::GetCurrentThreadID());
    EXPECT_NE(work.procThread, vora::GetCurrentThreadID());
    EXPECT_EQ(work.stackSize, vora::Thread::kStackSize);
}

TEST(VoraThread, EndWithoutBeginCallsNoDelegate)
{
    vora::Thread thread;
    EXPECT_TRUE(thread.end());
    EXPECT_EQ(thread.getID(), 0u);
}

TEST(VoraThread, FinishedWorkerIsJoinedAndTheThreadStartsAnew)
{
    RecordingWork work;
    vora::Thread thread;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(thread.begin(&work));
        work.running.wait(vora::StandbySignal::kInfinite);
        EXPECT_TRUE(thread.end());
        // The signal keeps its state, so without this the second round's wait would return before
        // the new worker had run.
        work.running.setState(false);
    }
}

TEST(VoraThread, NullDelegateRunsNothing)
{
    vora::Thread thread;
    // begin still reports success, and end has to be called for it as usual.
    ASSERT_TRUE(thread.begin(nullptr));
    EXPECT_TRUE(thread.end());
}

TEST(VoraThread, WorkerCannotJoinItselfAndStaysJoinable)
{
    RecordingWork work;
    vora::Thread thread;
    work.selfEnd = &thread;
    ASSERT_TRUE(thread.begin(&work));
    work.running.wait(vora::StandbySignal::kInfinite);
    // The refused end() must leave the thread as it was: the outer end() below still succeeds and
    // clears the ID.
    EXPECT_FALSE(work.selfEndResult);
    EXPECT_TRUE(thread.end());
    EXPECT_EQ(thread.getID(), 0u);
}

TEST(VoraThread, DestroyingARunningThreadJoinsIt)
{
    // Declared outside the block so that it outlives the thread, whose worker may still be using
    // it when the destructor runs. waitForStop stays false, so proc returns by itself.
    RecordingWork work;
    {
        vora::Thread thread;
        ASSERT_TRUE(thread.begin(&work));
    }
    // No thread is left behind (checked by the test main).
}

TEST(VoraException, CodesOfTheFamily)
{
    struct Case {
        // Holding the base type by value cuts the derived exceptions down to vora::exception, so
        // code and message have to live in the base to survive.
        vora::exception e;
        vora::ErrorCode code;
    } cases[] = {
        {vora::exception(0x12345678u, "coded"), 0x12345678u},
        {vora::exception("general"), vora::kErrorGeneral},
        {vora::invalid_argument("arg"), vora::kErrorInvalidArgument},
        {vora::timeout_error("late"), vora::kErrorTimeout},
        {vora::invalid_connection("gone"), vora::kErrorInvalidConnection},
        {vora::no_data("none"), vora::kErrorNoData},
    };
    for (const Case& c : cases) {
        vora::exception copy = c.e;
        EXPECT_EQ(copy.getCode(), c.code);
        EXPECT_EQ(copy.getMessage(), c.e.getMessage());
    }
    try {
        throw vora::no_data("missing");
    } catch (const vora::exception& e) {
        EXPECT_CODE(vora::kErrorNoData, e.getCode());
        EXPECT_EQ(e.getMessage(), "missing");
    }
}

TEST(VoraLibrary, BrokenPipeSignalIsIgnored)
{
    struct sigaction current {};
    // A null new action only reads the current setting, so the test does not create the state it
    // checks.
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}

} // namespace
