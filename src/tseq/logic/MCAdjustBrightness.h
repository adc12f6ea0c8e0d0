// Base of the brightness steps: brings the white luminance to the target's kind, then lets the panel settle.
#pragma once

#include <memory>

#include "MCTarget.h"
#include "logic/MCLogic.h"

namespace Logic {

class MCAdjustBrightness : public MCLogic {
public:
    MCAdjustBrightness() : MCLogic(10, 11, true) {}
    // Type 1 the minimum, 2 a value, anything else the maximum.
    static std::unique_ptr<MCAdjustBrightness> New(const MCTarget::Brightness& brightness);

    // The value kind then works on the raw brightness steps only.
    void forceBrightnessOnly() { brightnessOnly_ = true; }

protected:
    void doExec(MCCalibrator* c) override;
    // False when the luminance could not be reached, which is no failure of the step.
    virtual bool doAdjustBrightness(MCCalibrator* c) = 0;

    // The raw brightness scale, or the one extended below by the contrast.
    void setBrightness(MCCalibrator* c, long value) const;
    void setBrightnessRatio(MCCalibrator* c, double ratio) const;
    long getBrightness(MCCalibrator* c) const;
    long getMinBrightness(MCCalibrator* c) const;
    long getMaxBrightness(MCCalibrator* c) const;

    bool raw_ = false;
    bool brightnessOnly_ = false;
};

} // namespace Logic
