// A job's way back to the connection that started it: checked on every send, so a connection that ended gets nothing.
#pragma once

#include <cstdint>
#include <memory>

class ConnectionRegistry;

class ConnectionHandle {
public:
    // No connection: every send is dropped.
    ConnectionHandle() = default;

    // The bytes message without waiting, unless the connection has ended (then false, nothing sent).
    // The check and the send are one step: the connection cannot end half-way through.
    bool sendBytesAsync(const char* name, const unsigned char* bytes, unsigned length) const;
    // The synchronous request: true once the front end has answered; false, nothing sent, once the
    // connection has ended. The wait for the answer is not under the lock, so ending a connection never
    // waits on its front end; a request already with the frame when it ends is the frame's to fail.
    bool sendBytes(const char* name, const unsigned char* bytes, unsigned length) const;
    bool ended() const;
    // The raw pointer on the same terms, for a look that sends nothing; null without one.
    void* mediator() const;
    // The identity of the connection (ConnectionRegistry::idOf), 0 without one.
    std::uint64_t id() const;
    // Whether the live connection of this mediator is this handle's: a job acts only on its own
    // connection's cancel and end.
    bool belongsTo(void* mediator) const;

    // Shared by every handle on one connection; only the registry knows what is inside.
    struct State;

private:
    friend class ConnectionRegistry;
    explicit ConnectionHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};
