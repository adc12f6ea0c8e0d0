// What every connection of the frame gets: the framework's handler table and the plug-in delegate.
#pragma once
#include "vora/FlexMediatorParamsFactory.h"

class CustomFlexMediatorParamsFactory : public vora::FlexMediatorParamsFactory {
public:
    // A new delegate over the plug-ins loaded now.
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator* mediator) override;

    static CustomFlexMediatorParamsFactory* DefaultFactory();
};
