/*
 * Gives callers one connection type and forwards the work to an implementation object that it
 * owns. A listening connection is bound and then hands out a new FlexConnection for each accepted
 * client, which starts receiving with begin(); the accept() that takes a port does both steps on
 * the same object. The impl_ pointer is set in the constructors and checked there, so the other
 * methods use it without a test.
 */
#include "vora/FlexConnection.h"

#include "vora/Exception.h"
#include "vora/FlexConnectionImplSocket.h"

namespace vora {

namespace {

std::unique_ptr<FlexConnectionImpl> makeImpl(FlexConnection::Type type)
{
    if (type != FlexConnection::TypeSocket)
        throw invalid_argument("unknown connection type " + std::to_string(static_cast<int>(type)));
    return std::unique_ptr<FlexConnectionImpl>(new FlexConnectionImplSocket);
}

} // namespace

FlexConnection::FlexConnection(Type type) : impl_(makeImpl(type)) {}

FlexConnection::FlexConnection(std::unique_ptr<FlexConnectionImpl> impl) : impl_(std::move(impl))
{
    if (!impl_)
        throw invalid_argument("no connection implementation given");
}

FlexConnection::~FlexConnection() = default;

unsigned short FlexConnection::bind(unsigned short port) { return impl_->bind(port); }
unsigned short FlexConnection::bind(unsigned short port, const std::string& address)
{
    return impl_->bind(port, address);
}

std::unique_ptr<FlexConnection> FlexConnection::accept()
{
    // A null client means that none was accepted and is passed on as null, since the constructor
    // would throw on it.
    std::unique_ptr<FlexConnectionImpl> client = impl_->accept();
    if (!client)
        return nullptr;
    return std::unique_ptr<FlexConnection>(new FlexConnection(std::move(client)));
}

bool FlexConnection::begin(FlexConnectionDelegateInterface* delegate)
{
    // The delegate is set before the receive thread starts, because a message dispatched while
    // there is no delegate is dropped.
    impl_->setDelegate(delegate);
    return impl_->begin();
}

void FlexConnection::accept(unsigned short port, FlexConnectionDelegateInterface* delegate, unsigned long timeout)
{
    impl_->setDelegate(delegate);
    impl_->accept(port, timeout);
}

void FlexConnection::setDelegate(FlexConnectionDelegateInterface* delegate) { impl_->setDelegate(delegate); }
std::string FlexConnection::send(const std::vector<std::string>& message) { return impl_->send(message); }
// With the socket implementation a lost connection gives an error code here, whereas the strings
// form above throws.
int FlexConnection::send(const FlexByteArray& message) { return impl_->send(message); }
void FlexConnection::sendAsync(const std::vector<std::string>& message) { impl_->sendAsync(message); }
void FlexConnection::sendAsync(const FlexByteArray& message) { impl_->sendAsync(message); }
void FlexConnection::sendAsyncNamed(const std::string& name, const unsigned char* data, unsigned long length)
{
    impl_->sendAsyncNamed(name, data, length);
}

} // namespace vora
