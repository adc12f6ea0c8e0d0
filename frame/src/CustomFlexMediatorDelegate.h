// One connection's delegate: offers each command to every plug-in and keeps the plug-ins' contexts for it.
#pragma once
#include <utility>
#include <vector>

#include "PluginHost.h"
#include "vora/FlexMediatorDelegateInterface.h"

class CustomFlexMediatorDelegate : public vora::FlexMediatorDelegateInterface {
public:
    // Creates every plug-in's context for the mediator (not owned).
    CustomFlexMediatorDelegate(vora::FlexMediator* mediator, const std::vector<PluginDllData>& plugins);
    // Releases the contexts, in load order.
    ~CustomFlexMediatorDelegate() override;
    CustomFlexMediatorDelegate(const CustomFlexMediatorDelegate&) = delete;
    CustomFlexMediatorDelegate& operator=(const CustomFlexMediatorDelegate&) = delete;

    bool willProc(const std::string& name, vora::FlexMediator* mediator,
                  const std::vector<std::string>& arguments) override;
    bool willProc(const char* name, vora::FlexMediator* mediator, const unsigned char* data,
                  unsigned long length) override;
    void didProc(const std::string& name, vora::FlexMediator* mediator,
                 const std::vector<std::string>& arguments) override;
    void didProc(const char* name, vora::FlexMediator* mediator, const unsigned char* data,
                 unsigned long length) override;

private:
    std::vector<std::pair<void*, PluginDllData>> bindings_;
    vora::FlexMediator* mediator_;
};
