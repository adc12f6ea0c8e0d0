// Brightness step of the minimum kind: the lowest brightness the scale offers.
#pragma once

#include "logic/MCAdjustBrightness.h"

namespace Logic {

class MCAdjustBrightnessMin : public MCAdjustBrightness {
protected:
    bool doAdjustBrightness(MCCalibrator* c) override;
};

} // namespace Logic
