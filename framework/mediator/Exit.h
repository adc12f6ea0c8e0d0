// "Exit": accepted for the front ends' sake; it ends nothing and answers nothing.
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class Exit : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;
};

} // namespace vora_proc
