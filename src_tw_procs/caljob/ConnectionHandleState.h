// What every handle on one connection shares: whether it has ended, and the lock that makes a send and the end one step
// each.
#pragma once

#include <cstdint>
#include <mutex>

#include "caljob/ConnectionHandle.h"

struct ConnectionHandle::State {
    std::mutex lock; // held across a send and while the connection is marked ended
    void* mediator = nullptr;
    std::uint64_t id = 0;
    bool ended = false;
};
