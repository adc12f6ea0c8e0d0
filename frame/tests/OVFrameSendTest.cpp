// The send functions on a real connection: both forms, synchronous answers cut to the buffer, refused arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>

#include "FlexTestPeer.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexMediator.h"

namespace {

// The fixture joins two ends over loopback: peer_ is the far end under the test's control, and
// mediator_ is the accepted end handed to the send functions. Members are destroyed in reverse
// order, so the mediator goes first, then the peer, then the listener.
class OVFrameSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; a returned
        // 0 is taken as failure.
        unsigned short port = listener_.bind(0, "127.0.0.1");
        ASSERT_NE(port, 0);
        // The peer comes before accept because this same thread makes both ends, and accept needs
        // a connection to take.
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        mediator_.reset(listener_.accept(nullptr));
        ASSERT_TRUE(mediator_);
        ASSERT_TRUE(mediator_->begin());
    }

    vora::FlexMediator listener_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
    std::unique_ptr<vora::FlexMediator> mediator_;
};

} // namespace

TEST_F(OVFrameSendTest, AsynchronousMessagesInBothForms)
{
    const char* argv[] = {"one", "two"};
    EXPECT_EQ(OVFrameFlexMediatorSendAsync(mediator_.get(), "Hello", argv, 2), 1);
    EXPECT_EQ(OVFrameFlexMediatorSendAsync(mediator_.get(), "Empty", nullptr, 0), 1);
    const unsigned char bytes[] = {7, 8};
    EXPECT_EQ(OVFrameFlexMediatorSendBytesAsync(mediator_.get(), "Raw", bytes, 2), 1);
    EXPECT_EQ(peer_->nextFrame().strings(), (std::vector<std::string>{"Hello", "one", "two"}));
    EXPECT_EQ(peer_->nextFrame().strings(), (std::vector<std::string>{"Empty"}));
    // A bytes frame carries the name in front of the data, so after "Raw" is read exactly the two
    // bytes 7 and 8 remain.
    vora::FlexFrame raw = peer_->nextFrame();
    ASSERT_TRUE(raw.isBytes());
    vora::FlexByteArray message(raw.payload.data(), static_cast<unsigned>(raw.payload.size()));
    EXPECT_EQ(message.readString(), "Raw");
    EXPECT_EQ(message.bytesAvailable(), 2u);
}

TEST_F(OVFrameSendTest, ASynchronousAnswerLongerThanTheBufferIsCutAndTerminated)
{
    char answer[6];
    // With 'x' everywhere there is no zero byte by chance, so the string comparison below passes
    // only if the send wrote the terminator.
    std::memset(answer, 'x', sizeof answer);
    // The synchronous send waits for its answer, so it runs on its own thread while this one plays
    // the peer. The async policy is needed: a deferred call would start only at get(), after
    // nextFrame() had waited for a request nobody sent.
    auto result = std::async(std::launch::async, [&] {
        const char* argv[] = {"q"};
        return OVFrameFlexMediatorSend(mediator_.get(), "Ask", argv, 1, answer, sizeof answer);
    });
    vora::FlexFrame request = peer_->nextFrame();
    EXPECT_EQ(request.strings(), (std::vector<std::string>{"Ask", "q"}));
    // The answer carries the threadId taken from the request, which is why the request must be
    // read first.
    peer_->sendStrings({"a long answer", "second"}, request.threadId, true);
    EXPECT_EQ(result.get(), 1);
    // Six bytes hold five characters and the terminator, so "a long answer" is cut to "a lon". The
    // cut still counts as success, and the second string does not appear.
    EXPECT_STREQ(answer, "a lon");

    auto bytes = std::async(std::launch::async, [&] {
        const unsigned char data[] = {1};
        return OVFrameFlexMediatorSendBytes(mediator_.get(), "Show", data, 1);
    });
    request = peer_->nextFrame();
    // An empty answer is an answer too: the call returns 1 as long as the peer replies.
    peer_->sendBytes(vora::FlexByteArray(), request.threadId, true);
    EXPECT_EQ(bytes.get(), 1);
}

TEST_F(OVFrameSendTest, RefusedArgumentsSendNothing)
{
    char answer[4];
    const char* withNull[] = {"a", nullptr};
    // The calls run while this array is being filled, so they are over before the first check;
    // what names the failing row in the output.
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"null mediator", OVFrameFlexMediatorSendAsync(nullptr, "X", nullptr, 0)},
        {"null name", OVFrameFlexMediatorSendAsync(mediator_.get(), nullptr, nullptr, 0)},
        {"count without array", OVFrameFlexMediatorSendAsync(mediator_.get(), "X", nullptr, 2)},
        {"null argument", OVFrameFlexMediatorSendAsync(mediator_.get(), "X", withNull, 2)},
        {"sync null mediator", OVFrameFlexMediatorSend(nullptr, "X", nullptr, 0, answer, sizeof answer)},
        {"sync empty buffer", OVFrameFlexMediatorSend(mediator_.get(), "X", nullptr, 0, answer, 0)},
        {"sync null buffer", OVFrameFlexMediatorSend(mediator_.get(), "X", nullptr, 0, nullptr, 4)},
        {"bytes null mediator", OVFrameFlexMediatorSendBytesAsync(nullptr, "X", nullptr, 0)},
        {"bytes length without data", OVFrameFlexMediatorSendBytesAsync(mediator_.get(), "X", nullptr, 3)},
        {"sync bytes null mediator", OVFrameFlexMediatorSendBytes(nullptr, "X", nullptr, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, 0) << c.what;
    // Nothing went out: the next frame is the marker.
    EXPECT_EQ(OVFrameFlexMediatorSendAsync(mediator_.get(), "Marker", nullptr, 0), 1);
    // Frames arrive in the order they were sent, so a refused call that had sent "X" after all
    // would show up here in place of the marker.
    EXPECT_EQ(peer_->nextFrame().strings(), (std::vector<std::string>{"Marker"}));
}

TEST(OVFrameSensorTest, UnknownOrMalformedSensorHandlesGiveNull)
{
    // The long run of nines does not fit 64 bits, and "987654" is well formed but names no sensor.
    // The cast on the first entry lets the list have one element type.
    for (const char* text :
         {static_cast<const char*>(nullptr), "", "abc", "12x", "-1", "99999999999999999999999", "987654"})
        EXPECT_EQ(OVFrameColorSensorGetHandle(text), nullptr) << (text ? text : "null");
}
