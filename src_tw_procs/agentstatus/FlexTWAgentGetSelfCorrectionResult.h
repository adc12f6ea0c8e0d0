// "FlexTWAgentGetSelfCorrectionResult": the last self-correction results of every enabled self index.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentGetSelfCorrectionResult : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
