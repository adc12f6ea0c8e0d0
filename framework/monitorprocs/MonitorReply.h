// Reply helpers shared by the framework's strings-form monitor commands.
#pragma once
#include "vora/ErrorCode.h"
#include <cstdint>
#include <string>
#include <vector>

namespace vora {
class FlexMediator;
}

namespace vora_proc {

typedef std::vector<std::string> Strings;

// Any failure code of the monitor-control library (high bit set) is a failure:
// a refused write must not echo its value, nor a failed read report one.
inline bool isDxSuccess(std::int32_t code) { return code >= 0; }

// Each appends the value (or "Error" when ok is false) and sends the list under "Return".
void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, std::string value);
void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, double value);
void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, long value);
void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, unsigned long value);
void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, const double* values, int count);

// [name, serial, product] from a request's first two arguments.
Strings replyHead(const char* name, const Strings& arguments);
// Sends [name, serial, product] followed by "Error", or by every argument from 2 on.
void ReturnEcho(vora::FlexMediator* mediator, const char* name, const Strings& arguments, bool ok);

} // namespace vora_proc
