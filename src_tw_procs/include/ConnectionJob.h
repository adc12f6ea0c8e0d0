// A long job of one connection: the connection it reports to, and whose commands alone reach it.
#pragma once

#include "caljob/ConnectionHandle.h"

class ConnectionJob {
public:
    explicit ConnectionJob(void* mediator);
    // A job that is deleted stops and joins whatever it still runs: nothing outlives it.
    virtual ~ConnectionJob();
    ConnectionJob(const ConnectionJob&) = delete;
    ConnectionJob& operator=(const ConnectionJob&) = delete;

    // Where the job's messages go; they are dropped once the connection has ended.
    const ConnectionHandle& connection() const { return connection_; }
    // Whether the live connection of this mediator is the one that created the job: a later
    // connection at the same address is not.
    bool belongsTo(void* mediator) const { return connection_.belongsTo(mediator); }
    bool ownerEnded() const { return connection_.ended(); }

private:
    ConnectionHandle connection_;
};
