// Decides which command handlers and which delegate every new connection gets.
#pragma once
#include <map>
#include <string>

#include "vora/FlexMediatorDelegateInterface.h"
#include "vora/FlexMediatorProcInterface.h"

namespace vora {

class FlexMediator;

class FlexMediatorParamsFactory {
public:
    typedef std::map<std::string, FlexMediatorProcInterface*> ProcTable;

    virtual ~FlexMediatorParamsFactory() = default;
    // A new table with new handler objects (the mediator owns them): the
    // application, notification, monitor, colour-sensor and utility commands.
    virtual ProcTable createProcs();
    // The delegate for one mediator (owned by it); none here.
    virtual FlexMediatorDelegateInterface* createDelegator(FlexMediator* mediator);

    // One process-wide instance of this base class, created on first use.
    static FlexMediatorParamsFactory* DefaultFactory();
};

} // namespace vora
