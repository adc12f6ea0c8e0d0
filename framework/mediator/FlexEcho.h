// "FlexEcho": sends the argument bytes straight back.
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class FlexEcho : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length) override;
};

} // namespace vora_proc
