/*
 * Reads self-correction results back from a monitor, applies a post-process configuration to it
 * and collects results for its standard modes. The base class fixes the order of device calls,
 * while the derived controllers supply the slots, the entry handling and the lookup of entries.
 * The device calls share the monitor's currently selected target: a selection must come before the
 * reads and writes that depend on it, since these name no target themselves. TW_DX_CHECK turns a
 * bad return code into an exception, which the public methods hand back as their result code.
 */
#include "device/MonitorControlSelfCorrection.h"

#include <Poco/Format.h>

#include "clock/Clock.h"
#include "device/CodeTables.h"
#include "device/ColorModeKeeper.h"
#include "device/DataRecords.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/G5PostProcessSteps.h"
#include "device/LibraryRecords.h"
#include "device/ModeSkipTable.h"
#include "device/ResultCheck.h"
#include "tw/ProfileData.h"
#include "twcommon/StandardModeProfileData.h"

namespace tw::rizazoru::device {
namespace {

constexpr const char* kStandardType = "Standard";
// A profile text longer than this is no profile data record.
constexpr unsigned long kMaxProfileTextBytes = 64ul * 1024 * 1024;

// The format must take two strings and then an integer, in the order product, serial, code; %?i
// accepts an integer of whatever width.
void logError(const MonitorControl& control, const char* format, int code)
{
    DeviceLogStream().error() << kMonitorLogPrefix << Poco::format(format, control.product(), control.serial(), code)
                              << std::endl;
}

} // namespace

void MonitorControlSelfCorrection::pauseAfterSwitch() { twqz::clock::wait(kSwitchPauseMs); }

void MonitorControlSelfCorrection::markTargetApplied()
{
    // Works on whichever target is selected, so callers select first. The record is read before it
    // is written so that the fields not set here keep the monitor's values.
    DxCtrlSelfCorrectionTarget target{};
    TW_DX_CHECK(DxCtrlGetSelfCorrectionTarget(sn(), pn(), &target));
    target.active = 0;
    target.targetID = kAppliedTargetID;
    TW_DX_CHECK(DxCtrlSetSelfCorrectionTarget(sn(), pn(), target));
}

void MonitorControlSelfCorrection::writeSkipRowForAllPorts(const std::vector<signed char>& row)
{
    WriteSkipFlagsForAllPorts(sn(), pn(), row);
}

// Builds one item per slot in slot order. A failing call ends the loop with its code, and the
// items gathered before it stay in the result.
int MonitorControlSelfCorrection::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result)
{
    result.items.value.clear();
    try {
        for (const ResultSlot& slot : resultSlots()) {
            // Must precede the reads below, which carry no target argument and would otherwise
            // report the previous slot's target.
            TW_DX_CHECK(slot.select());
            DxCtrlSelfCorrectionResult correction{};
            TW_DX_CHECK(DxCtrlGetSelfCorrectionResult(sn(), pn(), &correction));
            unsigned executionTime = 0;
            TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(sn(), pn(), &executionTime));

            tw::netagent::data::SelfCalibrationResultObject item;
            if (slot.standard) {
                signed char flags[kEnableFlagCount] = {};
                TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(sn(), pn(), flags, kEnableFlagCount));
                item.StandardMode = true;
                // The standard mode takes its availability from the enable list, flag 15 of 16,
                // while the other slots take it from the active byte of their own target record.
                item.Availability = flags[kStandardModeFlag] != 0 ? 1 : 0;
            } else {
                DxCtrlSelfCorrectionTarget target{};
                TW_DX_CHECK(DxCtrlGetSelfCorrectionTarget(sn(), pn(), &target));
                item.StandardMode = false;
                item.Index = slot.index;
                item.TargetID = target.targetID;
                item.Availability = target.active != 0 ? 1 : 0;
                // P, Q and R are passed on just for a correction without error. A failed one still
                // yields an item, with its error as ResultCode and no measurement from here.
                if (correction.error == 0) {
                    item.MeasurementData.items.value.push_back(
                        MeasurementsWithPQR(255, 255, 255, correction.P, correction.Q, correction.R));
                    item.MeasurementData.items.present = true;
                }
            }
            item.Date.clear();
            item.UsageTime = executionTime;
            item.ResultCode = correction.error;
            result.items.value.push_back(item);
            result.items.present = true;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        logError(*this, "%s(%s) Cannot get SelfCorrection result %?i.", e.code());
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Gathers the enable list, the skip row and the schedule first, lets applyEntries change the two
// lists in memory along with its own device writes, then writes them back. A null command is
// refused before it is dereferenced.
int MonitorControlSelfCorrection::executePostProcess(tw::netagent::data::RemoteCommand::Response* command)
{
    if (command == nullptr)
        return kDeviceFailure;
    const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
    try {
        ColorModeKeeper keeper(this);
        PostProcessWork work;
        // Sized before the call because the device fills the vector through a raw pointer and
        // needs room for all 16 flags.
        work.enable.assign(kEnableFlagCount, 0);
        TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(sn(), pn(), work.enable.data(), kEnableFlagCount));
        const std::vector<std::vector<signed char>> table = DxCtrlGetModeSkipAll(sn(), pn());
        if (table.empty())
            TW_DX_CHECK(kDeviceFailure);
        // The first row is the starting point for every port: positions that no entry names keep
        // its flags, and the finished row is later copied to each port.
        work.skipRow = table.front();
        // A schedule that does not fit is refused here, before anything is written.
        DxCtrlSelfCalibrationSchedule schedule{};
        TW_DX_CHECK(ScheduleWithSelfCalibrationSchedule(configuration.SelfCalibrationSchedule.value, schedule));

        applyEntries(configuration, work);

        writeSkipRowForAllPorts(work.skipRow);
        keeper.validate(work.skipRow);
        TW_DX_CHECK(DxCtrlSetSelfCalibrationSchedule(sn(), pn(), schedule));
        // Set after applyEntries, so the configuration's standard-mode choice replaces whatever an
        // entry left in flag 15.
        work.enable[kStandardModeFlag] = configuration.StandardModeCalibration.value != 0 ? 1 : 0;
        TW_DX_CHECK(DxCtrlSetEnableSelfCalibrationMode(sn(), pn(), work.enable.data(), kEnableFlagCount));
        TW_DX_CHECK(DxCtrlSetKeyLockState(sn(), pn(), KeyLockStateFromValue(configuration.KeyLock.value)));
    } catch (const tw::netagent::DxErrorException& e) {
        logError(*this, "%s(%s) Failed to execute post process %?i.", e.code());
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Returns an empty string on failure or an unusable length, which the caller treats as having no
// profile.
std::string MonitorControlSelfCorrection::profileDataText(const std::string& settingsXml, unsigned index)
{
    // The first call passes no buffer and only obtains the length; the second fills a buffer of
    // that size.
    unsigned long length = 0;
    if (tw::profile::CreateProfileDataForStandardMode(sn(), pn(), settingsXml.c_str(), index, nullptr, &length,
                                                      false) != 0)
        return {};
    if (length == 0 || length > kMaxProfileTextBytes)
        return {};
    // The extra zero byte ends the text even if the data fills the whole length: 100 bytes get a
    // buffer of 101. The string built from it stops at the first zero.
    std::vector<char> buffer(length + 1, '\0');
    if (tw::profile::CreateProfileDataForStandardMode(sn(), pn(), settingsXml.c_str(), index, buffer.data(), &length,
                                                      false) != 0)
        return {};
    return std::string(buffer.data());
}

int MonitorControlSelfCorrection::getCalibrationModeResult(tw::MonitorConfiguration& configuration,
                                                           tw::CorrelationInfo&, tw::CalibrationModeResult& result,
                                                           unsigned*)
{
    try {
        ColorModeKeeper keeper(this);
        const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
        // Serialised once, before the loop, because the same settings text serves every index.
        const std::string settingsXml = configuration.ColorModeSettings.value.toXMLString(true, true);
        const unsigned count = standardModeCount();
        for (unsigned index = 0; index < count; ++index) {
            // This lookup may itself talk to the monitor and raise, so it belongs inside the try
            // block. Positions with no entry, or with one marked unavailable, produce no item.
            const tw::ColorModeSettingsObject* entry = standardModeEntry(entries, index);
            if (entry == nullptr || entry->Availability.value == 0)
                continue;
            tw::CalibrationModeResultObject object;
            object.Type = {kStandardType, true};
            object.Index = {index, true};
            std::string name;
            TW_DX_CHECK(getModeNameAtIndex(name, index));
            object.Name = {name, true};
            // Profile data is optional: if the text is empty or does not parse, the item is still
            // reported with its type, index and name.
            const std::string text = profileDataText(settingsXml, index);
            tw::ProfileData profile;
            if (!text.empty() && profile.parseXMLString(text))
                object.ProfileData = {profile, true};
            result.items.value.push_back(object);
            result.items.present = true;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
