// The process's current exchange with the server, shared by the agent thread and the host's thread.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/Socket.h>
#include <Poco/SharedPtr.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace task {

// The host aborts from its own thread while the agent thread may be blocked in any step of the
// exchange (look-up, connect, TLS handshake, request, answer). The slot keeps its own duplicate of
// the exchange's socket from the moment the socket exists, so an abort or the deadline can shut the
// connection down without reading the socket object the agent thread is using, and without ever
// touching a descriptor number the process may have reused.
class ClientSessionSlot {
public:
    using Session = Poco::SharedPtr<Poco::Net::HTTPClientSession>;
    using Clock = std::chrono::steady_clock;

    static ClientSessionSlot& Inst();

    // Starts an exchange that must have ended by `deadline`. False, and nothing started, when an
    // abort is pending (asked for while no exchange ran), which this consumes.
    bool begin(Clock::time_point deadline);
    // The socket the exchange now uses; replaces an earlier one. False when the exchange was
    // already aborted or is past its deadline.
    bool watch(poco_socket_t fd);
    // Makes the session the current one.
    void publish(const Session& session);
    // Shuts the exchange's connection down and marks it aborted; with no exchange under way the
    // abort waits for the next one.
    void abort();
    // True once the exchange was aborted, or ran past its deadline.
    bool aborted() const;
    bool timedOut() const;
    // Waits at most `wait` for the exchange to be aborted or to pass its deadline; true when it was.
    bool waitForStop(std::chrono::milliseconds wait) const;
    Clock::time_point deadline() const;
    // The exchange has ended: later aborts wait for the next exchange. Agent thread only.
    void finish();
    // Forgets a pending abort (the agent resumes).
    void clearPending();
    Session current() const;

private:
    // Shuts the socket down at the deadline unless the exchange ended first.
    void guardDeadline();
    void shutDownLocked();
    void closeLocked();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Session session_;
    int fd_ = -1;
    Clock::time_point deadline_;
    std::thread guard_;
    bool running_ = false;
    bool aborted_ = false;
    bool timedOut_ = false;
    bool pending_ = false;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
