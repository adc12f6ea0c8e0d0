/*
 * Drives one blocking IPv4 TCP connection over loopback, so that tests can send raw request text
 * and see how the server answers or closes. The constructor leaves fd_ at -1 unless both bind and
 * connect succeed, and the member functions test that value before touching the socket, so a
 * client that never connected can still be called. The static helpers build on the same object:
 * get formats a request and hands it to exchange, which connects, sends and reads up to the close.
 */
#include "HttpTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

HttpTestClient::HttpTestClient(unsigned short port, const std::string& source)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Binding before connecting is what makes the server see source as the peer's address; the
    // local port stays 0, so the system picks one.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

HttpTestClient::~HttpTestClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool HttpTestClient::send(const std::string& text)
{
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

void HttpTestClient::finishSending()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

void HttpTestClient::abort()
{
    if (fd_ < 0)
        return;
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd_);
    fd_ = -1;
}

std::string HttpTestClient::readUntilClosed(int timeoutMs)
{
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        // The time left is worked out anew each round, so a server that trickles bytes cannot
        // stretch the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool HttpTestClient::closedWithin(int timeoutMs)
{
    if (fd_ < 0)
        return true;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buffer[1];
    // Peeking leaves the byte for a later readUntilClosed.
    return ::recv(fd_, buffer, sizeof buffer, MSG_PEEK) <= 0;
}

bool HttpTestClient::stillOpen()
{
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

std::string HttpTestClient::exchange(unsigned short port, const std::string& text, const std::string& source)
{
    HttpTestClient client(port, source);
    if (!client.send(text))
        return "";
    return client.readUntilClosed();
}

std::string HttpTestClient::get(unsigned short port, const std::string& url, const std::string& source)
{
    return exchange(port, "GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n", source);
}
