/*
 * Fills a new table with the framework's commands, group by group; the mediator that receives it
 * frees the handlers. The default delegate is null, which lets commands run without hooks.
 * Subclasses can override both steps.
 */
#include "vora/FlexMediatorParamsFactory.h"

#include "vora/FlexProcRegistration.h"

namespace vora {

FlexMediatorParamsFactory::ProcTable FlexMediatorParamsFactory::createProcs()
{
    ProcTable table;
    vora_proc::AddApplicationProcs(&table);
    vora_proc::AddNotificationProcs(&table);
    vora_proc::AddMonitorProcs(&table);
    vora_proc::AddColorSensorProcs(&table);
    vora_proc::AddUtilProcs(&table);
    return table;
}

FlexMediatorDelegateInterface* FlexMediatorParamsFactory::createDelegator(FlexMediator*) { return nullptr; }

FlexMediatorParamsFactory* FlexMediatorParamsFactory::DefaultFactory()
{
    static FlexMediatorParamsFactory instance;
    return &instance;
}

} // namespace vora
