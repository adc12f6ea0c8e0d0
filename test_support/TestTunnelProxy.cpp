#include "twqz_test/TestTunnelProxy.h"

#include "twqz_test/LoopbackSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace twqz_test {

namespace {

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// 127.0.0.1 and the port of "CONNECT 127.0.0.1:<port> HTTP/1.1"; 0 for anything else.
unsigned short loopbackPort(const std::string& line)
{
    const std::string prefix = "CONNECT 127.0.0.1:";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return 0;
    return static_cast<unsigned short>(std::strtoul(line.c_str() + prefix.size(), nullptr, 10));
}

} // namespace

TestTunnelProxy::TestTunnelProxy()
{
    listener_ = ListenOnLoopback(8, port_);
    if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the test proxy did not start");
    thread_ = std::thread([this] { serve(); });
}

TestTunnelProxy::~TestTunnelProxy()
{
    const char wake = 1;
    // No thread reads this byte, so the pipe stays readable and one write wakes the accepting
    // thread and every client thread.
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
    // serve() joins its client threads before it returns, so nothing uses the descriptors any more
    // when they are closed below.
    thread_.join();
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::vector<std::string> TestTunnelProxy::requestLines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void TestTunnelProxy::serve()
{
    // A client may keep its tunnel open past its exchange, so each has a thread of its own.
    std::vector<std::thread> clients;
    for (;;) {
        pollfd watched[] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
            continue;
        if (watched[0].revents != 0)
            break;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        clients.emplace_back([this, client] {
            handle(client);
            ::close(client);
        });
    }
    for (std::thread& client : clients)
        client.join();
}

void TestTunnelProxy::handle(int client)
{
    std::string head;
    char byte = 0;
    // Reading byte by byte stops right after the blank line, so whatever the client sends next
    // stays in the socket for relay().
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
        pollfd watched[] = {{wake_[0], POLLIN, 0}, {client, POLLIN, 0}};
        // The 5000 ms apply to the wait for each byte, not to the whole head. A client that stalls
        // or hangs up here leaves no recorded line.
        if (::poll(watched, 2, 5000) <= 0 || watched[0].revents != 0 || ::recv(client, &byte, 1, 0) != 1)
            return;
        head += byte;
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the target is tried, so refused requests are listed too.
        lines_.push_back(line);
    }
    const unsigned short target = loopbackPort(line);
    const int server = target != 0 ? ConnectToLoopback(target) : -1;
    if (server < 0) {
        const std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        sendAll(client, refused.data(), refused.size());
        return;
    }
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (sendAll(client, established.data(), established.size()))
        relay(client, server);
    ::close(server);
}

bool TestTunnelProxy::relay(int client, int server)
{
    char buffer[16384];
    for (;;) {
        pollfd watched[] = {{wake_[0], POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(watched, 3, -1) < 0)
            continue;
        if (watched[0].revents != 0)
            return false;
        for (int side = 1; side <= 2; ++side) {
            if (watched[side].revents == 0)
                continue;
            const ssize_t got = ::recv(watched[side].fd, buffer, sizeof buffer, 0);
            // A recv of 0 means that side has closed; the end of either direction ends the whole
            // tunnel.
            if (got <= 0 || !sendAll(side == 1 ? server : client, buffer, static_cast<std::size_t>(got)))
                return true;
        }
    }
}

} // namespace twqz_test
