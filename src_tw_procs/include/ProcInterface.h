// Root of every procs command handler: one call operator per argument form.
#pragma once

class ProcInterface {
public:
    virtual ~ProcInterface() {}

    // Both return false when the command was consumed here, true to let the
    // framework's handler and the after-hooks run. mediator is the
    // connection's vora::FlexMediator, to answer through the frame's send
    // functions.

    // The string arguments after the command name (null and 0 when none).
    virtual bool operator()(void* mediator, const char** argv, unsigned long argc) = 0;
    // The bytes after the command name (null and 0 when none).
    virtual bool operator()(void* mediator, const unsigned char* data, unsigned long len) = 0;
};
