// The process-wide receive size, from a fresh process: it starts at 1024 and only grows.
// Alone in its program so that nothing else has grown it first.
#include <gtest/gtest.h>

#include "vora/Socket.h"

namespace {

TEST(VoraSocketBuffer, GrowsOnlyWhenAFullReadHasMoreWaiting)
{
    vora::Socket listener;
    unsigned short port = listener.bind(0);
    vora::Socket client;
    ASSERT_EQ(client.connect("127.0.0.1", port), 0);
    std::unique_ptr<vora::Socket> server = listener.accept();
    ASSERT_TRUE(server);
    ASSERT_EQ(vora::Socket::getReceiveBufferSize(), 1024u);

    // One loopback write is queued whole before send returns.
    ASSERT_EQ(client.send(std::vector<unsigned char>(1024, 'a')), 0);
    EXPECT_EQ(server->receive(10000).size(), 1024u);
    EXPECT_EQ(vora::Socket::getReceiveBufferSize(), 1024u);

    ASSERT_EQ(client.send(std::vector<unsigned char>(1500, 'b')), 0);
    EXPECT_EQ(server->receive(10000).size(), 1500u);
    EXPECT_EQ(vora::Socket::getReceiveBufferSize(), 2048u);

    ASSERT_EQ(client.send(std::vector<unsigned char>(10, 'c')), 0);
    EXPECT_EQ(server->receive(10000).size(), 10u);
    EXPECT_EQ(vora::Socket::getReceiveBufferSize(), 2048u) << "never reduced";
}

} // namespace
