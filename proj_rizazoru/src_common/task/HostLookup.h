// The server's addresses for one exchange, looked up so that an abort or the deadline can end the wait.
#pragma once

#include <Poco/Net/SocketAddress.h>

#include <cstddef>
#include <string>
#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace task {

class ClientSessionSlot;

class HostLookup {
public:
    // A numeric address at once; a name on a thread of its own, which is left to finish by itself
    // when the slot's exchange is aborted or passes its deadline first (the resolver cannot be
    // interrupted). Throws Poco::Exception when the name is not found or the wait was ended.
    static std::vector<Poco::Net::SocketAddress> resolve(const std::string& host, Poco::UInt16 port,
                                                         const ClientSessionSlot& slot);
    // Look-ups still running, also those given up on.
    static std::size_t running();
};

} // namespace task
} // namespace rizazoru
} // namespace tw
