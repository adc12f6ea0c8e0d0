/*
 * Drives the two auto-adjust commands against the simulated monitors and checks the recorded waits
 * and messages. A handler sends its result before it returns, while the polling and the finish
 * event happen on the shared waiting thread. The tests therefore call finish() before they check
 * the finish events: it returns only when that wait has ended. The waiting thread is one instance
 * for the whole process, so a wait left running would carry over into the next test.
 */
#include "session/tests/SessionFixture.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "caljob/ConnectionRegistry.h"
#include "session/AutoAdjustWaitingThread.h"
#include "session/FlexTWDoAutoAdjustRange.h"
#include "session/FlexTWDoAutoAdjustSize.h"
#include "sim/FileLock.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Writes the fields in the order the command reads them: serial, product, delay in milliseconds.
vora::FlexByteArray adjustArgs(const char* serial, const char* product, int delay)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    a.writeInt(delay);
    return a;
}

std::vector<std::string> names(const std::vector<FrameRecorder::Message>& messages)
{
    std::vector<std::string> out;
    for (const auto& m : messages)
        out.push_back(m.name);
    return out;
}

// Reads the int that both the normal reply and a refusal start with.
int resultOf(const FrameRecorder::Message& m)
{
    vora::FlexByteArray r(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return r.readInt();
}

// Exact comparison of doubles works here because the waits are whole numbers passed on unchanged.
long count(const std::vector<double>& waits, double ms) { return std::count(waits.begin(), waits.end(), ms); }

} // namespace

class AutoAdjustTest : public SessionFixture {};

TEST_F(AutoAdjustTest, SizeRepliesAfterItsDelayAndFinishesWhenTheMonitorHasDone)
{
    vora::FlexByteArray a = adjustArgs(kFullS, kFullP, 500);
    FlexTWDoAutoAdjustSize h;
    // The result is dropped: this empties the record so that only the waits of the coming command
    // are counted.
    takeWaits();
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    AutoAdjustWaitingThread::instance().finish();

    const std::vector<double> waits = takeWaits();
    ASSERT_FALSE(waits.empty());
    // The command's own delay runs before the adjustment and before the polling starts, so it is
    // the first wait recorded.
    EXPECT_EQ(waits.front(), 500);
    // The monitor reports done after a few polls, well before the bound.
    EXPECT_GE(count(waits, 100), 1);
    // Fewer than the maximum shows that the monitor's state ended the loop, not the bound.
    EXPECT_LT(count(waits, 100), AutoAdjustWaitingThread::kMaxPolls);

    auto sent = sentTo(connA);
    ASSERT_EQ(names(sent), (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult", "FlexTWFinishAutoAdjustSize"}));
    EXPECT_EQ(resultOf(sent[0]), 0);
    // The finish event carries no payload; its name alone tells which adjustment ended.
    EXPECT_TRUE(sent[1].bytes.empty());
}

// A failed state query counts as still adjusting, so the loop runs through all 100 polls and the
// finish event is still sent. The failed start does not prevent the wait either; its code goes out
// in the result.
TEST_F(AutoAdjustTest, UnknownMonitorAnswersTheFailureAndFinishesAfterTheLastPoll)
{
    // A delay of 0 keeps the command's own wait out of the count of 100 ms polls below.
    vora::FlexByteArray a = adjustArgs("99999999", "RK999", 0);
    FlexTWDoAutoAdjustRange h;
    takeWaits();
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    AutoAdjustWaitingThread::instance().finish();

    const std::vector<double> waits = takeWaits();
    EXPECT_EQ(count(waits, 100), AutoAdjustWaitingThread::kMaxPolls);
    auto sent = sentTo(connA);
    ASSERT_EQ(names(sent), (std::vector<std::string>{"FlexTWDoAutoAdjustRangeResult", "FlexTWFinishAutoAdjustRange"}));
    EXPECT_CODE(vora::kErrorGeneral, resultOf(sent[0]));
}

TEST_F(AutoAdjustTest, DelaysAreClampedAndMissingArgumentsStartNothing)
{
    struct Case {
        int delay;
        double waited;
    };
    // The range is 0 to 60000: -5 is raised to 0 and 1000000000 is cut to 60000. A delay of 0 is
    // still recorded as a wait, so the first entry is the command's delay in all three cases.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1000000000, 60000}}) {
        vora::FlexByteArray a = adjustArgs(kFullS, kFullP, c.delay);
        FlexTWDoAutoAdjustSize h;
        takeWaits();
        h(connA, a.data(), a.size());
        AutoAdjustWaitingThread::instance().finish();
        const std::vector<double> waits = takeWaits();
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.front(), c.waited) << c.delay;
    }
    // Without its arguments the request waits for nothing and starts no adjustment.
    FrameRecorder::clear();
    FlexTWDoAutoAdjustSize h;
    takeWaits();
    // With no bytes the first read already falls short, and the command refuses before it reaches
    // its delay or the waiting thread.
    EXPECT_FALSE(h(connB, static_cast<const unsigned char*>(nullptr), 0));
    AutoAdjustWaitingThread::instance().finish();
    EXPECT_TRUE(takeWaits().empty());
    auto sent = sentTo(connB);
    // Without a started wait there is no finish event, so the refusal stands alone.
    ASSERT_EQ(names(sent), (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult"}));
    EXPECT_CODE(vora::kErrorInvalidArgument, resultOf(sent[0]));
}

TEST_F(AutoAdjustTest, ARangeStartedDuringASizeWaitEndsThatWaitFirst)
{
    // The size wait never ends by itself: its monitor is unknown.
    vora::FlexByteArray size = adjustArgs("99999999", "RK999", 0);
    vora::FlexByteArray range = adjustArgs(kFullS, kFullP, 0);
    FlexTWDoAutoAdjustSize sizeHandler;
    FlexTWDoAutoAdjustRange rangeHandler;
    sizeHandler(connA, size.data(), size.size());
    rangeHandler(connB, range.data(), range.size());
    // Taken before finish(), this shows that the second command itself ended the size wait:
    // restart() stops the old thread, then sends the new result. The size finish therefore
    // precedes the range result, though they go to different connections.
    std::vector<std::string> before = names(FrameRecorder::messages());
    AutoAdjustWaitingThread::instance().finish();

    EXPECT_EQ(before, (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult", "FlexTWFinishAutoAdjustSize",
                                                "FlexTWDoAutoAdjustRangeResult"}));
    EXPECT_EQ(names(sentTo(connA)),
              (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult", "FlexTWFinishAutoAdjustSize"}));
    EXPECT_EQ(names(sentTo(connB)),
              (std::vector<std::string>{"FlexTWDoAutoAdjustRangeResult", "FlexTWFinishAutoAdjustRange"}));
}

// Which command gets the restart lock first is left open, so the order is checked within each
// connection and not across the two.
TEST_F(AutoAdjustTest, TwoConnectionsAtOnceEachGetOneResultAndOneFinish)
{
    std::thread first([this] {
        vora::FlexByteArray a = adjustArgs(kFullS, kFullP, 0);
        FlexTWDoAutoAdjustSize h;
        h(connA, a.data(), a.size());
    });
    std::thread second([this] {
        vora::FlexByteArray a = adjustArgs(kFullS, kFullP, 0);
        FlexTWDoAutoAdjustRange h;
        h(connB, a.data(), a.size());
    });
    first.join();
    second.join();
    AutoAdjustWaitingThread::instance().finish();
    EXPECT_EQ(names(sentTo(connA)),
              (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult", "FlexTWFinishAutoAdjustSize"}));
    EXPECT_EQ(names(sentTo(connB)),
              (std::vector<std::string>{"FlexTWDoAutoAdjustRangeResult", "FlexTWFinishAutoAdjustRange"}));
}

TEST_F(AutoAdjustTest, EveryConnectionGetsItsResultBeforeItsFinishWhenManyRestartAtOnce)
{
    // Each restart ends the wait another connection has just started: that wait's finish must
    // still come after its command's result.
    constexpr int kConnections = 6;
    // Six connections with fifteen commands each make 90 restarts competing for the one waiting
    // thread.
    constexpr int kCommandsEach = 15;
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c)
        threads.emplace_back([c] {
            // The made-up addresses 0x100 to 0x105 serve only to tell the connections apart.
            void* conn = reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 + c));
            for (int i = 0; i < kCommandsEach; ++i) {
                vora::FlexByteArray a = adjustArgs(kFullS, kFullP, 0);
                FlexTWDoAutoAdjustRange h;
                h(conn, a.data(), a.size());
            }
        });
    for (auto& t : threads)
        t.join();
    AutoAdjustWaitingThread::instance().finish();

    // A connection sends its next command only after the previous one returned, and each restart
    // ends the running wait before it replies. So each connection must see strict pairs of result
    // and finish, 30 messages in all.
    std::vector<std::string> expected;
    for (int i = 0; i < kCommandsEach; ++i) {
        expected.push_back("FlexTWDoAutoAdjustRangeResult");
        expected.push_back("FlexTWFinishAutoAdjustRange");
    }
    for (int c = 0; c < kConnections; ++c)
        EXPECT_EQ(names(sentTo(reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 + c)))), expected) << c;
}

TEST_F(AutoAdjustTest, AConnectionThatEndedGetsNoFinish)
{
    vora::FlexByteArray a = adjustArgs(kFullS, kFullP, 0);
    FlexTWDoAutoAdjustSize h;
    {
        // The world's lock holds the wait in its first poll until the connection has ended.
        twqz::sim::FileLock world(twqz::sim::World::current()->lockPath());
        EXPECT_FALSE(h(connA, a.data(), a.size()));
        // The wait took its connection handle when it was started, so ending the connection now
        // makes that handle drop the finish event.
        ConnectionRegistry::connectionEnded(connA);
    }
    // This has to stay outside the block above: there it would wait for a thread that is itself
    // held up by the world's lock.
    AutoAdjustWaitingThread::instance().finish();
    EXPECT_EQ(names(sentTo(connA)), std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult"});

    // A new connection at the same address is a connection of its own.
    FrameRecorder::clear();
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    AutoAdjustWaitingThread::instance().finish();
    // The finish event arrives again, so ending the earlier connection has not silenced its
    // address for good.
    EXPECT_EQ(names(sentTo(connA)),
              (std::vector<std::string>{"FlexTWDoAutoAdjustSizeResult", "FlexTWFinishAutoAdjustSize"}));
}
