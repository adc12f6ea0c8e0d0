// What every connection of the frame gets: the framework's handler table and the plug-in delegate.
#pragma once
#include <atomic>

#include "vora/FlexMediatorParamsFactory.h"

class CustomFlexMediatorParamsFactory : public vora::FlexMediatorParamsFactory {
public:
    // A new delegate over the plug-ins loaded now.
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator* mediator) override;

    // While the server stops, a connection it accepts (its own wake-up among
    // them) gets no plug-in contexts.
    void setClosing(bool closing) { closing_ = closing; }

    static CustomFlexMediatorParamsFactory* DefaultFactory();

private:
    std::atomic<bool> closing_{false};
};
