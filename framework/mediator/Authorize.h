// "Authorize": the handshake that opens a connection to every other command.
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class Authorize : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;
};

} // namespace vora_proc
