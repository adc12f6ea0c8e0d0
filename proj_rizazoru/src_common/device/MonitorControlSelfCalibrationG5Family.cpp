/*
 * Carries out the status, cancel, pre-process and post-process sequences of G5 self-calibration
 * monitors. The monitor has one selected slot at a time, and target and result calls act on it, so
 * a slot, or none for the standard mode, must be selected before a record is read or written.
 * Steps raise on a failed library call, and runSteps turns that into the returned code. Derived
 * classes supply the slot list, the cancel steps and the callbacks that prepare a preset or finish
 * a calibration.
 */
#include "device/MonitorControlSelfCalibrationG5Family.h"

#include <algorithm>
#include <cmath>

#include <Poco/DateTime.h>
#include <Poco/Format.h>
#include <Poco/Timestamp.h>

#include "clock/Clock.h"
#include "device/ColorModeKeeper.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/LibraryRecords.h"
#include "device/LocalClockTime.h"
#include "device/ResultCheck.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

// More slots than any monitor has; a larger count is not trusted.
constexpr int kMaxSlots = 64;
constexpr const char* kCalibrationType = "Calibration";
// Gains this close to 1 count as untouched.
constexpr double kUnityGainTolerance = 1e-6;

// Now on the clock back end (the world's clock in tests), not the system's.
Poco::Timestamp clockNow()
{
    // Poco timestamps count microseconds: 1.5 ms on the clock becomes 1500.
    return Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(twqz::clock::nowMs() * 1000.0));
}

} // namespace

// A count of -1 becomes 0, so loops over it do not run, and 200 becomes 64.
int MonitorControlSelfCalibrationG5Family::saneCount(int count) { return std::clamp(count, 0, kMaxSlots); }

// The preset is the outer loop: two sub-indices give CAL1/0, CAL1/1, CAL2/0 and so on, six slots
// in all. Zero sub-indices give an empty list.
std::vector<MonitorControlSelfCalibrationG5Family::TargetSlot>
MonitorControlSelfCalibrationG5Family::presetSlots(int subIndices)
{
    std::vector<TargetSlot> slots;
    for (std::int32_t preset : kCalibrationPresets)
        for (std::int32_t sub = 0; sub < subIndices; ++sub)
            slots.push_back({preset, sub});
    return slots;
}

std::int32_t MonitorControlSelfCalibrationG5Family::selectSlot(const TargetSlot& slot)
{
    // The code is handed back unchecked because callers differ: existsTargetWithIndex turns a
    // failure into false, while the cancel steps raise.
    return DxCtrlSetSelfIndex(sn(), pn(), DxCtrlPresetMode{slot.preset}, slot.index);
}

std::int32_t MonitorControlSelfCalibrationG5Family::selectNoSlot()
{
    return DxCtrlSetSelfIndex(sn(), pn(), DxCtrlPresetMode{-1}, 0);
}

void MonitorControlSelfCalibrationG5Family::leaveNoSlotSelected()
{
    DxCtrlPresetMode preset{-1};
    int sub = 0;
    TW_DX_CHECK(DxCtrlGetSelfIndex(sn(), pn(), &preset, &sub));
    // Both parts must match the "none" pair (-1, 0); a leftover sub-index alone also causes a new
    // selection.
    if (preset.number != -1 || sub != 0)
        TW_DX_CHECK(selectNoSlot());
}

// The record is read first so that only the timing changes and the other schedule fields go back
// as they were.
void MonitorControlSelfCalibrationG5Family::stopSchedule()
{
    DxCtrlSelfCalibrationSchedule schedule{};
    TW_DX_CHECK(DxCtrlGetSelfCalibrationSchedule(sn(), pn(), &schedule));
    schedule.timing = 0;
    TW_DX_CHECK(DxCtrlSetSelfCalibrationSchedule(sn(), pn(), schedule));
}

DxCtrlSelfCalibrationTargetV3 MonitorControlSelfCalibrationG5Family::readTarget()
{
    DxCtrlSelfCalibrationTargetV3 target{};
    TW_DX_CHECK(DxCtrlGetSelfCalibrationTargetV3(sn(), pn(), &target));
    return target;
}

void MonitorControlSelfCalibrationG5Family::writeTarget(const DxCtrlSelfCalibrationTargetV3& target)
{
    TW_DX_CHECK(DxCtrlSetSelfCalibrationTargetV3(sn(), pn(), target));
}

DxCtrlSelfCalibrationResultV4 MonitorControlSelfCalibrationG5Family::readResult()
{
    DxCtrlSelfCalibrationResultV4 result{};
    TW_DX_CHECK(DxCtrlGetSelfCalibrationResultV4(sn(), pn(), &result));
    return result;
}

void MonitorControlSelfCalibrationG5Family::writeResult(const DxCtrlSelfCalibrationResultV4& result)
{
    TW_DX_CHECK(DxCtrlSetSelfCalibrationResultV4(sn(), pn(), result));
}

void MonitorControlSelfCalibrationG5Family::pauseAfterSwitch() { twqz::clock::wait(kSwitchPauseMs); }

int MonitorControlSelfCalibrationG5Family::getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode* status,
                                                                                unsigned* selfCalibrationError,
                                                                                unsigned* agentError)
{
    // Checked ahead of the writes below, so with any pointer null none of the outputs is touched.
    if (!status || !selfCalibrationError || !agentError)
        return kDeviceFailure;
    *status = tw::netagent::ResultSucceeded;
    *selfCalibrationError = 0;
    *agentError = 0;
    return runSteps([&] {
        // Without this, readResult would return the result of whichever slot an earlier operation
        // left selected, not the standard mode's.
        leaveNoSlotSelected();
        const std::uint16_t code = readResult().error;
        tw::netagent::ResultCode found = tw::netagent::ResultSucceeded;
        unsigned error = 0, agent = 0;
        // Tested before the general non-zero case, since 0xFFFF would otherwise be reported as a
        // failed calibration with that number as its error.
        if (code == kNotExecutedResult) {
            found = tw::netagent::ResultSelfCalibrationNotExecuted;
        } else if (code != 0) {
            found = tw::netagent::ResultSelfCalibrationFailed;
            error = code;
        } else if (existsTargetWithIndex(kAppliedTargetID, false)) {
            found = tw::netagent::ResultSelfCalibrationCanceled;
            agent = tw::netagent::AgentErrorTargetAlreadyApplied;
        }
        // The search leaves its last slot selected; a status query leaves none.
        if (code == 0)
            TW_DX_CHECK(selectNoSlot());
        // The outputs stay 0 until every call has succeeded.
        *status = found;
        *selfCalibrationError = error;
        *agentError = agent;
    });
}

// Selects the slots one after another and stops as soon as the answer is known, so the last slot
// visited stays selected and callers must select again. For targets 61000, 60000, 61000 and id
// 60000, the search for any match returns true at the second slot, and the search for all returns
// false at the first. A failed call also answers false in both modes.
bool MonitorControlSelfCalibrationG5Family::existsTargetWithIndex(unsigned id, bool all)
{
    const std::vector<TargetSlot> slots = targetSlots();
    if (slots.empty())
        return false;
    for (const TargetSlot& slot : slots) {
        if (IsDeviceFailure(selectSlot(slot)))
            return false;
        DxCtrlSelfCalibrationTargetV3 target{};
        if (IsDeviceFailure(DxCtrlGetSelfCalibrationTargetV3(sn(), pn(), &target)))
            return false;
        const bool matches = target.targetID == id;
        if (!all && matches)
            return true;
        if (all && !matches)
            return false;
    }
    // Getting here means no slot decided the matter: with all set each one matched, otherwise none
    // did.
    return all;
}

bool MonitorControlSelfCalibrationG5Family::cancelRefusedAsApplied(unsigned* agentError)
{
    if (!existsTargetWithIndex(kAppliedTargetID, false))
        return false;
    if (agentError)
        *agentError = tw::netagent::AgentErrorTargetAlreadyApplied;
    return true;
}

int MonitorControlSelfCalibrationG5Family::executeCancelProcess(tw::netagent::data::RemoteCommand::Response*,
                                                                unsigned* agentError)
{
    // Reset before anything else, because both the refusal below and cancelSteps may set it.
    if (agentError)
        *agentError = 0;
    if (cancelRefusedAsApplied(agentError))
        return kDeviceOk;
    // Without catchAll, only a DxErrorException becomes a return code; other exceptions reach the
    // caller.
    return runSteps([&] { cancelSteps(agentError); });
}

void MonitorControlSelfCalibrationG5Family::markTargetsCancelled(const std::vector<TargetSlot>& slots, bool switchOff)
{
    for (const TargetSlot& slot : slots) {
        TW_DX_CHECK(selectSlot(slot));
        DxCtrlSelfCalibrationTargetV3 target = readTarget();
        // With switchOff, a target that has the cancel mark but is still active does not count as
        // done and is written again.
        const bool marked = target.targetID == kCancelledTargetID && (!switchOff || target.active == 0);
        if (marked)
            continue;
        // Changed in the record just read, so the target's other values survive the cancel.
        target.targetID = kCancelledTargetID;
        if (switchOff)
            target.active = 0;
        writeTarget(target);
    }
}

void MonitorControlSelfCalibrationG5Family::markStandardResultDone()
{
    // After markTargetsCancelled the last target slot is still selected, and the code 0 would land
    // in that slot's result.
    TW_DX_CHECK(selectNoSlot());
    DxCtrlSelfCalibrationResultV4 result = readResult();
    result.error = 0;
    writeResult(result);
    TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(sn(), pn(), LocalClockTimeAt(clockNow())));
}

void MonitorControlSelfCalibrationG5Family::switchOffSchedule()
{
    // All 16 flags go to 0, the standard mode's at index 15 included.
    writeEnableFlags(std::vector<signed char>(kEnableFlagCount, 0));
    stopSchedule();
}

void MonitorControlSelfCalibrationG5Family::clearResult()
{
    // Unlike markStandardResultDone, which keeps the other fields, this zeroes the whole result.
    // The 0xFFFF code is what the status query later reports as not executed. The time is set by a
    // separate call, stampResultTime.
    DxCtrlSelfCalibrationResultV4 cleared{};
    cleared.error = kNotExecutedResult;
    writeResult(cleared);
}

void MonitorControlSelfCalibrationG5Family::stampResultTime(const DxCtrlSelfCalibrationClockTime& when)
{
    TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(sn(), pn(), when));
}

std::vector<signed char> MonitorControlSelfCalibrationG5Family::readEnableFlags()
{
    std::vector<signed char> flags(kEnableFlagCount, 0);
    TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(sn(), pn(), flags.data(), static_cast<int>(flags.size())));
    return flags;
}

void MonitorControlSelfCalibrationG5Family::writeEnableFlags(const std::vector<signed char>& flags)
{
    TW_DX_CHECK(DxCtrlSetEnableSelfCalibrationMode(sn(), pn(), flags.data(), static_cast<int>(flags.size())));
}

// An entry qualifies only if its index maps to a preset, its type is "Calibration" and the preset
// is in kCalibrationPresets. The last test also keeps the flag index computed in
// runPresetPreProcess within the list's first entries.
std::int32_t MonitorControlSelfCalibrationG5Family::calibrationPresetOf(const tw::ColorModeSettingsObject& entry)
{
    const std::int32_t preset = getPresetModeOfIndex(entry.Index.value).number;
    if (preset == -1 || entry.Type.value != kCalibrationType)
        return -1;
    if (std::find(kCalibrationPresets.begin(), kCalibrationPresets.end(), preset) == kCalibrationPresets.end())
        return -1;
    return preset;
}

void MonitorControlSelfCalibrationG5Family::resetUnityGainsIn(std::int32_t preset)
{
    TW_DX_CHECK(DxCtrlSetPresetMode(sn(), pn(), DxCtrlPresetMode{preset}));
    // The gains read next must belong to the new preset, so the switch gets its settle time first.
    pauseAfterSwitch();
    double red = 0, green = 0, blue = 0;
    TW_DX_CHECK(getGainAndEmulationMatrix(&red, &green, &blue, nullptr));
    const auto unity = [](double gain) { return std::fabs(gain - 1.0) < kUnityGainTolerance; };
    // All three must be near 1: gains of 1, 1 and 1.0000005 lead to a reset, while a single 0.99
    // leaves the 3D LUT alone. The preset stays switched on return.
    if (unity(red) && unity(green) && unity(blue))
        TW_DX_CHECK(DxCtrlReset(sn(), pn(), DXC_RESET_3DLUT));
}

void MonitorControlSelfCalibrationG5Family::prepareStandardMode(const DxCtrlSelfCalibrationClockTime& when)
{
    TW_DX_CHECK(selectNoSlot());
    clearResult();
    stampResultTime(when);
}

// Takes the flags by value and adds the standard mode's own flag to that copy. The standard result
// is cleared and stamped before the flags are written, and the schedule goes last, so a failure on
// the way leaves the monitor's old schedule in place.
void MonitorControlSelfCalibrationG5Family::finishPresetPreProcess(std::vector<signed char> flags,
                                                                   const DxCtrlSelfCalibrationClockTime& when,
                                                                   const tw::SelfCalibrationSchedule& schedule)
{
    // The prepare callbacks may have left a preset's slot selected, and clearResult would then
    // wipe that slot instead of the standard mode's result.
    TW_DX_CHECK(selectNoSlot());
    flags[kStandardModeFlag] = 1;
    clearResult();
    stampResultTime(when);
    writeEnableFlags(flags);
    DxCtrlSelfCalibrationSchedule record{};
    TW_DX_CHECK(ScheduleWithSelfCalibrationSchedule(schedule, record));
    TW_DX_CHECK(DxCtrlSetSelfCalibrationSchedule(sn(), pn(), record));
}

int MonitorControlSelfCalibrationG5Family::runPresetPreProcess(
    tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError,
    const std::function<bool(const tw::ColorModeSettingsObject&)>& enabled, const PresetPreparation& prepare,
    const std::function<void()>& earlier)
{
    if (agentError)
        *agentError = 0;
    // Outlives the failure handling: the monitor ends in its mode also after a failure.
    ColorModeKeeper keeper(this);
    return runSteps(
        [&] {
            // Raised inside the steps rather than returned, so a missing command is logged like
            // any other failure, and it must come before the dereference below.
            if (!command)
                TW_DX_CHECK(kDeviceFailure);
            const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
            // Computed once, so each prepared preset and the standard mode can get the same time.
            const DxCtrlSelfCalibrationClockTime when =
                tw::netagent::GetSelfCalClockTimeFromDateTime(command->ForceExecutionDate.value);
            if (earlier)
                earlier();
            TW_DX_CHECK(DxCtrlSetCalibrationAlertTime(sn(), pn(), 0));
            // Starting from the monitor's own list keeps the flags of modes for which the command
            // has no calibration entry.
            std::vector<signed char> flags = readEnableFlags();
            for (const tw::ColorModeSettingsObject& entry : configuration.ColorModeSettings.value.items.value) {
                const std::int32_t preset = calibrationPresetOf(entry);
                if (preset == -1)
                    continue;
                const bool on = enabled(entry);
                // The index is the distance from the first calibration preset: 29 - 28 = 1 for the
                // second one.
                flags[static_cast<std::size_t>(preset - kCalibrationPresets.front())] = on ? 1 : 0;
                prepare(entry, preset, on, when);
            }
            finishPresetPreProcess(flags, when, configuration.SelfCalibrationSchedule.value);
        },
        "Failed to execute pre process %?i.", true);
}

int MonitorControlSelfCalibrationG5Family::runPostProcess(
    tw::netagent::data::RemoteCommand::Response* command,
    const std::function<void(const tw::MonitorConfiguration&)>& steps)
{
    // Asked before the command is looked at, so repeating a finished post-process succeeds without
    // running the steps, even with a null command.
    if (existsTargetWithIndex(kAppliedTargetID, true))
        return kDeviceOk;
    if (command == nullptr)
        return kDeviceFailure;
    const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
    return runSteps([&] { steps(configuration); }, "Failed to execute post process %?i.", true);
}

int MonitorControlSelfCalibrationG5Family::runSteps(const std::function<void()>& steps, const char* failureText,
                                                    bool catchAll)
{
    try {
        steps();
    } catch (const tw::netagent::DxErrorException& e) {
        // Only this branch logs, as it alone has a device code to fill into the text.
        if (failureText)
            logFailure(failureText, e.code());
        return e.code();
    } catch (...) {
        if (!catchAll)
            throw;
        return kDeviceFailure;
    }
    return kDeviceOk;
}

void MonitorControlSelfCalibrationG5Family::logFailure(const char* text, int code) const
{
    // The two %s take product and serial, and the code goes to the placeholder in text, so text
    // must hold exactly one, and it must be for an integer.
    DeviceLogStream().error() << kMonitorLogPrefix
                              << Poco::format(std::string("%s(%s) ") + text, product(), serial(), code) << std::endl;
}

} // namespace tw::rizazoru::device
