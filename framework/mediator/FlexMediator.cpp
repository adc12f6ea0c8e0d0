/*
 * Carries one connection's commands to their handlers and the replies back. Each received message
 * is matched by name in procs_, and the delegate's hooks and the handler run for it under
 * procLock_. Replies leave through sendAsync(), which counts each send so that the destructor can
 * wait for it. A listening mediator calls bind() first; accept() then makes one mediator per
 * client, whose begin() starts the receiving. Freeing keeps a fixed order: subscriptions,
 * connection, pins, handlers, delegate.
 */
#include "vora/FlexMediator.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "vora/DeviceNotificationManager.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/FlexMissingArgumentsReply.h"
#include "vora/ScopedCriticalSection.h"
#include "vora/SystemNotificationManager.h"

namespace vora {

namespace {

const char* const kHandshakeCommand = "Authorize";

void reportDropped(const std::string& name, const char* what)
{
    std::fprintf(stderr, "flex command \"%s\" failed: %s\n", name.c_str(), what);
}

// Runs a strings-form handler; one that read past its arguments and has a failure answer sends
// that answer (false: the command ends there) instead of leaving the front end without a reply.
bool runStrings(FlexMediator* mediator, FlexMediatorProcInterface* handler, const std::vector<std::string>& arguments)
{
    try {
        (*handler)(mediator, arguments);
    } catch (const std::out_of_range&) {
        // The failure answer is optional; without it the exception goes on to didReceive(), which
        // logs the command as failed.
        auto* reply = dynamic_cast<FlexMissingArgumentsReply*>(handler);
        if (!reply)
            throw;
        reply->replyMissingArguments(mediator, arguments);
        return false;
    }
    return true;
}

} // namespace

FlexMediator::FlexMediator() = default;

// The default constructor has finished before this body runs, so an exception from build() still
// runs the destructor.
FlexMediator::FlexMediator(FlexConnection* connection, FlexMediatorParamsFactory* factory) : FlexMediator()
{
    // Owned from here on: should the factory fail, the destructor frees it.
    connection_ = connection;
    connected_ = connection != nullptr;
    build(factory);
}

FlexMediator::FlexMediator(FlexMediatorParamsFactory* factory) : FlexMediator() { build(factory); }

void FlexMediator::build(FlexMediatorParamsFactory* factory)
{
    if (!factory)
        return;
    // Stored before the delegate is made, so the handlers are freed even if createDelegator()
    // throws.
    procs_ = factory->createProcs();
    delegate_ = factory->createDelegator(this);
}

FlexMediator::~FlexMediator()
{
    // Out of both sets first: a fan-out that finds us there may still be about to pin us.
    DeviceNotificationManager::Inst().unregisterMediator(this);
    SystemNotificationManager::Inst().unregisterMediator(this);
    // A worker of another thread may be sending right now: it finishes on the connection, later ones
    // find none. Then the receive thread ends: no dispatch runs after this.
    FlexConnection* connection = nullptr;
    {
        std::unique_lock<std::mutex> hold(sendLock_);
        connection = connection_;
        // Cleared under the lock so that beginAsyncSend() lets no more sends in. The wait then
        // releases the lock, which endAsyncSend() needs to count down.
        connection_ = nullptr;
        sendsDone_.wait(hold, [this] { return asyncSends_ == 0; });
    }
    // Deleted with sendLock_ free: a handler still running on the receive thread may call
    // sendAsync(), which takes that lock.
    delete connection;
    {
        // A fan-out that holds our proc lock lets go before we are freed.
        std::unique_lock<std::mutex> hold(pinLock_);
        unpinned_.wait(hold, [this] { return pins_ == 0; });
    }
    {
        ScopedCriticalSection idle(procLock_);
    }
    // Each entry owns its handler, so one handler must not stand under two names.
    for (auto& entry : procs_)
        delete entry.second;
    procs_.clear();
    // Last, because a delegate's worker may call sendAsync() until the delegate's destructor stops
    // it; with connection_ null such a call does nothing.
    delete delegate_;
    delegate_ = nullptr;
}

void FlexMediator::pin()
{
    std::lock_guard<std::mutex> hold(pinLock_);
    ++pins_;
}

// Notifies with pinLock_ held, so the destructor cannot go on and free unpinned_ while it is still
// in use here.
void FlexMediator::unpin()
{
    std::lock_guard<std::mutex> hold(pinLock_);
    if (--pins_ == 0)
        unpinned_.notify_all();
}

void FlexMediator::didReceive(const std::vector<std::string>& message)
{
    if (message.empty())
        return;
    const std::string& name = message.front();
    if (!authorized_ && name != kHandshakeCommand)
        return;
    std::vector<std::string> arguments(message.begin() + 1, message.end());
    auto found = procs_.find(name);
    ScopedCriticalSection hold(procLock_);
    try {
        // False means that neither the handler nor didProc runs. An unknown name skips only the
        // handler and still reaches didProc.
        if (!delegateWillProc(name, arguments))
            return;
        if (found != procs_.end() && !runStrings(this, found->second, arguments))
            return;
        delegateDidProc(name, arguments);
    } catch (const exception& e) {
        reportDropped(name, e.getMessage().c_str());
    } catch (const std::exception& e) {
        reportDropped(name, e.what());
    } catch (...) {
        reportDropped(name, "unknown failure");
    }
}

void FlexMediator::didReceive(FlexByteArray message)
{
    // Before the handshake only the strings-form "Authorize" passes.
    if (!authorized_)
        return;
    std::string name = message.readString();
    // The arguments are handed on where they lie: the message is ours and outlives the dispatch.
    const unsigned long length = message.bytesAvailable();
    // In a 10-byte message with 3 bytes left unread, the arguments start at offset 7. With none
    // left the handler gets null and length 0.
    const unsigned char* data = length ? message.data() + (message.size() - length) : nullptr;
    auto found = procs_.find(name);
    ScopedCriticalSection hold(procLock_);
    try {
        if (!delegateWillProc(name.c_str(), data, length))
            return;
        if (found != procs_.end())
            (*found->second)(this, data, length);
        delegateDidProc(name.c_str(), data, length);
    } catch (const exception& e) {
        reportDropped(name, e.getMessage().c_str());
    } catch (const std::exception& e) {
        reportDropped(name, e.what());
    } catch (...) {
        reportDropped(name, "unknown failure");
    }
}

// The order matters: whoever sees the mediator disconnected must find its subscriptions gone, and
// the callback comes last because the sweeper it wakes frees only mediators that are no longer
// connected.
void FlexMediator::didDisconnect()
{
    DeviceNotificationManager::Inst().unregisterMediator(this);
    SystemNotificationManager::Inst().unregisterMediator(this);
    connected_ = false;
    if (ended_)
        ended_();
}

void FlexMediator::ensureConnection()
{
    if (!connection_)
        connection_ = new FlexConnection(FlexConnection::TypeSocket);
}

unsigned short FlexMediator::bind(unsigned short port)
{
    ensureConnection();
    return connection_->bind(port);
}

unsigned short FlexMediator::bind(unsigned short port, const std::string& address)
{
    ensureConnection();
    return connection_->bind(port, address);
}

// The caller owns the result and still has to call begin() on it; null means no connection or no
// client. An exception from the factory passes through once the client's connection is freed.
FlexMediator* FlexMediator::accept(FlexMediatorParamsFactory* factory)
{
    if (!connection_)
        return nullptr;
    std::unique_ptr<FlexConnection> client = connection_->accept();
    if (!client)
        return nullptr;
    return new FlexMediator(client.release(), factory);
}

bool FlexMediator::begin()
{
    if (!connection_)
        return false;
    return connection_->begin(this);
}

void FlexMediator::accept(unsigned short port, unsigned long timeout)
{
    ensureConnection();
    connection_->accept(port, this, timeout);
    connected_ = true;
}

bool FlexMediator::delegateWillProc(const std::string& name, const std::vector<std::string>& arguments)
{
    return delegate_ ? delegate_->willProc(name, this, arguments) : true;
}

bool FlexMediator::delegateWillProc(const char* name, const unsigned char* data, unsigned long length)
{
    return delegate_ ? delegate_->willProc(name, this, data, length) : true;
}

void FlexMediator::delegateDidProc(const std::string& name, const std::vector<std::string>& arguments)
{
    if (delegate_)
        delegate_->didProc(name, this, arguments);
}

void FlexMediator::delegateDidProc(const char* name, const unsigned char* data, unsigned long length)
{
    if (delegate_)
        delegate_->didProc(name, this, data, length);
}

// Test and count share one lock: the destructor either sees this send in asyncSends_ or has
// already cleared connection_. A non-null result must be matched by endAsyncSend().
FlexConnection* FlexMediator::beginAsyncSend()
{
    std::lock_guard<std::mutex> hold(sendLock_);
    if (!connection_)
        return nullptr;
    ++asyncSends_;
    return connection_;
}

void FlexMediator::endAsyncSend()
{
    std::lock_guard<std::mutex> hold(sendLock_);
    if (--asyncSends_ == 0)
        sendsDone_.notify_all();
}

void FlexMediator::sendAsync(const std::string& name, const std::vector<std::string>& arguments)
{
    FlexConnection* connection = beginAsyncSend();
    if (!connection)
        return;
    // The count must drop on every way out, exceptions included, or the destructor would wait
    // forever.
    const SendEnd end{this};
    std::vector<std::string> message;
    message.reserve(arguments.size() + 1);
    message.push_back(name);
    message.insert(message.end(), arguments.begin(), arguments.end());
    connection->sendAsync(message);
}

namespace {

// Same layout as didReceive() reads: the name as a string, then the bare argument bytes.
FlexByteArray namedMessage(const std::string& name, const FlexByteArray& arguments)
{
    FlexByteArray message;
    message.writeString(name);
    message.writeBytes(arguments.data(), arguments.size());
    return message;
}

} // namespace

void FlexMediator::sendAsync(const std::string& name, const FlexByteArray& arguments)
{
    sendAsync(name, arguments.data(), arguments.size());
}

void FlexMediator::sendAsync(const std::string& name, const unsigned char* data, unsigned long length)
{
    FlexConnection* connection = beginAsyncSend();
    if (!connection)
        return;
    const SendEnd end{this};
    connection->sendAsyncNamed(name, data, length);
}

// Without a connection this form throws, while the bytes form returns kErrorInvalidConnection.
// Neither is counted in asyncSends_, so the caller has to keep the mediator alive during the call.
std::string FlexMediator::send(const std::string& name, const std::vector<std::string>& arguments)
{
    FlexConnection* connection = connection_;
    if (!connection)
        throw invalid_connection("the mediator has no connection");
    std::vector<std::string> message;
    message.reserve(arguments.size() + 1);
    message.push_back(name);
    message.insert(message.end(), arguments.begin(), arguments.end());
    return connection->send(message);
}

int FlexMediator::send(const std::string& name, const FlexByteArray& arguments)
{
    FlexConnection* connection = connection_;
    if (!connection)
        return static_cast<int>(kErrorInvalidConnection);
    return connection->send(namedMessage(name, arguments));
}

} // namespace vora
