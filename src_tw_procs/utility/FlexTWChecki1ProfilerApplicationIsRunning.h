// "FlexTWChecki1ProfilerApplicationIsRunning": whether the profiling application runs.
#pragma once

#include "BytesProcInterface.h"

// Adds no fields of its own: the answer travels in the reply, not in the return value.
class FlexTWChecki1ProfilerApplicationIsRunning : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
