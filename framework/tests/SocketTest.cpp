// The plain TCP socket over loopback.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace {

// A listening socket with one connected client and its accepted end.
struct Pair {
    vora::Socket listener;
    vora::Socket client;
    std::unique_ptr<vora::Socket> server;
    // Connecting before accepting works on one thread because the kernel completes the handshake
    // for a listening socket. The checks are EXPECT because the fatal ASSERT forms cannot be used
    // in a constructor.
    Pair()
    {
        unsigned short port = listener.bind(0);
        EXPECT_NE(port, 0);
        EXPECT_EQ(client.connect("127.0.0.1", port), 0);
        server = listener.accept();
        EXPECT_TRUE(server);
    }
};

TEST(VoraSocket, BindZeroChoosesAPortAndAddressesAreRecorded)
{
    Pair p;
    EXPECT_NE(p.listener.getLocalPort(), 0);
    EXPECT_EQ(p.client.getRemotePort(), p.listener.getLocalPort());
    EXPECT_EQ(p.client.getRemoteAddress(), "127.0.0.1");
    // The two ends mirror each other: the client's local port is the remote port of the accepted
    // end, which itself keeps the listener's port.
    EXPECT_EQ(p.server->getRemotePort(), p.client.getLocalPort());
    EXPECT_EQ(p.server->getLocalPort(), p.listener.getLocalPort());
}

TEST(VoraSocket, SendAndReceiveEveryForm)
{
    Pair p;
    ASSERT_EQ(p.client.send(std::string("abc")), 0);
    ASSERT_EQ(p.client.send(std::vector<unsigned char>{'d', 'e'}), 0);
    ASSERT_EQ(p.client.send(reinterpret_cast<const unsigned char*>("f"), 1), 0);
    std::string got;
    // TCP keeps no boundaries between writes, so the 3 + 2 + 1 bytes may come in one read or
    // several. The loop runs until all 6 are there.
    while (got.size() < 6) {
        std::vector<unsigned char> bytes = p.server->receive(10000);
        got.append(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(got, "abcdef");
}

TEST(VoraSocket, ReceiveOutcomes)
{
    Pair p;
    // Three outcomes are kept apart: a silent but open connection times out, a closed one is an
    // invalid connection, and a socket without a descriptor throws at once.
    EXPECT_THROW(p.server->receive(10), vora::timeout_error);
    p.client.close();
    EXPECT_THROW(p.server->receive(10000), vora::invalid_connection);
    vora::Socket none;
    EXPECT_THROW(none.receive(0), vora::exception);
}

TEST(VoraSocket, WritingToAGonePeerFailsWithoutEndingTheProcess)
{
    Pair p;
    // Destroying the accepted socket closes its descriptor.
    p.server.reset();
    int rc = 0;
    // The first write may still be accepted by the kernel; a later one fails.
    for (int i = 0; i < 50 && rc == 0; ++i)
        rc = p.client.send(std::string(4096, 'x'));
    EXPECT_CODE(vora::kErrorGeneral, rc);
    vora::Socket none;
    EXPECT_CODE(vora::kErrorGeneral, none.send(std::string("x")));
}

TEST(VoraSocket, AdoptedDescriptorSendsReceivesAndClosesWithTheSocket)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    {
        // The socket owns ends[0] from here on, so the test closes only ends[1] itself.
        std::unique_ptr<vora::Socket> socket = vora::Socket::adopt(ends[0]);
        ASSERT_EQ(::send(ends[1], "ping", 4, 0), 4);
        std::vector<unsigned char> got = socket->receive(10000);
        EXPECT_EQ(std::string(got.begin(), got.end()), "ping");
        EXPECT_EQ(socket->send(std::string("pong")), 0);
        char answer[4];
        ASSERT_EQ(::recv(ends[1], answer, sizeof answer, 0), 4);
        EXPECT_EQ(std::string(answer, 4), "pong");
    }
    // Gone with the socket: the other end reads the end of the stream.
    char rest;
    // recv gives 0 only when no descriptor for the other end is open, which proves that the
    // destructor closed the adopted one.
    EXPECT_EQ(::recv(ends[1], &rest, 1, 0), 0);
    ::close(ends[1]);
}

TEST(VoraSocket, ConnectFailures)
{
    // Binding to 0 is used to learn a port number that is free at the moment.
    vora::Socket probe;
    unsigned short port = probe.bind(0);
    probe.close(); // nobody listens there now
    vora::Socket s;
    EXPECT_CODE(vora::kErrorGeneral, s.connect("127.0.0.1", port));
    // The .invalid domain is reserved and never resolves, so this fails in the name lookup and not
    // in the connection.
    EXPECT_CODE(vora::kErrorGeneral, s.connect("no-such-host.invalid", 80));
    EXPECT_THROW(s.receive(0), vora::exception) << "a failed connect leaves no descriptor";
}

TEST(VoraSocket, ConnectResolvesNames)
{
    vora::Socket listener;
    unsigned short port = listener.bind(0);
    vora::Socket s;
    // No accept is needed, since connect succeeds once the kernel has queued the connection.
    EXPECT_EQ(s.connect("localhost", port), 0);
}

TEST(VoraSocket, BindingATakenPortFails)
{
    vora::Socket first;
    unsigned short port = first.bind(0);
    vora::Socket second;
    // bind returns the port, so here 0 means failure, while for connect and send 0 means success.
    EXPECT_EQ(second.bind(port), 0);
}

// This accept form returns no new socket: the object itself becomes the connected end and is then
// read from directly. A timed-out attempt leaves it usable for another.
TEST(VoraSocket, SingleClientAccept)
{
    vora::Socket probe;
    unsigned short port = probe.bind(0);
    probe.close();
    vora::Socket server;
    EXPECT_THROW(server.accept(port, 20), vora::timeout_error);

    // At most 1000 tries with 5 ms between them, so the retries end even if the listener never
    // comes up.
    std::thread client([port] {
        vora::Socket c;
        // The listener may not be up yet; retry until it is.
        for (int i = 0; i < 1000 && c.connect("127.0.0.1", port) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.send(std::string("hi"));
    });
    server.accept(port, 10000);
    std::vector<unsigned char> got = server.receive(10000);
    client.join();
    // Only the first letter is checked because one read may bring just part of "hi".
    EXPECT_EQ(std::string(got.begin(), got.end()).substr(0, 1), "h");
    EXPECT_EQ(server.getLocalPort(), port);
}

TEST(VoraSocket, SingleClientAcceptOnATakenPort)
{
    vora::Socket first;
    unsigned short port = first.bind(0);
    vora::Socket server;
    try {
        server.accept(port, 10);
        FAIL() << "no exception";
    } catch (const vora::exception& e) {
        // The message tells the failed bind apart from a timeout, which is also a vora::exception.
        EXPECT_EQ(e.getMessage(), "cannot name socket");
    }
}

TEST(VoraSocket, ShutdownEndsABlockedAccept)
{
    vora::Socket listener;
    ASSERT_NE(listener.bind(0), 0);
    std::unique_ptr<vora::Socket> accepted;
    std::thread t([&] { accepted = listener.accept(); });
    // This may run before or after the thread has entered accept; both must end with no socket. If
    // accept stayed blocked, the join would hang.
    listener.shutdown();
    t.join();
    EXPECT_FALSE(accepted);
}

TEST(VoraSocket, LocalNamesBySizeQuery)
{
    unsigned length = 0;
    // A null buffer asks for the size, which includes the terminator, so it can be used directly
    // to allocate.
    ASSERT_TRUE(vora::Socket::GetLocalHostName(nullptr, &length));
    std::vector<char> name(length);
    EXPECT_TRUE(vora::Socket::GetLocalHostName(name.data(), &length));
    EXPECT_EQ(std::strlen(name.data()) + 1, length);
    // One byte less than needed must be refused, not filled with a shortened name.
    unsigned tooSmall = length - 1;
    EXPECT_FALSE(vora::Socket::GetLocalHostName(name.data(), &tooSmall));
    EXPECT_FALSE(vora::Socket::GetLocalHostName(name.data(), nullptr));

    if (!vora::Socket::GetLocalAddress(nullptr, &length))
        GTEST_SKIP() << "no network interface besides loopback";
    std::vector<char> address(length);
    EXPECT_TRUE(vora::Socket::GetLocalAddress(address.data(), &length));
    // strlen leaves the terminator out, so this size is exactly one too small.
    unsigned exact = static_cast<unsigned>(std::strlen(address.data()));
    EXPECT_FALSE(vora::Socket::GetLocalAddress(address.data(), &exact)) << "no room for the terminator";
}

TEST(VoraSocket, OneReadIsBoundedWhateverThePeerSends)
{
    vora::Socket listener;
    unsigned short port = listener.bind(0);
    vora::Socket client;
    ASSERT_EQ(client.connect("127.0.0.1", port), 0);
    std::unique_ptr<vora::Socket> server = listener.accept();
    ASSERT_TRUE(server);
    const std::size_t total = 3 * vora::Socket::kMaxReceiveBufferSize;
    // Sending needs its own thread: the total can exceed what the kernel buffers, and send would
    // then wait for the reads below.
    std::thread writer([&] { client.send(std::vector<unsigned char>(total, 'z')); });
    std::size_t got = 0;
    while (got < total) {
        std::size_t n = server->receive(10000).size();
        EXPECT_LE(n, vora::Socket::kMaxReceiveBufferSize);
        got += n;
    }
    // Joined only after everything has been read, since the writer may need those reads to finish.
    writer.join();
    EXPECT_LE(vora::Socket::getReceiveBufferSize(), vora::Socket::kMaxReceiveBufferSize);
}

TEST(VoraSocket, HeadAndBodyGoOutWholeAndUnitsOfTwoSendersNeverMix)
{
    struct Case {
        const char* what;
        std::size_t head, body;
    };
    // Bodies far beyond the socket buffers come out of several partial writes.
    const Case cases[] = {{"both", 13, 300}, {"no head", 0, 40}, {"no body", 9, 0}, {"large body", 31, 3u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p;
        std::vector<unsigned char> expected;
        std::vector<std::thread> senders;
        // Heads are all 'h' or 'k' and bodies the next letter, 'i' or 'l'. The four letters
        // differ, so each byte shows both its sender and its part.
        for (unsigned char letter : {'h', 'k'}) {
            std::vector<unsigned char> head(c.head, letter), body(c.body, static_cast<unsigned char>(letter + 1));
            for (int unit = 0; unit < 2; ++unit) {
                // Only the size of expected is used later, as the order of the senders is open.
                // For "both" it is 2 senders x 2 units x 313 bytes = 1252.
                expected.insert(expected.end(), head.begin(), head.end());
                expected.insert(expected.end(), body.begin(), body.end());
            }
            // head and body are captured by copy because they end with this loop pass while the
            // thread runs on. p is shared, so both threads send on one socket, and it outlives the
            // joins.
            senders.emplace_back([&p, head, body] {
                for (int unit = 0; unit < 2; ++unit)
                    EXPECT_EQ(p.client.send(head.data(), head.size(), body.data(), body.size()), 0);
            });
        }
        // Reading starts before the joins because a large body does not fit the socket buffers;
        // joining first would leave both sides waiting.
        std::vector<unsigned char> got;
        while (got.size() < expected.size()) {
            std::vector<unsigned char> bytes = p.server->receive(10000);
            got.insert(got.end(), bytes.begin(), bytes.end());
        }
        for (std::thread& t : senders)
            t.join();
        // Fatal on purpose: the loop below steps in whole units and would compare past the end of
        // a shorter result.
        ASSERT_EQ(got.size(), expected.size());
        // Whatever order the senders took, each unit is one sender's head followed by its body.
        const std::size_t unit = c.head + c.body;
        for (std::size_t at = 0; at < got.size(); at += unit) {
            // Without a head the first byte belongs to the body, one letter further on: 'i' leads
            // back to sender 'h'.
            const unsigned char letter = c.head ? got[at] : static_cast<unsigned char>(got[at] - 1);
            std::vector<unsigned char> one(c.head, letter);
            one.insert(one.end(), c.body, static_cast<unsigned char>(letter + 1));
            ASSERT_TRUE(std::equal(one.begin(), one.end(), got.begin() + static_cast<std::ptrdiff_t>(at)))
                << "unit at " << at;
        }
    }
    vora::Socket none;
    EXPECT_CODE(vora::kErrorGeneral, none.send(reinterpret_cast<const unsigned char*>("a"), 1, nullptr, 0));
}

TEST(VoraSocket, ReceivingIntoARoomAppendsAfterWhatItHolds)
{
    Pair p;
    // The reader serves only as a growing buffer here. No frame is taken from it, so the bytes
    // need not form one.
    vora::FlexFrameReader into;
    into.append(reinterpret_cast<const unsigned char*>("ab"), 2);
    ASSERT_EQ(p.client.send(std::string("cde")), 0);
    std::size_t added = 0;
    while (into.pending() < 5)
        added += p.server->receive(10000, into);
    // The result counts just the newly read bytes, 3 of the 5 now pending.
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(into.pendingData()), into.pending()), "abcde");

    EXPECT_THROW(p.server->receive(10, into), vora::timeout_error);
    p.client.close();
    EXPECT_THROW(p.server->receive(10000, into), vora::invalid_connection);
    EXPECT_EQ(into.pending(), 5u) << "a failed read adds nothing";
    vora::Socket none;
    EXPECT_THROW(none.receive(0, into), vora::exception);
}

} // namespace
