// Receiver of what a Flex connection decodes, called on its receive thread.
#pragma once
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

namespace vora {

class FlexConnectionDelegateInterface {
public:
    virtual ~FlexConnectionDelegateInterface() = default;
    virtual void didReceive(const std::vector<std::string>& message) = 0;
    virtual void didReceive(FlexByteArray message) = 0;
    // Once, when the receive loop has ended for whatever reason.
    virtual void didDisconnect() = 0;
};

} // namespace vora
