/*
 * Runs TCP over IPv4 on one descriptor, which is -1 while closed. connect and the timed accept
 * make the object itself a connection, bind makes it a listener, and accept() then returns a new
 * object per client; connect, bind and the timed accept first close what was open. Sends hold
 * sendLock_ so that messages from several threads do not mix, while receive takes no lock and
 * sizes its reads by a value all sockets share. connect and send report failure by code, bind by
 * 0, receive and the timed accept by exception.
 */
#include "SocketImpl.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/ScopedCriticalSection.h"
#include "vora/Socket.h"

namespace vora {

// Shared by all sockets: once a read has shown that 1024 bytes are too few, later receives start
// with the larger size.
std::atomic<unsigned long> gReceiveBufferSize{1024};

namespace {

// The 32-bit all-ones value means no limit too, even where unsigned long is 64 bits wide.
bool isInfinite(unsigned long timeout) { return timeout == Socket::kInfinite || timeout == 0xFFFFFFFFul; }

// True when the descriptor became readable within timeout ms (-1: no limit).
bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int rc = ::poll(&p, 1, timeoutMs);
        // Zero is the timeout; a hang-up or socket error also gives a positive count, and the
        // following read then reports it.
        if (rc >= 0)
            return rc > 0;
        if (errno != EINTR)
            return true; // let the read report the error
    }
}

// poll takes an int, and a negative one would mean no limit, so larger values are held at
// 0x7FFFFFFF ms, almost 25 days.
int toPollTimeout(unsigned long timeout) { return timeout > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<int>(timeout); }

std::string addressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// Returns the listening descriptor, or -1, -2 or -3 when socket, bind or listen failed, so the
// timed accept can name the step. host is in network byte order, and *bound is written on success
// only.
int listenOn(unsigned short port, int backlog, unsigned short* bound, in_addr_t host = htonl(INADDR_ANY))
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = host;
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -2;
    }
    if (::listen(fd, backlog) != 0) {
        ::close(fd);
        return -3;
    }
    socklen_t length = sizeof address;
    // Port 0 lets the system pick one; this reads back which it was.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *bound = ntohs(address.sin_port);
    return fd;
}

void setNoDelay(int fd)
{
    // Frames are written whole; waiting to coalesce them only adds latency.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

SocketImpl::SocketImpl(int descriptor) : descriptor_(descriptor)
{
    setNoDelay(descriptor_);
    readAddresses();
}

SocketImpl::~SocketImpl() { close(); }

void SocketImpl::readAddresses()
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        localAddress = addressText(address);
        localPort = ntohs(address.sin_port);
    }
    length = sizeof address;
    if (getpeername(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        remoteAddress = addressText(address);
        remotePort = ntohs(address.sin_port);
    }
}

int SocketImpl::connect(const std::string& host, unsigned short port)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return static_cast<int>(kErrorGeneral);
    // Copied because freeaddrinfo releases the list; the cast holds since the hints ask for
    // AF_INET only.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(port);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return static_cast<int>(kErrorGeneral);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return static_cast<int>(kErrorGeneral);
    }
    // Stored only once connected, so a failed connect leaves the object closed.
    descriptor_ = fd;
    setNoDelay(fd);
    readAddresses();
    return 0;
}

int SocketImpl::send(const std::string& data)
{
    return send(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

int SocketImpl::send(const std::vector<unsigned char>& data) { return send(data.data(), data.size()); }

int SocketImpl::send(const unsigned char* data, unsigned long length)
{
    ScopedCriticalSection hold(sendLock_);
    if (descriptor_ < 0)
        return static_cast<int>(kErrorGeneral);
    unsigned long sent = 0;
    // send may take part of the data: of 1000 bytes with 600 taken, the next turn offers 400 from
    // offset 600.
    while (sent < length) {
        // MSG_NOSIGNAL makes a closed peer an error code here instead of a SIGPIPE that would end
        // the process.
        ssize_t n = ::send(descriptor_, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return static_cast<int>(kErrorGeneral);
        }
        sent += static_cast<unsigned long>(n);
    }
    return 0;
}

int SocketImpl::send(const unsigned char* head, unsigned long headLength, const unsigned char* body,
                     unsigned long bodyLength)
{
    // One lock covers both pieces, so no other send can slip between head and body.
    ScopedCriticalSection hold(sendLock_);
    if (descriptor_ < 0)
        return static_cast<int>(kErrorGeneral);
    iovec pieces[2] = {{const_cast<unsigned char*>(head), headLength}, {const_cast<unsigned char*>(body), bodyLength}};
    iovec* next = pieces;
    int left = 2;
    while (left && next->iov_len == 0) {
        ++next;
        --left;
    }
    while (left) {
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<std::size_t>(left);
        ssize_t n = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return static_cast<int>(kErrorGeneral);
        }
        // Past what went out: whole pieces first, then into the one it stopped in.
        std::size_t sent = static_cast<std::size_t>(n);
        // With head 8, body 100 and 50 bytes sent, head uses up 8 and the body moves on by 42,
        // leaving 58. An empty body is passed over as 0 >= 0.
        while (left && sent >= next->iov_len) {
            sent -= next->iov_len;
            ++next;
            --left;
        }
        if (left) {
            next->iov_base = static_cast<unsigned char*>(next->iov_base) + sent;
            next->iov_len -= sent;
        }
    }
    return 0;
}

namespace {

// The room of the plain receive: scratch space, left uninitialised because the shared size may be large
// and only what arrives is copied out.
class ScratchRoom : public ReceiveRoom {
public:
    // Growing moves the bytes, so a pointer from an earlier call is no longer valid afterwards.
    unsigned char* room(std::size_t length) override
    {
        if (capacity_ - filled_ < length) {
            std::size_t grown = filled_ + length;
            std::unique_ptr<unsigned char[]> larger(new unsigned char[grown]);
            if (filled_)
                std::memcpy(larger.get(), bytes_.get(), filled_);
            bytes_ = std::move(larger);
            capacity_ = grown;
        }
        return bytes_.get() + filled_;
    }
    void add(std::size_t length) override { filled_ += length; }
    std::vector<unsigned char> take() const { return std::vector<unsigned char>(bytes_.get(), bytes_.get() + filled_); }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
};

} // namespace

std::vector<unsigned char> SocketImpl::receive(unsigned long timeout)
{
    ScratchRoom scratch;
    receive(timeout, scratch);
    return scratch.take();
}

// The timeout covers only the wait for the first bytes. A read that fills the buffer while more is
// waiting doubles it: with 3000 bytes queued and a start at 1024, capacity goes to 2048 and 4096,
// and 3000 is returned, if kMaxReceiveBufferSize allows.
std::size_t SocketImpl::receive(unsigned long timeout, ReceiveRoom& into)
{
    if (descriptor_ < 0)
        throw exception("socket is not open");
    if (!isInfinite(timeout) && !waitReadable(descriptor_, toPollTimeout(timeout)))
        throw timeout_error("");
    std::size_t capacity = gReceiveBufferSize.load();
    std::size_t filled = 0;
    unsigned char* at = into.room(capacity);
    for (;;) {
        ssize_t n = ::recv(descriptor_, at, capacity - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw exception(std::string("read failed: ") + std::strerror(errno));
        }
        if (n == 0) {
            // The peer closed; what was read before still counts.
            if (filled)
                break;
            throw invalid_connection("");
        }
        into.add(static_cast<std::size_t>(n));
        filled += static_cast<std::size_t>(n);
        // A zero timeout only asks whether more is there, so a message that exactly fills the
        // buffer does not block.
        if (filled < capacity || capacity >= Socket::kMaxReceiveBufferSize || !waitReadable(descriptor_, 0))
            break;
        unsigned long size = gReceiveBufferSize.load();
        if (size < Socket::kMaxReceiveBufferSize) {
            size = std::min(size * 2, Socket::kMaxReceiveBufferSize);
            gReceiveBufferSize.store(size);
        }
        // Another thread may have grown the shared size meanwhile; always make progress.
        capacity = std::min<std::size_t>(std::max<std::size_t>(size, capacity * 2), Socket::kMaxReceiveBufferSize);
        // Asks for just the added part and takes the new pointer, as the room may have moved.
        at = into.room(capacity - filled);
    }
    return filled;
}

// Listens for a single client: the listener is closed on each path, and the accepted connection
// becomes this object's descriptor.
void SocketImpl::accept(unsigned short port, unsigned long timeout)
{
    close();
    unsigned short bound = 0;
    int listener = listenOn(port, 5, &bound);
    if (listener == -1)
        throw exception("cannot create listen socket");
    if (listener == -2)
        throw exception("cannot name socket");
    if (listener == -3)
        throw exception("cannot listen socket");
    if (!isInfinite(timeout) && !waitReadable(listener, toPollTimeout(timeout))) {
        ::close(listener);
        throw timeout_error("");
    }
    int fd;
    do
        fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    ::close(listener);
    if (fd < 0)
        throw exception("cannot accept socket");
    descriptor_ = fd;
    setNoDelay(fd);
    readAddresses();
}

unsigned short SocketImpl::bind(unsigned short port)
{
    close();
    unsigned short bound = 0;
    int fd = listenOn(port, 10, &bound);
    if (fd < 0)
        return 0;
    descriptor_ = fd;
    localPort = bound;
    char text[64];
    unsigned length = sizeof text;
    localAddress = Socket::GetLocalAddress(text, &length) ? text : "";
    return bound;
}

unsigned short SocketImpl::bind(unsigned short port, const std::string& address)
{
    close();
    in_addr host{};
    if (inet_pton(AF_INET, address.c_str(), &host) != 1)
        return 0;
    unsigned short bound = 0;
    int fd = listenOn(port, 10, &bound, host.s_addr);
    if (fd < 0)
        return 0;
    descriptor_ = fd;
    localPort = bound;
    localAddress = address;
    return bound;
}

// The caller owns the result. The listener stays open for the next call.
SocketImpl* SocketImpl::accept()
{
    if (descriptor_ < 0)
        return nullptr;
    int fd;
    do
        fd = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    return new SocketImpl(fd);
}

// Ends both directions but keeps the descriptor, so close is still due.
void SocketImpl::shutdown()
{
    if (descriptor_ >= 0)
        ::shutdown(descriptor_, SHUT_RDWR);
}

void SocketImpl::close()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        // The -1 turns a second close, such as the destructor's, into a no-op.
        descriptor_ = -1;
    }
}

} // namespace vora
