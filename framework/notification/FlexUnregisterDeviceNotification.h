// "FlexUnregisterDeviceNotification": ends the connection's device-event subscription (strings form; no reply).
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class FlexUnregisterDeviceNotification : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;
};

} // namespace vora_proc
