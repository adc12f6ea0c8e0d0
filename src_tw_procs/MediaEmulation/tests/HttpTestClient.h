// A raw loopback TCP client for the patch server's tests, bound to a chosen source address.
#pragma once

#include <string>

class HttpTestClient {
public:
    // Connects from source (any 127.x.y.z address works on loopback) to 127.0.0.1:port.
    HttpTestClient(unsigned short port, const std::string& source = "127.0.0.1");
    ~HttpTestClient();
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& text);
    // No more bytes from this side; the server sees the end of the request.
    void finishSending();
    // Closes with a reset instead of an orderly end.
    void abort();
    // Everything the server sends until it closes; stops after timeoutMs without a close.
    std::string readUntilClosed(int timeoutMs = 10000);
    // The server closed (an end of stream or a reset) within timeoutMs.
    bool closedWithin(int timeoutMs);
    // True while the server keeps the connection open and has sent nothing.
    bool stillOpen();

    // One whole exchange: connect, send, read the answer up to the server's close.
    static std::string exchange(unsigned short port, const std::string& text, const std::string& source = "127.0.0.1");
    // A GET of url as a browser sends it.
    static std::string get(unsigned short port, const std::string& url, const std::string& source = "127.0.0.1");

private:
    int fd_ = -1;
};
