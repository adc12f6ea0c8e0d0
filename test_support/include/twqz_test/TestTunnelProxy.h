// A proxy for the agent's tests that tunnels CONNECT requests to a server on 127.0.0.1.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace twqz_test {

class TestTunnelProxy {
public:
    TestTunnelProxy();
    ~TestTunnelProxy();
    TestTunnelProxy(const TestTunnelProxy&) = delete;
    TestTunnelProxy& operator=(const TestTunnelProxy&) = delete;

    unsigned short port() const { return port_; }
    // The request line of every request it was sent, tunnel or not ("CONNECT 127.0.0.1:443 HTTP/1.1").
    std::vector<std::string> requestLines() const;

private:
    void serve();
    // Reads the request head, opens the tunnel and relays until either side ends.
    void handle(int client);
    // Copies between the two until one ends or the proxy goes; false when it goes.
    bool relay(int client, int server);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    unsigned short port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

} // namespace twqz_test
