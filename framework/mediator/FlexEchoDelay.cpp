#include "FlexEchoDelay.h"

#include <chrono>
#include <thread>

#include "vora/FlexByteArray.h"
#include "vora/FlexMediator.h"

namespace vora_proc {

void FlexEchoDelay::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    vora::FlexByteArray arguments(data, static_cast<unsigned int>(length));
    int delay = arguments.readInt();
    // Clamped, so that no client can hold its connection for hours.
    if (delay < 0)
        delay = 0;
    if (delay > kMaxDelayMs)
        delay = kMaxDelayMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    mediator->sendAsync("ReturnFlexEchoDelay", data, length);
}

} // namespace vora_proc
