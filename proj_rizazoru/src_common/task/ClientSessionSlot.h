// The process's current exchange with the server, shared by the agent thread and the host's thread.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>

#include <mutex>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace task {

// The host aborts from its own thread while the agent thread may be blocked inside the session,
// so the session is swapped and shut down only under the slot's lock, and the abort never closes
// the socket or touches its TLS state under the agent thread: it shuts the connection down, which
// makes the blocked send or receive fail there.
class ClientSessionSlot {
public:
    using Session = Poco::SharedPtr<Poco::Net::HTTPClientSession>;

    static ClientSessionSlot& Inst();

    // Makes the session the current one. False, and nothing published, when an abort is pending
    // (asked for while no exchange ran), which the abort then consumes.
    bool publish(const Session& session);
    // Shuts the current session's connection down and marks it aborted; with no exchange under
    // way the abort waits for the next one to be published.
    void abort();
    // True once the current session was aborted; the agent thread asks between its steps, since an
    // abort that came before the connection existed shut nothing down.
    bool aborted() const;
    // The exchange has ended: later aborts wait for the next exchange.
    void finish();
    // Forgets a pending abort (the agent resumes).
    void clearPending();
    Session current() const;

private:
    mutable std::mutex mutex_;
    Session session_;
    bool running_ = false;
    bool aborted_ = false;
    bool pending_ = false;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
