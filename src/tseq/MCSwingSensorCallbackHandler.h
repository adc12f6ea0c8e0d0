// The caller's correlation-data callback for swing sensors.
#pragma once

#include "MCCallbackHandler.h"
#include "tseq/MCTypes.h"

class MCSwingSensorCallbackHandler : public MCCallbackHandler {
public:
    // Turns false again when assign is given null, after which setCorrelationData returns Missing
    // instead of calling.
    bool isAvailable() const override { return fn_ != nullptr; }
    void assign(MCCorrelationDataCallback fn, void* user);

    DxError setCorrelationData(void* sensor, DxBool flag, const colour* white);

private:
    MCCorrelationDataCallback fn_ = nullptr;
};
