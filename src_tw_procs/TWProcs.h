// One connection's command registry: every "FlexTW" command name to its handler, per argument form.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ProcInterface.h"

class TWProcs {
public:
    enum Form { Strings, Bytes };

    // One registered command: its name, its form and how its handler is made.
    struct Command {
        const char* name;
        Form form;
        ProcInterface* (*create)();
    };

    // The plug-in's commands, in registration order.
    static const std::vector<Command>& commands();

    // One new handler per command, each in the map of its form.
    explicit TWProcs(const std::vector<Command>& commands);
    // Deletes every handler.
    ~TWProcs();

    TWProcs(const TWProcs&) = delete;
    TWProcs& operator=(const TWProcs&) = delete;

    // The command's handler's answer, or true (declined) for a name outside the
    // "FlexTW" prefix, one not registered in that form, or a handler that
    // throws (its reply, if not yet sent, is never sent).
    bool willProc(void* mediator, const char* name, const char** argv, unsigned long argc);
    bool willProcBytes(void* mediator, const char* name, const unsigned char* data, unsigned long len);

    // Filled once by the constructor, read-only afterwards.
    std::map<std::string, ProcInterface*> stringsProcs;
    std::map<std::string, ProcInterface*> bytesProcs;

private:
    void deleteAll();
};

// The registry of a new connection, and its end.
TWProcs* CreateProcs();
void DeleteProcs(TWProcs* procs);
