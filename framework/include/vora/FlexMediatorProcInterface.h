// Base of every command handler that a connection's handler table holds.
#pragma once
#include <string>
#include <vector>

namespace vora {

class FlexMediator;

class FlexMediatorProcInterface {
public:
    virtual ~FlexMediatorProcInterface() = default;
    // A form that a handler does not override is accepted and ignored.
    virtual void operator()(FlexMediator* /*mediator*/, const std::vector<std::string>& /*arguments*/) {}
    // data is null when the message holds only its name.
    virtual void operator()(FlexMediator* /*mediator*/, const unsigned char* /*data*/, unsigned long /*length*/) {}
};

} // namespace vora
