// The front-end patch requests over a real Flex connection, answered (or not) by a client on the other end.
// Built twice: over the recording frame double, which sends through the mediator as the frame does,
// and over the frame library itself.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "patch/CommonDoerDelegate.h"
#ifndef TWQZ_PATCH_REAL_FRAME
#include "tests/FrameRecorder.h"
#endif
#include "patch/tests/PatchWorld.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/FlexMediator.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/Socket.h"

namespace {

// No handlers and no delegate: the connection only carries the requests.
class BareFactory : public vora::FlexMediatorParamsFactory {
public:
    ProcTable createProcs() override { return {}; }
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator*) override { return nullptr; }
};

// The front end: answers every request on its thread id, or hangs up instead of answering.
class FrontEnd {
public:
    // Connects on the caller's thread, so connected() is final once the constructor returns. The
    // reader thread starts in the body, after the members it uses have been built.
    FrontEnd(unsigned short port, bool hangUp) : hangUp_(hangUp)
    {
        connected_ = socket_.connect("127.0.0.1", port) == 0;
        if (connected_)
            thread_ = std::thread([this] { run(); });
    }
    // The order matters: stop_ is set first so that the reader, woken by the shutdown, leaves its
    // loop; the join comes before the close so that the socket is not closed under a running
    // receive.
    ~FrontEnd()
    {
        stop_ = true;
        socket_.shutdown();
        if (thread_.joinable())
            thread_.join();
        socket_.close();
    }
    bool connected() const { return connected_; }
    // Returns a copy made under the lock, because the reader thread may append at the same time.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> requests()
    {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    void run()
    {
        vora::FlexFrameReader reader;
        while (!stop_) {
            try {
                reader.append(socket_.receive(200));
            } catch (const vora::exception&) {
                // A time-out lets the loop look at stop_; a closed or shut-down socket ends it below.
                if (stop_)
                    return;
                continue;
            }
            vora::FlexFrame frame;
            // Received data need not match frame limits, so the reader collects it and this loop
            // takes out the complete frames.
            while (reader.next(frame)) {
                // Skips frames whose sender is not waiting for a reply.
                if (!frame.isBytes() || !frame.replyFlag)
                    continue;
                vora::FlexByteArray payload(frame.payload.data(), static_cast<unsigned int>(frame.payload.size()));
                std::string name = payload.readString();
                // After the name is read, bytesAvailable counts what is left, so the body is the
                // tail of the payload. For a hide request it is empty.
                std::vector<unsigned char> rest(frame.payload.end() - static_cast<long>(payload.bytesAvailable()),
                                                frame.payload.end());
                {
                    std::lock_guard<std::mutex> g(lock_);
                    requests_.emplace_back(name, rest);
                }
                // The request is recorded before this point, so a test can still count it when the
                // answer never comes.
                if (hangUp_) {
                    socket_.shutdown();
                    return;
                }
                vora::FlexByteArray answer;
                answer.writeString("Return" + name);
                // The request's thread id goes back with the answer, which lets the other end find
                // the waiting sender.
                socket_.send(vora::FlexFrame::encodeBytes(answer.data(), answer.size(), frame.threadId, true));
            }
        }
    }

    bool hangUp_;
    bool connected_ = false;
    std::atomic<bool> stop_{false};
    vora::Socket socket_;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> requests_;
};

colour grey(double level)
{
    colour c{};
    c.red = c.green = c.blue = level;
    return c;
}

} // namespace

#ifdef TWQZ_PATCH_REAL_FRAME
// Renames the fixture, and with it the test suite, in the build over the real frame library, so
// that the results of the two builds can be told apart.
#define FrontEndConnection FrontEndConnectionThroughFrame
#endif

// Listens on the loopback address and leaves it to each test to connect a client and accept it.
// The older system version makes the delegate send requests instead of opening a native window.
class FrontEndConnection : public PatchWorld {
protected:
    FrontEndConnection() : olderSystem_("TWQZ_SYSTEM_VERSION", "0x1075")
    {
        // Asking for port 0 lets the system choose a free one, so parallel runs do not collide.
        // The tests treat a result of 0 as a failed bind.
        port_ = listener_.bind(0, "127.0.0.1");
#ifndef TWQZ_PATCH_REAL_FRAME
        FrameRecorder::clear();
        // The frame's synchronous send, as the frame makes it: over the connection's mediator.
        FrameRecorder::setSyncAnswer([](const FrameRecorder::Message& m) {
            // Valid here because these tests give the delegate a real mediator; the fixture's
            // destructor removes the function before other pointers can reach it.
            auto* mediator = static_cast<vora::FlexMediator*>(m.mediator);
            vora::FlexByteArray body(m.bytes.data(), static_cast<unsigned int>(m.bytes.size()));
            // The mediator reports success as 0 and the recorder as non-zero, so the result is
            // turned round.
            return mediator->send(m.name, body) == 0 ? 1 : 0;
        });
#endif
    }
    ~FrontEndConnection() override
    {
#ifndef TWQZ_PATCH_REAL_FRAME
        FrameRecorder::setSyncAnswer(nullptr);
        FrameRecorder::clear();
#endif
    }

    // The caller owns the mediator, which is empty when nothing could be accepted. It uses
    // factory_, so it must not outlive the fixture.
    std::unique_ptr<vora::FlexMediator> acceptClient()
    {
        std::unique_ptr<vora::FlexMediator> m(listener_.accept(&factory_));
        if (m)
            m->begin();
        return m;
    }

    twqz_test::ScopedEnv olderSystem_;
    BareFactory factory_;
    vora::FlexMediator listener_;
    unsigned short port_ = 0;
};

TEST_F(FrontEndConnection, TheFrontEndAnswersThePatchRequests)
{
    ASSERT_NE(port_, 0);
    FrontEnd frontEnd(port_, false);
    ASSERT_TRUE(frontEnd.connected());
    // The client can connect before this call because the port has been listening since the
    // fixture was built; one thread can therefore do both.
    auto mediator = acceptClient();
    ASSERT_TRUE(mediator);

    CommonDoerDelegate delegate(mediator.get());
    // Blocks until the front end's thread has answered, so the request is recorded by the time it
    // returns.
    EXPECT_TRUE(delegate.showColorPatch(grey(0.5)));
    EXPECT_TRUE(delegate.hideColorPatch(false));

    auto seen = frontEnd.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "FlexTWShowColorPatch");
    vora::FlexByteArray body(seen[0].second.data(), static_cast<unsigned int>(seen[0].second.size()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body.readInt(), 6);
        // A level of 0.5 times 1000000, for each of the three channels.
        EXPECT_EQ(body.readInt(), 500000);
    }
    EXPECT_EQ(seen[1].first, "FlexTWHideColorPatch");
    EXPECT_TRUE(seen[1].second.empty());
}

// The client records the request and shuts the socket down without answering. The waiting show
// must then return false rather than block for ever.
TEST_F(FrontEndConnection, AFrontEndThatHangsUpReleasesTheWaitingJobWithAFailure)
{
    ASSERT_NE(port_, 0);
    FrontEnd frontEnd(port_, true);
    ASSERT_TRUE(frontEnd.connected());
    auto mediator = acceptClient();
    ASSERT_TRUE(mediator);

    CommonDoerDelegate delegate(mediator.get());
    EXPECT_FALSE(delegate.showColorPatch(grey(1)));
    EXPECT_EQ(frontEnd.requests().size(), 1u);
    // The connection has gone: later requests fail at once.
    EXPECT_FALSE(delegate.hideColorPatch(false));
}
