/*
 * Gives each connection its own new delegate over the plug-ins loaded at that moment, or over an
 * empty list once closing is set.
 */
#include "CustomFlexMediatorParamsFactory.h"

#include "CustomFlexMediatorDelegate.h"
#include "PluginHost.h"

vora::FlexMediatorDelegateInterface* CustomFlexMediatorParamsFactory::createDelegator(vora::FlexMediator* mediator)
{
    if (closing_)
        return new CustomFlexMediatorDelegate(mediator, {});
    return new CustomFlexMediatorDelegate(mediator, GetPluginDlls());
}

CustomFlexMediatorParamsFactory* CustomFlexMediatorParamsFactory::DefaultFactory()
{
    static CustomFlexMediatorParamsFactory factory;
    return &factory;
}
