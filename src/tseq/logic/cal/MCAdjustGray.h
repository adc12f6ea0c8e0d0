// The gray step where no gray balance runs (policy 0, or channels of different curves): does nothing.
#pragma once

#include <memory>
#include <vector>

#include "MCTarget.h"
#include "logic/MCLogic.h"

namespace Logic {

class MCAdjustGray : public MCLogic {
public:
    MCAdjustGray() : MCLogic(18, 19, true) {}
    // A gray balance only under a policy other than 0 and with one curve for all three channels.
    static std::unique_ptr<MCAdjustGray> New(const char* serial, const char* product, MCPolicy policy,
                                             const MCTarget::RGBGamma& gamma);
    // Re-interpolates lut between the anchors along the shape of trc, clamped to 0..1.
    static void fillLUT(const std::vector<unsigned>& adjusted, const std::vector<double>& trc,
                        std::vector<double>& lut);

protected:
    void doExec(MCCalibrator*) override {}
    bool isReportProgress() const override { return false; }
};

} // namespace Logic
