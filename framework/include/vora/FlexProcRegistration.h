// The framework's command groups: each adds new handler objects to a table; a
// name already there keeps its first handler.
#pragma once
#include <map>
#include <string>

#include "vora/FlexMediatorProcInterface.h"

namespace vora_proc {

typedef std::map<std::string, vora::FlexMediatorProcInterface*> ProcTable;

// "Authorize", "Exit", "Version".
void AddApplicationProcs(ProcTable* table);
// The four notification subscription commands.
void AddNotificationProcs(ProcTable* table);
// The framework's monitor commands.
void AddMonitorProcs(ProcTable* table);
// The framework's measurement-device commands.
void AddColorSensorProcs(ProcTable* table);
// "FlexEcho", "FlexEchoDelay".
void AddUtilProcs(ProcTable* table);

// Inserts a new T under name unless the name is taken.
template <typename T>
void AddProc(ProcTable* table, const char* name)
{
    if (table->find(name) == table->end())
        (*table)[name] = new T;
}

} // namespace vora_proc
