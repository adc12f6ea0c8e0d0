/*
 * Plays the far end of a Flex connection in the tests, over a plain blocking socket. Outgoing
 * frames are encoded and pass through sendRaw, which also takes deliberately broken bytes.
 * Incoming bytes gather in one reader shared by nextFrame, receiveRaw and waitForClose, so what
 * one call leaves over is there for the next.
 */
#include "FlexTestPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "vora/Exception.h"

namespace vora_test {

namespace {
// Bounds a single receive, not a whole call: a wait that keeps getting bytes can last longer.
const unsigned long kWaitMs = 10000;
} // namespace

FlexTestPeer::FlexTestPeer(unsigned short port) { EXPECT_EQ(socket.connect("127.0.0.1", port), 0); }

// Ends the connection with a reset instead of an orderly close. The accepted socket in this same
// process has the listener's port as its local one, so the search by local port finds the peer's
// end.
void FlexTestPeer::abort()
{
    // The socket keeps its descriptor to itself: found by its local port among this process's.
    const unsigned short local = socket.getLocalPort();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Descriptors that are not sockets make getsockname fail and are passed over.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
            ntohs(address.sin_port) == local) {
            // Lingering switched on with a time of 0 makes the close below drop unsent data and
            // send a reset.
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
    }
    socket.close();
}

void FlexTestPeer::sendRaw(const std::vector<unsigned char>& bytes) { EXPECT_EQ(socket.send(bytes), 0); }

void FlexTestPeer::sendStrings(const std::vector<std::string>& strings, std::uint32_t threadId, bool reply)
{
    sendRaw(vora::FlexFrame::encodeStrings(strings, threadId, reply));
}

void FlexTestPeer::sendBytes(const vora::FlexByteArray& message, std::uint32_t threadId, bool reply)
{
    sendRaw(vora::FlexFrame::encodeBytes(message.data(), message.size(), threadId, reply));
}

vora::FlexFrame FlexTestPeer::nextFrame()
{
    vora::FlexFrame frame;
    // The reader is asked first, because an earlier read may already have brought this frame. A
    // timeout or a close leaves as an exception from receive.
    while (!reader_.next(frame))
        reader_.append(socket.receive(kWaitMs));
    return frame;
}

std::vector<unsigned char> FlexTestPeer::receiveRaw(std::size_t n)
{
    while (reader_.pending() < n)
        reader_.append(socket.receive(kWaitMs));
    // Copied before discard, which gives up the bytes the pointer refers to. More than n may have
    // arrived; the surplus stays for the next call.
    std::vector<unsigned char> out(reader_.pendingData(), reader_.pendingData() + n);
    reader_.discard(n);
    return out;
}

bool FlexTestPeer::waitForClose()
{
    try {
        // Reads on past anything still arriving until receive throws: a closed connection means
        // true, and 10 seconds of silence mean false.
        for (;;)
            reader_.append(socket.receive(kWaitMs));
    } catch (const vora::invalid_connection&) {
        return true;
    } catch (const vora::timeout_error&) {
        return false;
    }
}

// Writes the 13 header bytes without checking them, so tests can build wrong ones. The caller must
// count header and payload in length, such as 13 + 3 for three bytes. Numbers go out low byte
// first: 0x0102 becomes 2, 1.
std::vector<unsigned char> rawHeader(std::uint32_t length, unsigned short protocol, unsigned short kind,
                                     std::uint32_t threadId, unsigned char reply)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(length >> (8 * i)));
    out.push_back(static_cast<unsigned char>(protocol));
    out.push_back(static_cast<unsigned char>(protocol >> 8));
    out.push_back(static_cast<unsigned char>(kind));
    out.push_back(static_cast<unsigned char>(kind >> 8));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(threadId >> (8 * i)));
    out.push_back(reply);
    return out;
}

} // namespace vora_test
