/*
 * Builds the failure answer with serial and product padded to fixed positions 1 and 2, so a short
 * request can't shift the values after them.
 */
#include "MonitorFailure.h"

#include "vora/FlexMediator.h"

namespace vora_proc {

void MonitorFailure::send(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) const
{
    std::vector<std::string> reply{replyName};
    for (std::size_t i = 0; i < 2; ++i)
        reply.push_back(i < arguments.size() ? arguments[i] : std::string());
    reply.insert(reply.end(), before.begin(), before.end());
    reply.push_back("Error");
    mediator->sendAsync("Return", reply);
}

} // namespace vora_proc
