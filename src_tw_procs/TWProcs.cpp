#include "TWProcs.h"

#include <cstring>

namespace {

const char kPrefix[] = "FlexTW";
const std::size_t kPrefixLength = sizeof(kPrefix) - 1;

bool hasPrefix(const char* name) { return name && std::strncmp(name, kPrefix, kPrefixLength) == 0; }

ProcInterface* find(const std::map<std::string, ProcInterface*>& procs, const char* name)
{
    auto found = procs.find(std::string(name));
    return found == procs.end() ? nullptr : found->second;
}

} // namespace

TWProcs::TWProcs(const std::vector<Command>& commands)
{
    try {
        for (const Command& command : commands) {
            std::map<std::string, ProcInterface*>& procs = command.form == Strings ? stringsProcs : bytesProcs;
            ProcInterface* handler = command.create();
            // Names are unique, so nothing is ever kept out; should one repeat,
            // the first handler stays and the second goes.
            if (!procs.emplace(command.name, handler).second)
                delete handler;
        }
    } catch (...) {
        deleteAll();
        throw;
    }
}

TWProcs::~TWProcs() { deleteAll(); }

void TWProcs::deleteAll()
{
    for (auto& entry : stringsProcs)
        delete entry.second;
    for (auto& entry : bytesProcs)
        delete entry.second;
    stringsProcs.clear();
    bytesProcs.clear();
}

bool TWProcs::willProc(void* mediator, const char* name, const char** argv, unsigned long argc)
{
    // The framework's own commands are turned away here, before any string is built.
    if (!hasPrefix(name))
        return true;
    try {
        ProcInterface* handler = find(stringsProcs, name);
        return handler ? (*handler)(mediator, argv, argc) : true;
    } catch (...) {
        // A failing handler answers nothing; the command goes on to the framework.
        return true;
    }
}

bool TWProcs::willProcBytes(void* mediator, const char* name, const unsigned char* data, unsigned long len)
{
    if (!hasPrefix(name))
        return true;
    try {
        ProcInterface* handler = find(bytesProcs, name);
        return handler ? (*handler)(mediator, data, len) : true;
    } catch (...) {
        return true;
    }
}

TWProcs* CreateProcs() { return new TWProcs(TWProcs::commands()); }

void DeleteProcs(TWProcs* procs) { delete procs; }
