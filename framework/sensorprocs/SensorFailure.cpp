/*
 * Builds the fallback reply from whatever arguments arrived, and sends nothing for a command that
 * has no reply name.
 */
#include "SensorFailure.h"

#include "vora/FlexMediator.h"

namespace vora_proc {

void SensorFailure::send(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) const
{
    if (!replyName)
        return;
    std::vector<std::string> reply{arguments.empty() ? std::string() : arguments.front()};
    if (tail == Error)
        reply.push_back("Error");
    mediator->sendAsync(replyName, reply);
}

} // namespace vora_proc
