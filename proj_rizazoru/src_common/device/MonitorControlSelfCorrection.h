// What the two self-correction controllers share: result read-back, the post-process frame and standard-mode results.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "device/MonitorControl.h"
#include "tw/ColorModeSettingsObject.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCorrection : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;

    // The identifier every target the post-process touches is given.
    static constexpr std::uint16_t kAppliedTargetID = 60000;
    // The enable list: one flag per target, the last one the standard mode's.
    static constexpr unsigned kEnableFlagCount = 16;
    static constexpr unsigned kStandardModeFlag = 15;
    // The settle time after a colour-mode, preset-mode or flavour switch.
    static constexpr double kSwitchPauseMs = 500.0;

protected:
    // One result to read back: how to select its target, and what the item reports.
    struct ResultSlot {
        bool standard = false;
        unsigned index = 0;
        std::function<std::int32_t()> select;
    };
    // What the post-process keeps while it applies the entries.
    struct PostProcessWork {
        std::vector<signed char> enable;
        std::vector<signed char> skipRow;
    };

    virtual std::vector<ResultSlot> resultSlots() = 0;
    // Checks every entry against the lists first (raising kDeviceOutOfRange before any write), then applies them.
    virtual void applyEntries(const tw::MonitorConfiguration& configuration, PostProcessWork& work) = 0;
    // How many list positions the standard-mode results cover.
    virtual unsigned standardModeCount() = 0;
    // The entry that reports position index, or null for none.
    virtual const tw::ColorModeSettingsObject*
    standardModeEntry(const std::vector<tw::ColorModeSettingsObject>& entries, unsigned index) = 0;

    const char* sn() const { return serial().c_str(); }
    const char* pn() const { return product().c_str(); }
    // Blocks this thread for the settle time (virtual time in the simulated world).
    void pauseAfterSwitch();
    // The selected target: flag byte cleared and the applied identifier, written back.
    void markTargetApplied();

private:
    std::string profileDataText(const std::string& settingsXml, unsigned index);
    // One copy of the row for every supported input port; raises kDeviceNoInputPorts with no port or an empty row.
    void writeSkipRowForAllPorts(const std::vector<signed char>& row);
};

} // namespace tw::rizazoru::device
