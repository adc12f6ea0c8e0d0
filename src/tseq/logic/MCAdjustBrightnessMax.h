// Brightness step of the maximum kind: the highest brightness.
#pragma once

#include "logic/MCAdjustBrightness.h"

namespace Logic {

class MCAdjustBrightnessMax : public MCAdjustBrightness {
protected:
    bool doAdjustBrightness(MCCalibrator* c) override;
};

} // namespace Logic
