// The G5PlusFlat controller's result read-back: per colour-mode slot results and calibration-mode results.
#include <algorithm>
#include <vector>

#include "data/ResultCodes.h"
#include "device/ColorModeKeeper.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/G5FamilyResults.h"
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"
#include "device/ResultCheck.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

// Selects the standard mode's slot.
constexpr std::int32_t kStandardSlot = -1;
// More colour modes than any monitor has; a larger count is not trusted.
constexpr int kMaxModes = 64;
// The execution time of a slot that never ran.
constexpr unsigned kUnsetExecutionTime = 0xFFFFFFFFu;

// A negative count becomes 0 and a count of 80 becomes 64, so the loops below stay bounded.
int modeCount(const MonitorControl& control)
{
    return std::clamp(DxCtrlGetModeCount(control.serial().c_str(), control.product().c_str()), 0, kMaxModes);
}

} // namespace

// Builds one entry per colour-mode slot and one for the standard mode. Failures become return
// codes, and entries read before a failure stay in result.
int MonitorControlSelfCalibrationG5PlusFlat::getSelfCalibrationResultData(
    tw::netagent::data::SelfCalibrationResult& result)
{
    const char* s = serial().c_str();
    const char* p = product().c_str();
    // Cleared first, so entries from an earlier call are not mixed with this one.
    result.items.value.clear();
    try {
        const int modes = modeCount(*this);
        std::vector<std::int32_t> slots;
        for (int i = 0; i < modes; ++i)
            slots.push_back(i);
        // Two modes give the order 0, 1, -1. A monitor without colour modes still yields the
        // standard entry, and a full run ends with no colour-mode target selected.
        slots.push_back(kStandardSlot);
        for (const std::int32_t slot : slots) {
            DxCtrlSelfCalibrationResultV4 record{};
            DxCtrlSelfCalibrationClockTime time{};
            unsigned executionTime = 0;
            // The three reads below take no slot argument; they return the data of the slot
            // selected here.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s, p, slot));
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultV4(s, p, &record));
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(s, p, &time));
            TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(s, p, &executionTime));

            tw::netagent::data::SelfCalibrationResultObject entry;
            if (slot == kStandardSlot) {
                // The standard mode has no target whose active field could be read, so its
                // availability comes from the enable flags.
                signed char flags[kEnableFlagCount] = {};
                TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(s, p, flags, kEnableFlagCount));
                entry.StandardMode = true;
                entry.Availability = flags[kStandardModeFlag] != 0 ? 1 : 0;
            } else {
                DxCtrlSelfCalibrationTargetV3 target{};
                TW_DX_CHECK(DxCtrlGetSelfCalibrationTargetV3(s, p, &target));
                entry.Index = static_cast<unsigned>(slot);
                entry.TargetID = target.targetID;
                entry.Availability = target.active != 0 ? 1 : 0;
                // Measurements are added only for a run that ended without error. A failed slot is
                // still listed, with its code in ResultCode.
                if (record.error == 0)
                    AppendG5ResultMeasurements(entry.MeasurementData, record);
            }
            entry.Date = G5ResultDateText(time);
            // A slot that never ran is reported as 0 instead of 4294967295.
            entry.UsageTime = executionTime == kUnsetExecutionTime ? 0 : executionTime;
            entry.ResultCode = record.error;
            result.items.value.push_back(entry);
            result.items.present = true;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        // Library errors are logged and their own code is returned; other exceptions become a
        // general device failure below.
        LogG5Error(*this, "%s(%s) Cannot get SelfCalibration result %?i.", e.code());
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Walks the monitor's colour modes, not the command's entries, so items come out in index order
// and an entry beyond the mode count is ignored. New items are appended to whatever result already
// holds.
int MonitorControlSelfCalibrationG5PlusFlat::getCalibrationModeResult(tw::MonitorConfiguration& configuration,
                                                                      tw::CorrelationInfo& correlation,
                                                                      tw::CalibrationModeResult& result,
                                                                      unsigned* agentError)
{
    const char* s = serial().c_str();
    const char* p = product().c_str();
    try {
        ColorModeKeeper keeper(this);
        const int modes = modeCount(*this);
        // No colour modes counts as success with nothing added.
        if (modes == 0)
            return kDeviceOk;
        const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
        // Serialised once before the loop, as every standard mode is read against the same
        // settings.
        const std::string settingsXml = configuration.ColorModeSettings.value.toXMLString(true, true);
        for (int i = 0; i < modes; ++i) {
            const unsigned index = static_cast<unsigned>(i);
            // Selected before the entry is looked up; the result time and target read further down
            // belong to this slot.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s, p, i));
            // The last entry of an index counts.
            const auto last =
                std::find_if(entries.rbegin(), entries.rend(),
                             [index](const tw::ColorModeSettingsObject& e) { return e.Index.value == index; });
            // An index without an entry is left out. If index 2 appears twice and the later entry
            // is unavailable, the mode is skipped even though the earlier one is available.
            if (last == entries.rend() || last->Availability.value == 0)
                continue;
            // A type other than Calibration is reported from the settings text and needs no
            // applied target.
            if (last->Type.value != "Calibration") {
                result.items.value.push_back(G5StandardModeEntry(*this, settingsXml, index));
                result.items.present = true;
                continue;
            }
            tw::CalibrationModeResultObject object;
            object.Type = {"Calibration", true};
            object.Index = {index, true};
            std::string name;
            TW_DX_CHECK(getModeNameAtIndex(name, index));
            object.Name = {name, true};
            DxCtrlSelfCalibrationClockTime time{};
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(s, p, &time));
            object.CalibratedTime = {tw::netagent::GetSelfCalibrationTimeString(time), true};
            DxCtrlSelfCalibrationTargetV3 target{};
            TW_DX_CHECK(DxCtrlGetSelfCalibrationTargetV3(s, p, &target));
            // A target the post-process has not applied is no failure of the call: the half-built
            // object is dropped, the loop goes on and the return code can still be success. The
            // caller must check agentError, which is not reset here and so needs a starting value.
            if (target.targetID != kAppliedTargetID) {
                if (agentError != nullptr)
                    *agentError = tw::netagent::AgentErrorTargetNotApplied;
                continue;
            }
            G5ModeReading how;
            how.flat = true;
            // A failure ends the walk at once; items already added for lower indices remain.
            const int code = FillG5CalibrationEntry(*this, object, *last, correlation, target, how);
            if (code != kDeviceOk)
                return code;
            result.items.value.push_back(std::move(object));
            result.items.present = true;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        // Only library errors are turned into a code here; other exceptions pass to the caller.
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
