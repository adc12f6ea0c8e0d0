// The Flex connection over real loopback TCP, against a hand-written peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FlexTestPeer.h"
#include "RecordingDelegate.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/FlexConnection.h"
#include "vora/FlexConnectionImplSocket.h"
#include "vora/ThreadID.h"

namespace {

using vora_test::FlexTestPeer;
using vora_test::rawHeader;
using vora_test::RecordingDelegate;

// Joins the parts into one vector, so that a test can hand several frames, or a frame and a
// fragment of another, to the peer's socket in a single send. An empty part adds nothing.
std::vector<unsigned char> concat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A strings frame with thread id 0 and no reply flag, as raw bytes. Unlike the peer's sendStrings
// it sends nothing, so the result can be cut up or joined with other frames first.
std::vector<unsigned char> stringsFrame(const std::vector<std::string>& s)
{
    return vora::FlexFrame::encodeStrings(s, 0, false);
}

// The int follows the name, and readers must take them back in that order. writeString puts a
// 4-byte little-endian length before the text, so "Hide" takes 8 bytes ahead of its int.
vora::FlexByteArray namedBytes(const std::string& name, int value)
{
    vora::FlexByteArray a;
    a.writeString(name);
    a.writeInt(value);
    return a;
}

// A listener, a peer connected to it and the accepted connection, already receiving into the
// delegate. Members are destroyed from last to first, so the connection ends while the delegate it
// reports to and the peer still exist.
class VoraFlexConnection : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which bind returns. The order matters: the peer
        // connects to the bound port first, and accept then finds that client already waiting, so
        // no second thread is needed.
        unsigned short port = listener.bind(0);
        ASSERT_NE(port, 0);
        peer.reset(new FlexTestPeer(port));
        connection = listener.accept();
        ASSERT_TRUE(connection);
        // Receiving starts here. Without begin nothing would reach the delegate, and a synchronous
        // send would throw, as RequestBeforeReceivingFails shows.
        ASSERT_TRUE(connection->begin(&delegate));
    }

    RecordingDelegate delegate;
    vora::FlexConnection listener;
    std::unique_ptr<FlexTestPeer> peer;
    std::unique_ptr<vora::FlexConnection> connection;
};

TEST_F(VoraFlexConnection, BothFormsInBothDirections)
{
    peer->sendStrings({"Version"});
    peer->sendBytes(namedBytes("FlexEcho", 7));
    // Delivery runs beside the test on the receive thread, so the messages may be looked at only
    // after this wait.
    ASSERT_TRUE(delegate.waitForMessages(2));
    auto got = delegate.messages();
    EXPECT_FALSE(got[0].bytes);
    EXPECT_EQ(got[0].strings, std::vector<std::string>{"Version"});
    ASSERT_TRUE(got[1].bytes);
    vora::FlexByteArray bytes(got[1].data.data(), static_cast<unsigned>(got[1].data.size()));
    EXPECT_EQ(bytes.readString(), "FlexEcho");
    EXPECT_EQ(bytes.readInt(), 7);

    connection->sendAsync(std::vector<std::string>{"Return", "Version", "ovframe", "65536"});
    connection->sendAsync(namedBytes("ReturnFlexEcho", -3));
    vora::FlexFrame f = peer->nextFrame();
    EXPECT_FALSE(f.isBytes());
    EXPECT_FALSE(f.replyFlag);
    // Even a message that expects no answer carries the id of the thread that sent it; the reply
    // flag is what tells a request from a plain message.
    EXPECT_EQ(f.threadId, static_cast<std::uint32_t>(vora::GetCurrentThreadID()));
    EXPECT_EQ(f.strings(), (std::vector<std::string>{"Return", "Version", "ovframe", "65536"}));
    f = peer->nextFrame();
    ASSERT_TRUE(f.isBytes());
    vora::FlexByteArray back(f.payload.data(), static_cast<unsigned>(f.payload.size()));
    EXPECT_EQ(back.readString(), "ReturnFlexEcho");
    EXPECT_EQ(back.readInt(), -3);
}

TEST_F(VoraFlexConnection, SeveralFramesInOneWriteArriveInOrder)
{
    // A named array, because encodeBytes takes a pointer and a size that must both belong to the
    // same living object.
    vora::FlexByteArray b = namedBytes("second", 2);
    // One write holds a strings, a bytes and a strings frame, so a single read may bring all
    // three. The receiver has to go on cutting frames until its buffer holds no whole one, or the
    // later two would lie there until more data came.
    peer->sendRaw(concat({stringsFrame({"first"}), vora::FlexFrame::encodeBytes(b.data(), b.size(), 0, false),
                          stringsFrame({"third", "x"})}));
    ASSERT_TRUE(delegate.waitForMessages(3));
    auto got = delegate.messages();
    EXPECT_EQ(got[0].strings, std::vector<std::string>{"first"});
    EXPECT_TRUE(got[1].bytes);
    EXPECT_EQ(got[2].strings, (std::vector<std::string>{"third", "x"}));
}

TEST_F(VoraFlexConnection, FrameSplitOverManyReadsWaitsForItsRest)
{
    // The frame takes 13 header bytes, then 7, 5002 and 5 for the strings with their 2-byte
    // lengths, 5027 in all. Half of it is 2513; the other 2514 bytes go out as 25 pieces of 97 and
    // one of 89.
    std::vector<unsigned char> big = stringsFrame({"split", std::string(5000, 's'), "end"});
    std::size_t half = big.size() / 2;
    // The first frame arrives before the rest of the second is even sent, so
    // the second is cut over at least two reads.
    peer->sendRaw(concat({stringsFrame({"before"}), std::vector<unsigned char>(big.begin(), big.begin() + half)}));
    ASSERT_TRUE(delegate.waitForMessages(1));
    for (std::size_t i = half; i < big.size(); i += 97)
        peer->sendRaw(std::vector<unsigned char>(big.begin() + i, big.begin() + std::min(big.size(), i + 97)));
    peer->sendRaw(stringsFrame({"after"}));
    ASSERT_TRUE(delegate.waitForMessages(3));
    auto got = delegate.messages();
    EXPECT_EQ(got[0].strings, std::vector<std::string>{"before"});
    EXPECT_EQ(got[1].strings, (std::vector<std::string>{"split", std::string(5000, 's'), "end"}));
    EXPECT_EQ(got[2].strings, std::vector<std::string>{"after"});
}

TEST_F(VoraFlexConnection, EmptyStringsKeepTheirPlace)
{
    // The payload holds no count of strings, just a 2-byte length before each text, so an empty
    // string is the two bytes 0, 0. Here the strings take 6 + 2 + 3 + 2 bytes, and the decoder
    // must still read the last pair as a string of its own.
    peer->sendStrings({"name", "", "x", ""});
    // A list without strings is a frame of 13 header bytes and no payload. It still counts as a
    // message and has to be delivered as an empty list.
    peer->sendStrings({});
    ASSERT_TRUE(delegate.waitForMessages(2));
    auto got = delegate.messages();
    EXPECT_EQ(got[0].strings, (std::vector<std::string>{"name", "", "x", ""}));
    EXPECT_TRUE(got[1].strings.empty());
    EXPECT_FALSE(got[1].bytes);
}

TEST_F(VoraFlexConnection, UnreadableStringsFrameIsDroppedAndTheStreamGoesOn)
{
    // A string count of 10 with only 2 bytes behind it, inside a well-formed frame.
    std::vector<unsigned char> bad = concat({rawHeader(13 + 4, 1, 0, 0, 0), {10, 0, 'a', 'b'}});
    // The header's length of 17 is right, so the receiver knows where the next frame starts and
    // can drop this one alone. The broken headers in EndsTheConnectionCleanly end the connection
    // instead.
    peer->sendRaw(concat({bad, stringsFrame({"next"})}));
    ASSERT_TRUE(delegate.waitForMessages(1));
    EXPECT_EQ(delegate.messages()[0].strings, std::vector<std::string>{"next"});
    EXPECT_EQ(delegate.disconnects(), 0);
}

TEST_F(VoraFlexConnection, AnyNonZeroKindIsTheBytesForm)
{
    // Kind 0 is the strings form. Kind 7 has no meaning of its own here, yet its payload must
    // arrive untouched as bytes: read as strings, 'a', 'b' would be taken for a length of 0x6261.
    peer->sendRaw(concat({rawHeader(13 + 3, 1, 7, 0, 0), {'a', 'b', 'c'}}));
    ASSERT_TRUE(delegate.waitForMessages(1));
    auto got = delegate.messages();
    EXPECT_TRUE(got[0].bytes);
    EXPECT_EQ(got[0].data, (std::vector<unsigned char>{'a', 'b', 'c'}));
}

TEST_F(VoraFlexConnection, ReplyForAThreadThatIsNotWaitingIsDropped)
{
    // Both answers name threads that have no request open, one in each form. They must neither
    // reach the delegate as messages nor end the connection.
    peer->sendStrings({"stray answer"}, 0x1234, true);
    peer->sendBytes(namedBytes("stray", 1), 0x4321, true);
    // Frames are handled in the order they were sent, so once this ordinary message has arrived,
    // both stray answers have been dealt with and a count of 1 proves that they were dropped.
    peer->sendStrings({"still here"});
    ASSERT_TRUE(delegate.waitForMessages(1));
    auto got = delegate.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].strings, std::vector<std::string>{"still here"});
    EXPECT_EQ(delegate.disconnects(), 0);
}

TEST_F(VoraFlexConnection, PeerClosingIsHeardOnce)
{
    peer->close();
    ASSERT_TRUE(delegate.waitForDisconnect());
    // Destroying a connection that has already reported its end must not report it a second time.
    connection.reset();
    EXPECT_EQ(delegate.disconnects(), 1);
}

TEST_F(VoraFlexConnection, DestroyingTheConnectionEndsItOnce)
{
    connection.reset();
    // Checked without waiting: the delegate must have heard of the end by the time the destructor
    // returns, since it may be destroyed right afterwards.
    EXPECT_EQ(delegate.disconnects(), 1);
    EXPECT_TRUE(peer->waitForClose());
}

TEST_F(VoraFlexConnection, NamedSendIsTheSameFrameAsTheAssembledMessage)
{
    // These vectors own the bytes that the cases point into, so they have to live until the loop
    // is done.
    const std::vector<unsigned char> large(200000, 'L');
    const std::vector<unsigned char> small = {1, 2, 3};
    struct Case {
        const char* what;
        const unsigned char* data;
        unsigned long length;
    };
    const Case cases[] = {{"no data", nullptr, 0},
                          {"a few bytes", small.data(), small.size()},
                          {"beyond one read", large.data(), large.size()}};
    // Sends the same content twice, first as one assembled array and then as a name with separate
    // data, and compares the two frames as the peer reads them. The payload is 4 length bytes, 14
    // of name and the data: 18, 21 and 200018 bytes for the three cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vora::FlexByteArray assembled;
        assembled.writeString("ReturnFlexEcho");
        assembled.writeBytes(c.data, c.length);
        connection->sendAsync(assembled);
        connection->sendAsyncNamed("ReturnFlexEcho", c.data, c.length);
        vora::FlexFrame first = peer->nextFrame();
        // Both sends come from this thread and go out in order, so the second frame belongs to the
        // named send. Equal thread ids are expected for the same reason.
        vora::FlexFrame second = peer->nextFrame();
        EXPECT_EQ(second.kind, first.kind);
        EXPECT_EQ(second.threadId, first.threadId);
        EXPECT_EQ(second.replyFlag, first.replyFlag);
        EXPECT_TRUE(second.payload == first.payload);
        EXPECT_EQ(first.payload.size(), assembled.size());
    }
}

// A transport that only records what it is asked to send asynchronously.
class RecordingTransport : public vora::FlexConnectionImpl {
public:
    // The list is borrowed, not owned, and must outlive the transport, which the connection takes
    // over.
    explicit RecordingTransport(std::vector<std::vector<unsigned char>>* sent) : sent_(sent) {}
    unsigned short bind(unsigned short) override { return 0; }
    std::unique_ptr<vora::FlexConnectionImpl> accept() override { return nullptr; }
    bool begin() override { return false; }
    void accept(unsigned short, unsigned long) override {}
    std::string send(const std::vector<std::string>&) override { return std::string(); }
    int send(const vora::FlexByteArray&) override { return 0; }
    void sendAsync(const std::vector<std::string>&) override {}
    // The class has no handling of its own for named sends, so a named send can be recorded only
    // if it arrives here as one whole message. The bytes are copied, because the message need not
    // live beyond the call.
    void sendAsync(const vora::FlexByteArray& message) override
    {
        sent_->emplace_back(message.data(), message.data() + message.size());
    }

private:
    std::vector<std::vector<unsigned char>>* sent_;
};

TEST(VoraFlexConnectionTransport, NamedSendOfAnyTransportIsTheAssembledMessage)
{
    // Declared before the connection, so that it is destroyed after the transport that writes to
    // it.
    std::vector<std::vector<unsigned char>> sent;
    vora::FlexConnection connection(std::unique_ptr<vora::FlexConnectionImpl>(new RecordingTransport(&sent)));
    const unsigned char data[] = {7, 8};
    connection.sendAsyncNamed("Name", data, 2);
    connection.sendAsyncNamed("Name", nullptr, 0);
    ASSERT_EQ(sent.size(), 2u);
    // The name's length 4 as four little-endian bytes, the four letters, then the data with no
    // length of its own. A null pointer with length 0 leaves just the 8 bytes of the name.
    EXPECT_EQ(sent[0], (std::vector<unsigned char>{4, 0, 0, 0, 'N', 'a', 'm', 'e', 7, 8}));
    EXPECT_EQ(sent[1], (std::vector<unsigned char>{4, 0, 0, 0, 'N', 'a', 'm', 'e'}));
}

// Keeps every bytes-form message it is given, as a delegate that hands them to another thread would.
class KeepingDelegate : public vora::FlexConnectionDelegateInterface {
public:
    void didReceive(const std::vector<std::string>&) override {}
    // Runs on the receive thread while the test thread waits or reads, hence the lock. The message
    // is moved into the list, so it keeps hold of whatever bytes it was delivered with after this
    // call returns.
    void didReceive(vora::FlexByteArray message) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        kept_.push_back(std::move(message));
        changed_.notify_all();
    }
    void didDisconnect() override {}
    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // The condition is tested before sleeping and after every wake-up, so messages that came
        // in before the call are counted too. After 10 seconds the result is false if the count
        // has not been reached.
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return kept_.size() >= count; });
    }
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<std::string> out;
        for (const vora::FlexByteArray& m : kept_)
            out.emplace_back(reinterpret_cast<const char*>(m.data()), m.size());
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<vora::FlexByteArray> kept_;
};

// Checks that a message stays intact once the delegate has kept it, whatever the connection reads
// into its buffers later. A message sharing memory that is used again would show the letters of a
// later frame.
TEST(VoraFlexConnectionKept, MessagesKeptPastTheirDispatchStayIntactWhileMoreArrive)
{
    vora::FlexConnection listener;
    unsigned short port = listener.bind(0);
    ASSERT_NE(port, 0);
    FlexTestPeer peer(port);
    std::unique_ptr<vora::FlexConnection> connection = listener.accept();
    ASSERT_TRUE(connection);
    KeepingDelegate delegate;
    ASSERT_TRUE(connection->begin(&delegate));
    // Groups of frames, small and large, each its own letter; each group is in before the next is sent, so
    // that reads start over in a buffer whose earlier frames are still kept.
    std::vector<std::string> expected;
    for (int group = 0; group < 8; ++group) {
        std::vector<unsigned char> stream;
        for (int i = 0; i < 3; ++i) {
            // Eight groups of three give the letters 'a' to 'x', so a byte that was overwritten
            // shows which frame it came from. In group 2 the letters are 'g', 'h' and 'i', with
            // lengths 12, 70000 and 12.
            const char letter = static_cast<char>('a' + 3 * group + i);
            expected.push_back(std::string(i == 1 ? 70000 : 10 + group, letter));
            std::vector<unsigned char> f = vora::FlexFrame::encodeBytes(
                reinterpret_cast<const unsigned char*>(expected.back().data()), expected.back().size(), 0, false);
            stream.insert(stream.end(), f.begin(), f.end());
        }
        peer.sendRaw(stream);
        ASSERT_TRUE(delegate.waitFor(expected.size()));
    }
    // The texts are read after the connection and its buffers are gone, so the kept messages must
    // hold their bytes without it.
    connection.reset();
    EXPECT_EQ(delegate.texts(), expected);
}

// Each broken stream ends the connection: the frames before it are delivered,
// the delegate hears didDisconnect once and the peer sees the close.
TEST(VoraFlexConnectionBadStream, EndsTheConnectionCleanly)
{
    // In each case one thing is wrong. A length counts the whole frame with its 13-byte header, so
    // 12 is one too small; (64u << 20) + 1 is 67108865, one above the limit. Lengths 0 and 3 come
    // without a full header and have to be refused from the first four bytes.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"protocol 2", concat({rawHeader(13 + 2, 2, 0, 0, 0), {0, 0}})},
        {"protocol 0", rawHeader(13, 0, 1, 0, 0)},
        {"length 0", {0, 0, 0, 0}},
        {"length 3", {3, 0, 0, 0, 1, 0}},
        {"length 12", rawHeader(12, 1, 0, 0, 0)},
        {"length above 64 MiB", rawHeader((64u << 20) + 1, 1, 1, 0, 0)},
        {"length 0xFFFFFFFF", rawHeader(0xFFFFFFFFu, 1, 1, 0, 0)},
        {"policy request after a frame",
         std::vector<unsigned char>(vora::FlexConnectionImplSocket::kPolicyRequest,
                                    vora::FlexConnectionImplSocket::kPolicyRequest + 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate delegate;
        vora::FlexConnection listener;
        FlexTestPeer peer(listener.bind(0));
        std::unique_ptr<vora::FlexConnection> connection = listener.accept();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->begin(&delegate));
        // The good frame and the broken bytes go out in one write, so the receiver has to deliver
        // what it already cut before it gives up on the rest.
        peer.sendRaw(concat({stringsFrame({"good"}), c.bytes}));
        ASSERT_TRUE(delegate.waitForDisconnect());
        EXPECT_TRUE(peer.waitForClose()) << "no policy answer or anything else, just the close";
        // Makes sure that a second report from the destructor would have been made before
        // disconnects is compared with 1.
        connection.reset();
        EXPECT_EQ(delegate.disconnects(), 1);
        auto got = delegate.messages();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].strings, std::vector<std::string>{"good"});
    }
}

TEST_F(VoraFlexConnection, SynchronousRequestsAreAnsweredByThePeer)
{
    // A synchronous send blocks its thread until the answer is in, so it runs on a thread of its
    // own while the test thread plays the peer and answers.
    std::future<std::string> strings = std::async(std::launch::async, [&] {
        return connection->send(std::vector<std::string>{"FlexTWShowColorPatch", "1", "2"});
    });
    vora::FlexFrame request = peer->nextFrame();
    EXPECT_TRUE(request.replyFlag);
    EXPECT_EQ(request.strings(), (std::vector<std::string>{"FlexTWShowColorPatch", "1", "2"}));
    // An answer finds its request by two things: the request's thread id and a set reply flag. The
    // strings form returns the first string and passes over the rest.
    peer->sendStrings({"shown", "ignored"}, request.threadId, true);
    EXPECT_EQ(strings.get(), "shown");

    std::future<int> bytes = std::async(std::launch::async, [&] { return connection->send(namedBytes("Hide", 0)); });
    request = peer->nextFrame();
    EXPECT_TRUE(request.replyFlag);
    EXPECT_TRUE(request.isBytes());
    // An answer in the bytes form without content still completes the request, and the bytes form
    // of send returns 0 for success.
    peer->sendBytes(vora::FlexByteArray(), request.threadId, true);
    EXPECT_EQ(bytes.get(), 0);

    std::future<std::string> empty =
        std::async(std::launch::async, [&] { return connection->send(std::vector<std::string>{"Ask"}); });
    request = peer->nextFrame();
    peer->sendStrings({}, request.threadId, true);
    EXPECT_EQ(empty.get(), "") << "an answer without strings gives the empty text";
    EXPECT_TRUE(delegate.messages().empty()) << "answers never reach the delegate";
}

TEST_F(VoraFlexConnection, EachWaiterIsWokenOnlyByItsOwnAnswer)
{
    std::future<std::string> one = std::async(std::launch::async, [&] {
        return connection->send(std::vector<std::string>{"Ask", "one"});
    });
    std::future<std::string> two = std::async(std::launch::async, [&] {
        return connection->send(std::vector<std::string>{"Ask", "two"});
    });
    // The two requests may reach the peer in either order, so each thread id is filed under the
    // text that its request carried.
    std::map<std::string, std::uint32_t> ids;
    for (int i = 0; i < 2; ++i) {
        vora::FlexFrame f = peer->nextFrame();
        ids[f.strings().at(1)] = f.threadId;
    }
    ASSERT_NE(ids["one"], ids["two"]);
    peer->sendStrings({"answer two"}, ids["two"], true);
    EXPECT_EQ(two.get(), "answer two");
    // A marker behind the answer: once it is delivered, the answer was handled too.
    peer->sendStrings({"marker"});
    ASSERT_TRUE(delegate.waitForMessages(1));
    // A wait of zero seconds just asks for the state: timeout means that the first request is
    // still blocked.
    EXPECT_EQ(one.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "woken by another's answer";
    peer->sendStrings({"answer one"}, ids["one"], true);
    EXPECT_EQ(one.get(), "answer one");
}

TEST_F(VoraFlexConnection, EndingConnectionReleasesWaitingRequests)
{
    std::future<std::string> strings =
        std::async(std::launch::async, [&] { return connection->send(std::vector<std::string>{"Ask"}); });
    std::future<int> bytes = std::async(std::launch::async, [&] { return connection->send(namedBytes("Ask", 1)); });
    // Taking both frames first makes sure that both requests have gone out before the close.
    // Closing earlier could make a send fail at once and would not test the release of a waiting
    // one.
    peer->nextFrame();
    peer->nextFrame();
    peer->close();
    // The two forms report the same end in different ways: the strings form throws, while the
    // bytes form returns an error code.
    EXPECT_THROW(strings.get(), vora::invalid_connection);
    EXPECT_CODE(vora::kErrorInvalidConnection, bytes.get());
    ASSERT_TRUE(delegate.waitForDisconnect());
    // After the end a request fails at once instead of waiting.
    EXPECT_THROW(connection->send(std::vector<std::string>{"Ask"}), vora::invalid_connection);
    EXPECT_CODE(vora::kErrorInvalidConnection, connection->send(namedBytes("Ask", 2)));
}

TEST_F(VoraFlexConnection, AnswerRightBeforeTheEndStillCounts)
{
    // Which of the two the waiter notices first depends on timing, so one round proves little;
    // twenty give the threads a chance to meet in different orders. Every round has its own
    // connection, since each ends with a close.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RecordingDelegate d;
        vora::FlexConnection l;
        FlexTestPeer p(l.bind(0));
        std::unique_ptr<vora::FlexConnection> c = l.accept();
        ASSERT_TRUE(c && c->begin(&d));
        std::future<std::string> asked =
            std::async(std::launch::async, [&] { return c->send(std::vector<std::string>{"Ask"}); });
        vora::FlexFrame request = p.nextFrame();
        // The answer and the close arrive together; the waiter may wake after both.
        p.sendStrings({"in time"}, request.threadId, true);
        p.close();
        EXPECT_EQ(asked.get(), "in time");
    }
}

// A delegate that tries to wait for an answer on the receive thread.
class SelfRequestingDelegate : public RecordingDelegate {
public:
    // Borrowed from SelfSendingConnection, which sets it before receiving begins; didReceive uses
    // it without a check.
    vora::FlexConnection* connection = nullptr;
    std::string error;
    void didReceive(const std::vector<std::string>& message) override
    {
        try {
            // The answer would have to be read by this very thread, which is busy in this call.
            // The send therefore has to throw at once, as waiting could not end.
            connection->send(std::vector<std::string>{"Ask"});
        } catch (const vora::exception& e) {
            error = e.getMessage();
        }
        // Recorded last, so that when waitForMessages(1) returns in the test, error has already
        // been set.
        RecordingDelegate::didReceive(message);
    }
};

// A receiving connection whose delegate sends on that same connection, and its peer.
template <typename Delegate>
struct SelfSendingConnection {
    Delegate delegate;
    vora::FlexConnection listener;
    FlexTestPeer peer{listener.bind(0)};
    std::unique_ptr<vora::FlexConnection> connection = listener.accept();

    bool begin()
    {
        // Set before begin, because a message may arrive on the receive thread as soon as
        // receiving has started.
        delegate.connection = connection.get();
        return connection && connection->begin(&delegate);
    }
};

TEST(VoraFlexConnectionSelf, RequestOnTheReceiveThreadFailsInsteadOfHanging)
{
    SelfSendingConnection<SelfRequestingDelegate> c;
    ASSERT_TRUE(c.begin());
    c.peer.sendStrings({"go"});
    ASSERT_TRUE(c.delegate.waitForMessages(1));
    EXPECT_FALSE(c.delegate.error.empty());
}

// A command that waits on the receive thread for a worker, which waits for the peer's answer to its request.
class WaitingForAWorkerDelegate : public RecordingDelegate {
public:
    vora::FlexConnection* connection = nullptr;
    std::string workerSaw;
    void didReceive(const std::vector<std::string>& message) override
    {
        // The worker is allowed to wait for an answer because it is not the receive thread. Since
        // that thread is held in join, though, no answer can be read, and just the end of the
        // connection can free the worker.
        std::thread worker([this] {
            try {
                workerSaw = connection->send(std::vector<std::string>{"Ask"});
            } catch (const vora::invalid_connection&) {
                workerSaw = "let go";
            }
        });
        worker.join();
        RecordingDelegate::didReceive(message);
    }
};

TEST(VoraFlexConnectionEnd, EndingWhileACommandWaitsForAHeldRequestLetsBothGo)
{
    SelfSendingConnection<WaitingForAWorkerDelegate> c;
    ASSERT_TRUE(c.begin());
    c.peer.sendStrings({"go"});
    // The worker's request has reached the peer, so the command now holds the receive thread and
    // the end below meets the blocked state it is meant to resolve.
    EXPECT_TRUE(c.peer.nextFrame().replyFlag);
    // The answer could only come through the receive thread, which the command holds: the end
    // releases the request instead of joining a thread that waits for it.
    std::future<void> ended = std::async(std::launch::async, [&] { c.connection.reset(); });
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the end waits for itself";
    EXPECT_EQ(c.delegate.workerSaw, "let go");
    // After the worker is let go the command runs to its end, and the destructor waits for it: the
    // message is recorded by the time the reset has finished.
    EXPECT_EQ(c.delegate.messages().size(), 1u);
}

TEST(VoraFlexConnectionSetup, RequestBeforeReceivingFails)
{
    vora::FlexConnection listener;
    FlexTestPeer peer(listener.bind(0));
    std::unique_ptr<vora::FlexConnection> connection = listener.accept();
    // Before begin no thread reads the socket, so no answer could come in. The request throws
    // instead of waiting for one.
    EXPECT_THROW(connection->send(std::vector<std::string>{"Ask"}), vora::invalid_connection);
}

TEST(VoraFlexConnectionSetup, UnknownTypeIsRefused)
{
    // The cast makes a type value that the constructor does not accept. A null transport is
    // refused in the same way, so a connection that exists has a transport to work with.
    EXPECT_THROW(vora::FlexConnection(static_cast<vora::FlexConnection::Type>(1)), vora::invalid_argument);
    EXPECT_THROW(vora::FlexConnection(std::unique_ptr<vora::FlexConnectionImpl>()), vora::invalid_argument);
}

TEST(VoraFlexConnectionSetup, AcceptWithoutBindFails)
{
    vora::FlexConnection unbound;
    EXPECT_FALSE(unbound.accept());
    EXPECT_FALSE(unbound.begin(nullptr));
}

TEST(VoraFlexConnectionSetup, SingleClientForm)
{
    // Finds a free port by letting the system choose one and then giving it up, because this form
    // of accept is told its port by the caller.
    vora::Socket probe;
    unsigned short port = probe.bind(0);
    probe.close();
    RecordingDelegate delegate;
    {
        vora::FlexConnection timedOut;
        EXPECT_THROW(timedOut.accept(port, &delegate, 20), vora::timeout_error);
    }
    vora::FlexConnection connection;
    std::thread client([port] {
        vora::Socket s;
        // The client may start before the port is listening and then gets refused, so it tries up
        // to 1000 times with 5 ms between, about 5 seconds. That stays within the 10 seconds that
        // accept waits.
        for (int i = 0; i < 1000 && s.connect("127.0.0.1", port) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.send(vora::FlexFrame::encodeStrings({"hello"}, 0, false));
        // Stay until the frame is read, then close.
        try {
            s.receive(10000);
        } catch (const vora::exception&) {
        }
    });
    connection.accept(port, &delegate, 10000);
    ASSERT_TRUE(delegate.waitForMessages(1));
    EXPECT_EQ(delegate.messages()[0].strings, std::vector<std::string>{"hello"});
    // This is what the client's receive waits for; without it the join below would last until that
    // receive timed out.
    connection.sendAsync(std::vector<std::string>{"bye"});
    client.join();
}

TEST_F(VoraFlexConnection, UnframeableMessagesAreRefusedBeforeSending)
{
    // A string's length has 16 bits on the wire, so 65535 is the most it can say; 65536 would be
    // written as 0. The whole message is refused, including the "x" that would fit.
    EXPECT_THROW(connection->sendAsync(std::vector<std::string>{"x", std::string(65536, 'y')}), vora::invalid_argument);
    EXPECT_THROW(connection->send(std::vector<std::string>{std::string(70000, 'y')}), vora::invalid_argument);
    connection->sendAsync(std::vector<std::string>{std::string(65535, 'z')});
    // The first frame the peer gets is the one with the longest allowed string, so nothing of the
    // two refused messages was written to the socket.
    EXPECT_EQ(peer->nextFrame().strings().at(0).size(), 65535u);
}

class VoraFlexPolicy : public testing::Test {
protected:
    void SetUp() override
    {
        port = listener.bind(0);
        peer.reset(new FlexTestPeer(port));
        connection = listener.accept();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->begin(&delegate));
    }
    // The expected answer depends on the port, as it names the one the listener was given; it is
    // built anew on each call.
    std::vector<unsigned char> answer() { return vora::FlexConnectionImplSocket::policyAnswer(port); }
    unsigned short port = 0;
    RecordingDelegate delegate;
    vora::FlexConnection listener;
    std::unique_ptr<FlexTestPeer> peer;
    std::unique_ptr<vora::FlexConnection> connection;
};

TEST_F(VoraFlexPolicy, AnswerGrantsOnlyTheServersOwnPortAndEndsWithItsNul)
{
    std::vector<unsigned char> a = answer();
    // The closing NUL belongs to the answer and is sent with it, so it counts in the size that the
    // tests receive; the text comparison leaves it out.
    EXPECT_EQ(a.back(), 0);
    EXPECT_EQ(std::string(a.begin(), a.end() - 1), "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"" +
                                                       std::to_string(port) + "\"/></cross-domain-policy>");
}

TEST_F(VoraFlexPolicy, StartOfTheRequestAloneIsAnswered)
{
    // Four bytes are enough to know the request, as they cannot be the length of an acceptable
    // frame. The answer must come without waiting for the other 19 bytes.
    peer->sendRaw({'<', 'p', 'o', 'l'});
    EXPECT_EQ(peer->receiveRaw(answer().size()), answer());
}

TEST_F(VoraFlexPolicy, WholeRequestIsAnsweredOnceAndFramesMayFollow)
{
    std::vector<unsigned char> request(vora::FlexConnectionImplSocket::kPolicyRequest,
                                       vora::FlexConnectionImplSocket::kPolicyRequest + 23);
    // The request is cut after 5 of its 23 bytes. The remaining 18 come after the answer, in the
    // same write as a frame, so the receiver has to skip exactly those and start the frame at the
    // right byte.
    peer->sendRaw(std::vector<unsigned char>(request.begin(), request.begin() + 5));
    EXPECT_EQ(peer->receiveRaw(answer().size()), answer());
    peer->sendRaw(concat({std::vector<unsigned char>(request.begin() + 5, request.end()), stringsFrame({"after"})}));
    ASSERT_TRUE(delegate.waitForMessages(1));
    EXPECT_EQ(delegate.messages()[0].strings, std::vector<std::string>{"after"});
    connection->sendAsync(std::vector<std::string>{"reply"});
    EXPECT_EQ(peer->nextFrame().strings(), std::vector<std::string>{"reply"}) << "no second policy answer";
}

TEST_F(VoraFlexPolicy, SomethingElseAfterTheAnswerEndsTheConnection)
{
    peer->sendRaw({'<', 'p', 'o', 'l'});
    EXPECT_EQ(peer->receiveRaw(answer().size()), answer());
    // After '<', 'p', 'o', 'l' the stream must go on with the rest of the request. These bytes
    // differ from it at the first one, so the connection is given up.
    peer->sendRaw({'X', 'Y', 'Z', 'W'});
    EXPECT_TRUE(delegate.waitForDisconnect());
    EXPECT_TRUE(peer->waitForClose());
}

TEST_F(VoraFlexPolicy, FrameWhoseFirstByteLooksLikeTheRequestIsNotAnswered)
{
    // A 60-byte frame starts with the byte '<'; sent apart, it may arrive alone.
    std::vector<unsigned char> frame = stringsFrame({"sixty", std::string(60 - 13 - 2 - 5 - 2, 'x')});
    ASSERT_EQ(frame.size(), 60u);
    ASSERT_EQ(frame[0], '<');
    // A lone '<' can be the start of either, so the receiver must hold back both the answer and
    // any error until more bytes decide. Answering here would put policy text in front of the
    // reply.
    peer->sendRaw({frame[0]});
    peer->sendRaw(std::vector<unsigned char>(frame.begin() + 1, frame.end()));
    ASSERT_TRUE(delegate.waitForMessages(1));
    EXPECT_EQ(delegate.messages()[0].strings.at(0), "sixty");
    connection->sendAsync(std::vector<std::string>{"reply"});
    EXPECT_EQ(peer->nextFrame().strings(), std::vector<std::string>{"reply"}) << "nothing came before the reply";
}

} // namespace
