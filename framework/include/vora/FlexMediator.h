// One front-end connection as the system sees it: its connection, handler
// table, delegate and the recursive lock held around every command.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vora/CriticalSection.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexConnection.h"
#include "vora/FlexConnectionDelegateInterface.h"
#include "vora/FlexMediatorDelegateInterface.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/FlexMediatorProcInterface.h"
#include "vora/Uncopyable.h"

namespace vora {

class FlexMediator : public FlexConnectionDelegateInterface, Uncopyable {
public:
    // The listening end: no connection, no handlers.
    FlexMediator();
    // An accepted client: takes over the connection (owned), fills the table
    // from the factory and asks it for the delegate.
    FlexMediator(FlexConnection* connection, FlexMediatorParamsFactory* factory);
    // As above, without a connection yet (for the single-client accept).
    explicit FlexMediator(FlexMediatorParamsFactory* factory);
    // Ends the connection (joining its receive thread), then frees the
    // handlers and the delegate.
    ~FlexMediator() override;

    void didReceive(const std::vector<std::string>& message) override;
    void didReceive(FlexByteArray message) override;
    void didDisconnect() override;

    // Listens on every interface; returns the bound port, 0 on failure.
    unsigned short bind(unsigned short port);
    // Listens on one local IPv4 address only.
    unsigned short bind(unsigned short port, const std::string& address);
    // The next client as a new mediator (owned by the caller, not yet begun); null on failure.
    FlexMediator* accept(FlexMediatorParamsFactory* factory);
    bool begin();
    // Single-client form: waits at most timeout ms for one client on port. Throws on failure.
    void accept(unsigned short port, unsigned long timeout);
    bool isConnected() const { return connected_; }
    // Called once on the receive thread when its loop has ended, after the connected flag is
    // cleared; the owner frees the mediator from another thread. Set before begin().
    void setEndedCallback(std::function<void()> ended) { ended_ = std::move(ended); }

    // Until the handshake has passed, every command but a strings-form
    // "Authorize" is dropped unseen by handlers and delegate.
    bool isAuthorized() const { return authorized_; }
    void setAuthorized() { authorized_ = true; }

    void lockProc() { procLock_.lock(); }
    void unlockProc() { procLock_.unlock(); }

    bool delegateWillProc(const std::string& name, const std::vector<std::string>& arguments);
    bool delegateWillProc(const char* name, const unsigned char* data, unsigned long length);
    void delegateDidProc(const std::string& name, const std::vector<std::string>& arguments);
    void delegateDidProc(const char* name, const unsigned char* data, unsigned long length);

    // Any thread. A peer that has gone makes these fail silently.
    void sendAsync(const std::string& name, const std::vector<std::string>& arguments);
    // The payload is the Flex string name followed by all bytes of arguments.
    void sendAsync(const std::string& name, const FlexByteArray& arguments);
    // The same message from argument bytes the caller holds, sent from where they lie.
    void sendAsync(const std::string& name, const unsigned char* data, unsigned long length);
    // Synchronous requests; never call them on this connection's receive thread.
    // Throws vora::invalid_connection when the connection ends first.
    std::string send(const std::string& name, const std::vector<std::string>& arguments);
    // 0 once answered, vora::kErrorInvalidConnection when the connection ended first.
    int send(const std::string& name, const FlexByteArray& arguments);

    // Keeps this object from being freed while another thread is about to take
    // its proc lock (the notification fan-out); the destructor waits for unpin.
    void pin();
    void unpin();

private:
    void ensureConnection();
    void build(FlexMediatorParamsFactory* factory);

    // The connection of an asynchronous send, counted until endAsyncSend(); null once the destructor
    // has taken the connection away.
    FlexConnection* beginAsyncSend();
    void endAsyncSend();
    struct SendEnd {
        FlexMediator* mediator;
        ~SendEnd() { mediator->endAsyncSend(); }
    };

    FlexConnection* connection_ = nullptr;
    // Guards connection_ against the destructor for senders on other threads (a job's worker).
    std::mutex sendLock_;
    std::condition_variable sendsDone_;
    int asyncSends_ = 0;
    std::map<std::string, FlexMediatorProcInterface*> procs_;
    CriticalSection procLock_;
    FlexMediatorDelegateInterface* delegate_ = nullptr;
    std::atomic<bool> connected_{false};
    std::function<void()> ended_;
    std::atomic<bool> authorized_{false};

    std::mutex pinLock_;
    std::condition_variable unpinned_;
    int pins_ = 0;
};

} // namespace vora
