// Hooks that run around every command of one connection; willProc false consumes the command.
#pragma once
#include <string>
#include <vector>

namespace vora {

class FlexMediator;

class FlexMediatorDelegateInterface {
public:
    virtual ~FlexMediatorDelegateInterface() = default;
    virtual bool willProc(const std::string& /*name*/, FlexMediator* /*mediator*/,
                          const std::vector<std::string>& /*arguments*/)
    {
        return true;
    }
    virtual bool willProc(const char* /*name*/, FlexMediator* /*mediator*/, const unsigned char* /*data*/,
                          unsigned long /*length*/)
    {
        return true;
    }
    virtual void didProc(const std::string& /*name*/, FlexMediator* /*mediator*/,
                         const std::vector<std::string>& /*arguments*/)
    {
    }
    virtual void didProc(const char* /*name*/, FlexMediator* /*mediator*/, const unsigned char* /*data*/,
                         unsigned long /*length*/)
    {
    }
};

} // namespace vora
