#include "FlexEcho.h"

#include "vora/FlexByteArray.h"
#include "vora/FlexMediator.h"

namespace vora_proc {

void FlexEcho::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    mediator->sendAsync("ReturnFlexEcho", vora::FlexByteArray(data, static_cast<unsigned int>(length)));
}

} // namespace vora_proc
