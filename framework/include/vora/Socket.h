// Plain TCP socket: listen, accept (optionally with a time limit), connect, send, receive.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vora/ReceiveRoom.h"
#include "vora/Uncopyable.h"

namespace vora {

class SocketImpl;

class Socket : Uncopyable {
public:
    // Time limit meaning "no prior wait"; 0xFFFFFFFF is taken the same way.
    static constexpr unsigned long kInfinite = ~0ul;

    Socket();
    ~Socket();
    // Takes over a connected stream descriptor (one end of a socket pair, say);
    // it is closed with the socket.
    static std::unique_ptr<Socket> adopt(int descriptor);

    // Listens on every local interface (0 lets the system choose). Returns the
    // bound port, 0 on failure.
    unsigned short bind(unsigned short port);
    // Listens on one local IPv4 address given as a dotted quad ("127.0.0.1"
    // for the loopback interface only). Returns the bound port, 0 on failure.
    unsigned short bind(unsigned short port, const std::string& address);
    // Next client of the listening socket; null when the accept fails.
    std::unique_ptr<Socket> accept();
    // Single-client form: listens on port, waits at most timeout ms for one
    // client, takes it over and closes the listener. Throws vora::exception or
    // vora::timeout_error.
    void accept(unsigned short port, unsigned long timeout);
    // 0, or vora::kErrorGeneral when the host cannot be resolved or reached.
    int connect(const std::string& host, unsigned short port);

    // Writes all bytes as one unit; 0, or vora::kErrorGeneral on a write error.
    int send(const std::string& data);
    int send(const std::vector<unsigned char>& data);
    int send(const unsigned char* data, unsigned long length);
    // Head, then body, written as one unit under the same lock, without joining them first.
    int send(const unsigned char* head, unsigned long headLength, const unsigned char* body, unsigned long bodyLength);
    // What has arrived. Throws vora::timeout_error when nothing arrives within
    // timeout ms, vora::invalid_connection when the peer closed, vora::exception
    // on a read error.
    std::vector<unsigned char> receive(unsigned long timeout);
    // The same read, straight into the caller's buffer, which keeps its memory from one read to the
    // next; returns how many bytes were added. Throws as receive does.
    std::size_t receive(unsigned long timeout, ReceiveRoom& into);

    // Makes a blocked receive or accept return; the descriptor stays until close.
    void shutdown();
    void close();

    std::string getLocalAddress() const;
    std::string getRemoteAddress() const;
    unsigned short getLocalPort() const;
    unsigned short getRemotePort() const;

    // Size query: a null buffer stores the length + 1; a buffer gets the text
    // only when it fits with its terminator.
    static bool GetLocalHostName(char* buffer, unsigned* length);
    static bool GetLocalAddress(char* buffer, unsigned* length);

    // The process-wide receive size: it starts at 1024 and grows when reads fill it.
    static unsigned long getReceiveBufferSize();
    // The most that one receive call reads, whatever the peer keeps sending.
    static constexpr unsigned long kMaxReceiveBufferSize = 8ul << 20;

private:
    explicit Socket(SocketImpl* impl);
    SocketImpl* impl_;
};

} // namespace vora
