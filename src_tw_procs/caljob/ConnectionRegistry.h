// The plug-in's record of which connections have ended, behind the handles its jobs send through.
#pragma once

#include <cstdint>

#include "caljob/ConnectionHandle.h"

class ConnectionRegistry {
public:
    // A handle on the connection of this mediator; every handle of one live connection shares its state.
    static ConnectionHandle handleFor(void* mediator);
    // The connection of this mediator has ended (its contexts are being released): every handle on it
    // drops its sends from now on, after a send in progress has finished. A later connection that
    // happens to get the same mediator address gets new handles.
    static void connectionEnded(void* mediator);
    // The identity of the live connection of this mediator, never reused by a later one (0 for none):
    // what locks and jobs are owned by, since a later connection can get the same mediator address.
    static std::uint64_t idOf(void* mediator);
};
