// The controller of a self-correction monitor with numbered colour modes: targets by colour-mode index.
#pragma once

#include "device/MonitorControlSelfCorrection.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCorrectionG5PlusFlat : public MonitorControlSelfCorrection {
public:
    using MonitorControlSelfCorrection::MonitorControlSelfCorrection;

    std::string monitorType() const override { return "SelfCorrectionG5PlusFlat"; }

    // Selects the standard mode's target.
    static constexpr std::uint32_t kStandardModeTarget = 0xFFFFFFFFu;
    // Flavours of a calibration colour mode and of any other.
    static constexpr std::int32_t kCalibrationFlavour = 2;
    static constexpr std::int32_t kStandardFlavour = 1;

protected:
    std::vector<ResultSlot> resultSlots() override;
    void applyEntries(const tw::MonitorConfiguration& configuration, PostProcessWork& work) override;
    unsigned standardModeCount() override;
    const tw::ColorModeSettingsObject* standardModeEntry(const std::vector<tw::ColorModeSettingsObject>& entries,
                                                         unsigned index) override;

private:
    unsigned modeCount();
    std::int32_t selectTarget(std::uint32_t index);
};

} // namespace tw::rizazoru::device
