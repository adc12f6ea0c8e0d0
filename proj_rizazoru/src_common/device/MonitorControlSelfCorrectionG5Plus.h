// The controller of a self-correction monitor that addresses its colour modes as preset modes (28, 29 and 30).
#pragma once

#include <array>

#include "device/MonitorControlSelfCorrection.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCorrectionG5Plus : public MonitorControlSelfCorrection {
public:
    using MonitorControlSelfCorrection::MonitorControlSelfCorrection;

    std::string monitorType() const override { return "SelfCorrectionG5Plus"; }

    // The preset modes that correct themselves; enable flags 0 to 2 stand for them.
    static constexpr std::array<int, 3> kCorrectionPresets = {DXC_PRESET_CAL1, DXC_PRESET_CAL2, DXC_PRESET_CAL3};
    // Self indices a correction preset keeps.
    static constexpr int kSelfIndicesPerPreset = 5;

protected:
    std::vector<ResultSlot> resultSlots() override;
    void applyEntries(const tw::MonitorConfiguration& configuration, PostProcessWork& work) override;
    unsigned standardModeCount() override;
    const tw::ColorModeSettingsObject* standardModeEntry(const std::vector<tw::ColorModeSettingsObject>& entries,
                                                         unsigned index) override;
};

} // namespace tw::rizazoru::device
