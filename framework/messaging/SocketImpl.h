// The work behind vora::Socket, on BSD sockets.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vora/CriticalSection.h"
#include "vora/ReceiveRoom.h"

namespace vora {

class SocketImpl {
public:
    SocketImpl() = default;
    explicit SocketImpl(int descriptor);
    virtual ~SocketImpl();
    SocketImpl(const SocketImpl&) = delete;
    SocketImpl& operator=(const SocketImpl&) = delete;

    virtual int connect(const std::string& host, unsigned short port);
    virtual int send(const std::string& data);
    virtual int send(const std::vector<unsigned char>& data);
    virtual int send(const unsigned char* data, unsigned long length);
    virtual std::vector<unsigned char> receive(unsigned long timeout);
    int send(const unsigned char* head, unsigned long headLength, const unsigned char* body, unsigned long bodyLength);
    std::size_t receive(unsigned long timeout, ReceiveRoom& into);
    virtual void accept(unsigned short port, unsigned long timeout);

    unsigned short bind(unsigned short port);
    // Listens on one local IPv4 address (dotted quad); 0 when the text is not one.
    unsigned short bind(unsigned short port, const std::string& address);
    // A new implementation for the next client, null on failure.
    SocketImpl* accept();
    void shutdown();
    void close();

    std::string localAddress;
    unsigned short localPort = 0;
    std::string remoteAddress;
    unsigned short remotePort = 0;

private:
    void readAddresses();
    int descriptor_ = -1;
    CriticalSection sendLock_;
};

} // namespace vora
