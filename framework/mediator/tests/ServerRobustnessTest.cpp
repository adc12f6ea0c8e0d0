// Misbehaving clients never disturb the others; many clients at once are all served.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServerFixture.h"
#include "TestClient.h"
#include "vora/FlexFrame.h"

namespace {

using server_test::bytesOf;
using server_test::ServerTest;
using server_test::TestClient;

// Builds a bare 13-byte frame header: length and protocol in little-endian order, then seven zero
// bytes. The length counts the header too, so header(13, 2) is a complete empty frame, while
// header(5, 1) claims less than its own size.
std::vector<unsigned char> header(std::uint32_t length, unsigned short protocol)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(length >> (8 * i)));
    out.push_back(static_cast<unsigned char>(protocol));
    out.push_back(static_cast<unsigned char>(protocol >> 8));
    for (int i = 0; i < 7; ++i)
        out.push_back(0);
    return out;
}

// Needs an authorized client with no unread replies, since the next frame must be this echo, byte
// for byte.
bool echoes(TestClient& client, const std::string& text)
{
    vora::FlexByteArray payload;
    payload.writeString(text);
    client.sendBytes("FlexEcho", payload);
    std::string name;
    std::vector<unsigned char> arguments;
    return client.nextBytes(name, arguments) && name == "ReturnFlexEcho" && arguments == bytesOf(payload);
}

struct BadStream {
    const char* what;
    bool authorizeFirst;
    std::vector<unsigned char> bytes;
    // True when the server must end this connection; false when it waits for more.
    bool ends;
};

// The good client keeps one connection through all cases and must get an echo after each, so
// damage that outlasts a bad connection shows up under that case's name.
TEST_F(ServerTest, MisbehavingClientsLeaveTheOthersServed)
{
    unsigned short port = start();
    TestClient good(port);
    ASSERT_TRUE(good.authorize());

    std::vector<unsigned char> half = vora::FlexFrame::encodeStrings({"Version", "and more"}, 1, false);
    half.resize(half.size() / 2);
    const std::vector<unsigned char> text = {'G', 'E', 'T', ' ', '/', ' ', 'H',  'T',
                                             'T', 'P', '/', '1', '.', '1', '\r', '\n'};
    // Read as a little-endian length, "GET " would be 0x20544547, over 500 million bytes. The
    // strings case has a correct length, 13 + 3 = 16, but its count bytes FF FF are followed by a
    // single character.
    const BadStream cases[] = {
        {"text instead of frames", false, text, true},
        {"length below the header", true, header(5, 1), true},
        {"huge length", true, header(0xFFFFFFF0u, 1), true},
        {"unknown protocol", true, header(13, 2), true},
        {"strings count past the end", true, {16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 'a'}, false},
        {"half a frame", true, half, false},
    };
    for (const BadStream& bad : cases) {
        SCOPED_TRACE(bad.what);
        TestClient client(port);
        if (bad.authorizeFirst) {
            ASSERT_TRUE(client.authorize());
        }
        client.sendRaw(bad.bytes);
        if (bad.ends) {
            EXPECT_TRUE(client.waitForClose());
        }
        // Closing mid-frame or right after the garbage.
        client.close();
        EXPECT_TRUE(echoes(good, bad.what));
    }
}

// Each text holds the client and echo number, so a reply delivered to the wrong connection fails
// the comparison.
TEST_F(ServerTest, SixtyFourConnectionsAtOnceEachGetTheirEchoes)
{
    unsigned short port = start();
    const int kClients = 64;
    const int kEchoes = 20;
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            TestClient client(port);
            if (!client.connected() || !client.authorize())
                return;
            for (int i = 0; i < kEchoes; ++i)
                if (!echoes(client, "client " + std::to_string(c) + " echo " + std::to_string(i)))
                    return;
            // Reached only after all 20 echoes matched; a client that fails earlier returns
            // uncounted and leaves the total below 64.
            ++served;
        });
    }
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(served.load(), kClients);
}

} // namespace
