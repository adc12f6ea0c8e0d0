// A front end for the server tests: a raw TCP client that writes and reads Flex frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace server_test {

class TestClient {
public:
    // Connects to 127.0.0.1:port; connected() tells whether it worked.
    explicit TestClient(unsigned short port);

    bool connected() const { return connected_; }
    void sendRaw(const std::vector<unsigned char>& bytes);
    void sendStrings(const std::vector<std::string>& strings);
    // name as a Flex string, then the argument bytes.
    void sendBytes(const std::string& name, const vora::FlexByteArray& arguments = vora::FlexByteArray());
    // ["Authorize", vendor word, client identifier], then waits for "Permit".
    bool authorize();

    // The next frame; false when none arrives within limitMs or the server closed.
    bool next(vora::FlexFrame& frame, unsigned long limitMs = 10000);
    // The next frame's strings (empty when none came or it was not strings form).
    std::vector<std::string> nextStrings(unsigned long limitMs = 10000);
    // The name and the argument bytes of the next bytes-form frame.
    bool nextBytes(std::string& name, std::vector<unsigned char>& arguments, unsigned long limitMs = 10000);
    // True when the server closes this connection within limitMs.
    bool waitForClose(unsigned long limitMs = 10000);
    void close() { socket_.close(); }

private:
    vora::Socket socket_;
    vora::FlexFrameReader reader_;
    bool connected_ = false;
    bool closed_ = false;
};

std::vector<unsigned char> bytesOf(const vora::FlexByteArray& array);

} // namespace server_test
