/*
 * Returns the received bytes unchanged as "ReturnFlexEcho", without reading them.
 */
#include "FlexEcho.h"

#include "vora/FlexMediator.h"

namespace vora_proc {

void FlexEcho::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    mediator->sendAsync("ReturnFlexEcho", data, length);
}

} // namespace vora_proc
