// Monitor state saved by the preparation step and put back by the restore step.
#pragma once

#include "tseq/MCTypes.h"

class MCRestorable {
public:
    virtual ~MCRestorable() = default;

    static constexpr int32_t kFlatfieldTCNotRead = 255;

    int32_t flatfieldTCStatus = kFlatfieldTCNotRead;
    int32_t luminanceWarning = 0;
    bool hlgSystemGammaEnable = false;
};
