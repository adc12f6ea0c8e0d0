// A front end for tests: a raw TCP client that writes and reads Flex frames by hand.
#pragma once
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace vora_test {

class FlexTestPeer {
public:
    explicit FlexTestPeer(unsigned short port);

    void sendRaw(const std::vector<unsigned char>& bytes);
    void sendStrings(const std::vector<std::string>& strings, std::uint32_t threadId = 0, bool reply = false);
    void sendBytes(const vora::FlexByteArray& message, std::uint32_t threadId = 0, bool reply = false);
    // The next frame from the connection; fails the test after 10 s.
    vora::FlexFrame nextFrame();
    // Exactly n raw bytes (for the policy answer).
    std::vector<unsigned char> receiveRaw(std::size_t n);
    // True when the other side closed (after reading whatever was still pending).
    bool waitForClose();
    void close() { socket.close(); }
    // Closes with a reset, as the end of a killed front end with messages still unread is seen.
    void abort();

    vora::Socket socket;

private:
    vora::FlexFrameReader reader_;
};

// A frame header with any field values, for frames the encoder would refuse.
std::vector<unsigned char> rawHeader(std::uint32_t length, unsigned short protocol, unsigned short kind,
                                     std::uint32_t threadId, unsigned char reply);

} // namespace vora_test
