// What the standard-mode preparation saves besides the common state: brightness, contrast, colour state.
#pragma once

#include <cstdint>

#include "MCRestorable.h"

class MCStdRestorable : public MCRestorable {
public:
    static constexpr int32_t kBrightnessNone = 0;
    static constexpr int32_t kBrightnessStep = 1;
    static constexpr int32_t kBrightnessCandela = 2;

    int32_t brightnessKind = kBrightnessNone;
    int64_t brightnessStep = 0;
    double candela = 0.0;
    int64_t contrastStep = 0;
    // Filled by the maximum-luminance measurement; 0 means nothing to restore.
    uint64_t candelaUpdateColorState = 0;
};
