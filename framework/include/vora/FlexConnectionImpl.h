// Transport behind a vora::FlexConnection.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexConnectionDelegateInterface.h"

namespace vora {

class FlexConnectionImpl {
public:
    virtual ~FlexConnectionImpl() = default;
    FlexConnectionImpl() = default;
    FlexConnectionImpl(const FlexConnectionImpl&) = delete;
    FlexConnectionImpl& operator=(const FlexConnectionImpl&) = delete;

    virtual unsigned short bind(unsigned short port) = 0;
    // Binds to one local address; a transport without addresses cannot (0).
    virtual unsigned short bind(unsigned short /*port*/, const std::string& /*address*/) { return 0; }
    virtual std::unique_ptr<FlexConnectionImpl> accept() = 0;
    virtual bool begin() = 0;
    virtual void accept(unsigned short port, unsigned long timeout) = 0;
    virtual std::string send(const std::vector<std::string>& message) = 0;
    virtual int send(const FlexByteArray& message) = 0;
    virtual void sendAsync(const std::vector<std::string>& message) = 0;
    virtual void sendAsync(const FlexByteArray& message) = 0;
    // The bytes-form message whose payload is the Flex string name followed by length bytes of data; a
    // transport that can send the pieces as they are need not join them first.
    virtual void sendAsyncNamed(const std::string& name, const unsigned char* data, unsigned long length)
    {
        FlexByteArray message;
        message.writeString(name);
        message.writeBytes(data, length);
        sendAsync(message);
    }
    virtual void setDelegate(FlexConnectionDelegateInterface* delegate) { delegate_ = delegate; }

protected:
    std::atomic<FlexConnectionDelegateInterface*> delegate_{nullptr};
};

} // namespace vora
