// "FlexEchoDelay": waits the given milliseconds on the connection's receive
// thread, then sends the argument bytes back.
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class FlexEchoDelay : public vora::FlexMediatorProcInterface {
public:
    // The longest wait a client can ask for; a negative delay waits not at all.
    static const int kMaxDelayMs = 10000;

    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length) override;
};

} // namespace vora_proc
