// The process's use of the lock library: initialised once for all connections, and the long locks each connection
// holds.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

class SessionLocks {
public:
    static SessionLocks& instance();

    // DXLInit on the first call of the process; later calls keep that controller.
    void ensureInitialised();
    // A reference of its own for the agent: the library stays up until every holder has given
    // its reference back, whatever a connection's clean-up does. True when the library is up.
    bool acquire();
    void release();

    // A monitor's long lock taken and given back for a connection, so that
    // the connection's clean-up can give back what it still holds.
    int32_t longLock(void* mediator, const std::string& serial, const std::string& product);
    int32_t longUnlock(void* mediator, const std::string& serial, const std::string& product);
    // Gives back every long lock the connection still holds.
    void releaseHeldBy(void* mediator);

    // Gives back what is still held and the connections' reference (the library goes once the agent
    // holds none either); the next ensureInitialised takes it again. Run at plug-in unload.
    void shutdown();
    ~SessionLocks();

    SessionLocks(const SessionLocks&) = delete;
    SessionLocks& operator=(const SessionLocks&) = delete;

private:
    SessionLocks() = default;

    // Owned by the connection's identity, not its mediator address, which a later connection can get.
    using Held = std::tuple<std::uint64_t, std::string, std::string>;
    std::mutex mutex_;
    bool acquireLocked();
    void releaseLocked();

    // The connections' one reference, taken by ensureInitialised and given back by shutdown.
    bool initialised_ = false;
    // Every reference, the connections' among them: DXLInit on the first, DXLRelease after the last.
    int references_ = 0;
    std::multiset<Held> held_;
};
