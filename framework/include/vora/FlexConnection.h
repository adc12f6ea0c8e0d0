// One Flex connection: framing, a receive thread that feeds a delegate, and
// synchronous requests answered by the peer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexConnectionDelegateInterface.h"
#include "vora/FlexConnectionImpl.h"
#include "vora/Uncopyable.h"

namespace vora {

class FlexConnection : Uncopyable {
public:
    // A fixed underlying type: every int is a value of it, so an unknown type reaches the check.
    enum Type : int { TypeSocket = 0 };

    // TypeSocket is the TCP connection; every other type throws vora::invalid_argument.
    explicit FlexConnection(Type type = TypeSocket);
    // Takes over an implementation.
    explicit FlexConnection(std::unique_ptr<FlexConnectionImpl> impl);
    ~FlexConnection();

    unsigned short bind(unsigned short port);
    // Listens on one local IPv4 address (dotted quad) only.
    unsigned short bind(unsigned short port, const std::string& address);
    // The next client of the bound connection, receive thread not started; null on failure.
    std::unique_ptr<FlexConnection> accept();
    bool begin(FlexConnectionDelegateInterface* delegate);
    // Single-client form: waits at most timeout ms for one client on port, then receives.
    void accept(unsigned short port, FlexConnectionDelegateInterface* delegate, unsigned long timeout);
    void setDelegate(FlexConnectionDelegateInterface* delegate);

    // Synchronous strings-form request: blocks until the peer answers on this
    // thread's id and returns the answer's first string. Throws
    // vora::invalid_connection when the connection ends (or has ended) first.
    std::string send(const std::vector<std::string>& message);
    // Synchronous bytes-form request: 0 when the answer has arrived, vora::kErrorInvalidConnection
    // when the connection ended first.
    int send(const FlexByteArray& message);
    void sendAsync(const std::vector<std::string>& message);
    void sendAsync(const FlexByteArray& message);
    // The bytes-form message [name, data...], its data sent from where it is.
    void sendAsyncNamed(const std::string& name, const unsigned char* data, unsigned long length);

private:
    std::unique_ptr<FlexConnectionImpl> impl_;
};

} // namespace vora
