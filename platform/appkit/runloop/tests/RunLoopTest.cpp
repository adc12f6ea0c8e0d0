// The run loop's work queue, synchronous hand-over, sources, signal stop, and the global queue.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "appkit/GlobalQueue.h"
#include "appkit/RunLoop.h"

using twqz::appkit::GlobalQueue;
using twqz::appkit::RunLoop;

namespace {

// Runs a loop on its own thread for one test.
struct LoopThread {
    RunLoop loop;
    std::thread thread;
    LoopThread()
    {
        thread = std::thread([this] { loop.run(); });
        // Without this wait a test could call performAndWait() before run() has begun, and the
        // work would run on the test's own thread.
        while (!loop.isRunning())
            std::this_thread::yield();
    }
    ~LoopThread()
    {
        // The stop has to come first: join() waits for run() to return.
        loop.stop();
        thread.join();
    }
};

} // namespace

TEST(RunLoopTest, WorkRunsOnTheLoopThreadInOrder)
{
    LoopThread t;
    std::vector<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 5; ++i)
        t.loop.perform([&order, i] { order.push_back(i); });
    // Queued behind the five appends, so once it returns they have all run and the test can read
    // order without a lock.
    t.loop.performAndWait([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, t.thread.get_id());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoopTest, SynchronousWorkFromTheLoopThreadRunsAtOnce)
{
    LoopThread t;
    bool inner = false;
    t.loop.performAndWait([&] {
        EXPECT_TRUE(t.loop.isLoopThread());
        // If this were queued, the loop thread would wait for itself and never get to it, so it
        // has to run in place.
        t.loop.performAndWait([&] { inner = true; });
        EXPECT_TRUE(inner);
    });
    EXPECT_TRUE(inner);
}

TEST(RunLoopTest, WithoutARunningLoopWorkRunsOnTheCaller)
{
    RunLoop loop;
    std::thread::id ranOn;
    loop.performAndWait([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(RunLoopTest, WorkQueuedBeforeTheStopStillRuns)
{
    RunLoop loop;
    int ran = 0;
    loop.perform([&] { ++ran; });
    // The stop sits between the two increments; the second is behind it in the queue and must
    // still run, which gives 2.
    loop.perform([&] { loop.stop(); });
    loop.perform([&] { ++ran; });
    loop.run();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(loop.isRunning());
}

TEST(RunLoopTest, ASourceIsServedWhenReadable)
{
    LoopThread t;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::atomic<int> reads{0};
    int id = t.loop.addSource(fds[0], [&] {
        char c;
        if (::read(fds[0], &c, 1) == 1)
            ++reads;
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    // Each empty hand-over gives the loop another turn to serve the source. The limit of 10000
    // turns a source that is never served into a failed check instead of a hang.
    for (int i = 0; i < 10000 && reads < 2; ++i)
        t.loop.performAndWait([] {});
    EXPECT_EQ(reads, 2);
    // The source goes before its descriptor is closed and before the locals its callback refers to
    // are destroyed.
    t.loop.removeSource(id);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RunLoopTest, AStopSignalEndsTheLoop)
{
    RunLoop loop;
    loop.stopOnSignals({SIGUSR1});
    // Sent from queued work, so the signal arrives while run() is already going.
    loop.perform([] { ::kill(::getpid(), SIGUSR1); });
    loop.run();
    EXPECT_EQ(loop.stopSignal(), SIGUSR1);
    loop.restoreSignals();
}

TEST(GlobalQueueTest, RunsInOrderOffTheCallerAndShutsDown)
{
    GlobalQueue queue;
    std::vector<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.async([&order, &ranOn, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        }));
    // Waits for the queued work, so order and ranOn can be read here without a lock.
    queue.drain();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    queue.shutdown();
    // After shutdown() new work is refused with false, until reopen() lets the queue accept it
    // again.
    EXPECT_FALSE(queue.async([] {}));
    queue.reopen();
    EXPECT_TRUE(queue.async([] {}));
    queue.shutdown();
}
