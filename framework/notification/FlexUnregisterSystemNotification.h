// "FlexUnregisterSystemNotification": ends the connection's system-event subscription (strings form; no reply).
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class FlexUnregisterSystemNotification : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;
};

} // namespace vora_proc
