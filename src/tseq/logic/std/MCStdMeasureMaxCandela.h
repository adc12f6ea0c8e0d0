// Standard-mode sub-step: the white at the monitor's maximum luminance (after a candela search on one model).
#pragma once

#include "huecalc/ColourRecords.h"
#include "logic/MCLogic.h"

namespace Logic {

class MCStdMeasureMaxCandela : public MCLogic {
public:
    MCStdMeasureMaxCandela() : MCLogic(0x8000, 0x8001, true) {}

    const colour& maxCandela() const { return maxCandela_; }
    bool maxCandelaAdjusted() const { return maxCandelaAdjusted_; }

    // The luminance the maximum is brought to before it is measured; -1 for no adjustment.
    double candelaAdjustmentValue(MCCalibrator* c) const;
    bool isCandelaAdjustmentRequired(MCCalibrator* c) const { return candelaAdjustmentValue(c) > 0.0; }
    void disableColorForCandelaUpdate(MCCalibrator* c);
    void updateFlatfieldTC(MCCalibrator* c);
    static void prepareBuiltInSensor(MCCalibrator* c);
    // False when the target lies outside the candela range or is not met within 20 settings.
    bool adjustCandela(MCCalibrator* c, colour* white, double target, double tolerance);
    double searchOverCandela(MCCalibrator* c, colour* white, double limit, double step, double target);
    double searchUnderCandela(MCCalibrator* c, colour* white, double limit, double step, double target);
    bool adjustCandelaInRange(MCCalibrator* c, colour* white, double min, double max, double high, double low,
                              double target, double tolerance);

protected:
    void doExec(MCCalibrator* c) override;

private:
    colour maxCandela_{};
    bool maxCandelaAdjusted_ = false;
};

} // namespace Logic
