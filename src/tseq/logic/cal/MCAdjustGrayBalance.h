// Gray balance: corrects the front LUTs so gray tones measure as the calibrated white at the target luminance.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"
#include "logic/cal/MCAdjustGray.h"
#include "twbase/MatrixTmp.h"

namespace Logic {

class MCAdjustGrayBalance : public MCAdjustGray {
public:
    // The first level of the target's clipped top (its green table at 1.0 or more); n - 1 without one.
    static unsigned calculateClipLevel(MCCalibrator* c);
    // The tones worth correcting, ascending: no duplicates, no ends, none on a flat stretch of trc.
    static std::vector<unsigned> validateAdjustmentTones(const std::vector<double>& trc,
                                                         const std::vector<unsigned>& tones);
    // True when the tone is within precision; otherwise its three LUT entries corrected.
    bool adjustGrayBalance(MCCalibrator* c, unsigned tone, const colour& measured,
                           const std::vector<unsigned>& adjusted, const PrimaryColours& calibrated,
                           const std::vector<double>& trc, const matrixtmp<double>& emulation, std::vector<double>& red,
                           std::vector<double>& green, std::vector<double>& blue) const;

protected:
    void doExec(MCCalibrator* c) override;
    bool isReportProgress() const override { return true; }
};

} // namespace Logic
