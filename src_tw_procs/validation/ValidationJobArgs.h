// The job a validation command names by the handle it starts with, and the reply that carries the handle.
#pragma once

#include <cstdint>

#include "validation/MonitorValidationProc.h"
#include "vora/FlexByteArray.h"

// The live validation job of this connection named by the first int of the request; null (the
// command then does nothing and sends nothing) for a short request or any other handle.
MonitorValidationProc* FindValidationJob(void* mediator, vora::FlexByteArray& args, int32_t* handle);
// The reply `name` carrying the handle alone.
void ReplyWithHandle(void* mediator, const char* name, int32_t handle);
