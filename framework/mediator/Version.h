// "Version": the frame's name and version number.
#pragma once
#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

class Version : public vora::FlexMediatorProcInterface {
public:
    using vora::FlexMediatorProcInterface::operator();
    void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;
};

} // namespace vora_proc
