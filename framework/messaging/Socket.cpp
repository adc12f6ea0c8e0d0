/*
 * Gives callers a TCP socket by forwarding to a SocketImpl that the Socket owns. A Socket starts
 * closed, takes over a descriptor through adopt, or wraps the client that a listening socket
 * accepted. Results and exceptions of the implementation pass through unchanged. The host name and
 * local address queries need no socket; both build a string and hand it to copyOut, which sets
 * their buffer rules.
 */
#include "vora/Socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "SocketImpl.h"

namespace vora {

// Defined beside SocketImpl, whose receive raises it under load, so getReceiveBufferSize can give
// different answers over time.
extern std::atomic<unsigned long> gReceiveBufferSize;

namespace {

// A null buffer asks for the size, terminator included: "abc" sets *length to 4. A real buffer
// needs that much room, so *length 3 fails and 4 succeeds; *length is not rewritten then.
bool copyOut(const std::string& text, char* buffer, unsigned* length)
{
    if (text.empty() || !length)
        return false;
    if (!buffer) {
        *length = static_cast<unsigned>(text.size() + 1);
        return true;
    }
    if (text.size() >= *length)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

Socket::Socket() : impl_(new SocketImpl) {}
Socket::Socket(SocketImpl* impl) : impl_(impl) {}
Socket::~Socket() { delete impl_; }

std::unique_ptr<Socket> Socket::adopt(int descriptor)
{
    // The new Socket owns the descriptor and closes it when destroyed.
    return std::unique_ptr<Socket>(new Socket(new SocketImpl(descriptor)));
}

unsigned short Socket::bind(unsigned short port) { return impl_->bind(port); }
unsigned short Socket::bind(unsigned short port, const std::string& address) { return impl_->bind(port, address); }

std::unique_ptr<Socket> Socket::accept()
{
    SocketImpl* client = impl_->accept();
    if (!client)
        return nullptr;
    return std::unique_ptr<Socket>(new Socket(client));
}

// Unlike accept(), this turns the object itself into the connection.
void Socket::accept(unsigned short port, unsigned long timeout) { impl_->accept(port, timeout); }
int Socket::connect(const std::string& host, unsigned short port) { return impl_->connect(host, port); }
int Socket::send(const std::string& data) { return impl_->send(data); }
int Socket::send(const std::vector<unsigned char>& data) { return impl_->send(data); }
int Socket::send(const unsigned char* data, unsigned long length) { return impl_->send(data, length); }
int Socket::send(const unsigned char* head, unsigned long headLength, const unsigned char* body,
                 unsigned long bodyLength)
{
    return impl_->send(head, headLength, body, bodyLength);
}
std::vector<unsigned char> Socket::receive(unsigned long timeout) { return impl_->receive(timeout); }
std::size_t Socket::receive(unsigned long timeout, ReceiveRoom& into) { return impl_->receive(timeout, into); }
void Socket::shutdown() { impl_->shutdown(); }
void Socket::close() { impl_->close(); }
std::string Socket::getLocalAddress() const { return impl_->localAddress; }
std::string Socket::getRemoteAddress() const { return impl_->remoteAddress; }
unsigned short Socket::getLocalPort() const { return impl_->localPort; }
unsigned short Socket::getRemotePort() const { return impl_->remotePort; }
unsigned long Socket::getReceiveBufferSize() { return gReceiveBufferSize.load(); }

bool Socket::GetLocalHostName(char* buffer, unsigned* length)
{
    char host[256] = {0};
    // One byte is held back so the zero fill still ends a name that was cut short.
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    std::string name = host;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // The resolver's official name when it knows the host, else the plain host name.
    if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        if (found->ai_canonname && *found->ai_canonname)
            name = found->ai_canonname;
        freeaddrinfo(found);
    }
    return copyOut(name, buffer, length);
}

bool Socket::GetLocalAddress(char* buffer, unsigned* length)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    std::string address;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET)
            continue;
        // Loopback would be of no use to other hosts; the first remaining IPv4 address wins.
        if (std::strcmp(it->ifa_name, "lo0") == 0 || std::strcmp(it->ifa_name, "lo") == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
        address = text;
        break;
    }
    freeifaddrs(list);
    // With no match address is still empty, and copyOut answers false.
    return copyOut(address, buffer, length);
}

} // namespace vora
