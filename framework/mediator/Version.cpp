/*
 * Answers with three fixed strings in a "Return" message, whatever the arguments.
 */
#include "Version.h"

#include "vora/FlexMediator.h"

namespace vora_proc {

void Version::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    mediator->sendAsync("Return", {"Version", "ovframe", "65536"});
}

} // namespace vora_proc
