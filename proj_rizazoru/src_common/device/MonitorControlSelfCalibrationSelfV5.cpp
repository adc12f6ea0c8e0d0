/*
 * Drives a monitor's self-calibration slots through preparing, cancelling, status and result
 * reading. The library works on one selected slot at a time, so each operation selects a target
 * index before it touches that slot's target, result or time. Progress is kept in the monitor
 * itself, as the marker in a target's ID and the error in its result. Preparing writes both, and
 * the status query later judges the errors first and the applied marker after them. Library
 * failures travel as DxErrorException inside the operations and leave them as return codes.
 */
#include "device/MonitorControlSelfCalibrationSelfV5.h"

#include <algorithm>

#include <Poco/DateTime.h>
#include <Poco/Format.h>

#include "device/CalDataRecords.h"
#include "device/DataRecords.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/LibraryRecords.h"
#include "device/LocalClockTime.h"
#include "device/ResultCheck.h"
#include "device/V5Handle.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

// More targets than any monitor has; a larger count is not trusted.
constexpr int kMaxTargets = 64;

// The text is appended to a format that already takes product and serial, so it must hold exactly
// one integer placeholder, for the code.
void logError(const std::string& product, const std::string& serial, const char* text, int code)
{
    DeviceLogStream().error() << kMonitorLogPrefix << Poco::format(std::string("%s(%s) ") + text, product, serial, code)
                              << std::endl;
}

// A field with all bits set counts as no time. The remaining values must form a real calendar
// date, so 30 February is refused too.
bool isValidTime(const DxCtrlSelfCalibrationClockTime& t)
{
    return t.year != 0xFFFF && t.month != 0xFF && t.day != 0xFF && t.hour != 0xFF && t.minute != 0xFF &&
           Poco::DateTime::isValid(t.year, t.month, t.day, t.hour, t.minute, 0);
}

// The present flag is set together with the first item, so a list that received no measurement
// stays absent.
void appendMeasurement(tw::MeasurementData& data, unsigned r, unsigned g, unsigned b, const colour& c)
{
    data.items.value.push_back(MeasurementsWithXYZ(r, g, b, c.X, c.Y, c.Z));
    data.items.present = true;
}

} // namespace

// A negative count becomes 0, so loops over targets do nothing, and a count of 100 becomes 64. The
// result also sizes the pairing vectors.
int MonitorControlSelfCalibrationSelfV5::targetCount()
{
    return std::clamp(DxCtrlGetSelfTargetCount(s(), p()), 0, kMaxTargets);
}

// Unpacks the monitor's mask into one signed char per entry: 0 to 9 for colour modes and 10 for
// the standard mode. A failed read raises, so callers don't mistake it for a table with everything
// disabled.
std::vector<signed char> MonitorControlSelfCalibrationSelfV5::readEnableTable()
{
    std::uint16_t mask = 0;
    TW_DX_CHECK(DxCtrlGetSelfTargetEnable(s(), p(), &mask));
    std::vector<signed char> table(kEnableEntries, 0);
    GetTargetEnablesSettingWithSelfTargetEnableFlagsCombination(mask, table.data());
    return table;
}

// Replaces the whole mask, so the caller must supply all 11 entries, including those it does not
// mean to change.
void MonitorControlSelfCalibrationSelfV5::writeEnableTable(const std::vector<signed char>& table)
{
    TW_DX_CHECK(DxCtrlSetSelfTargetEnable(s(), p(), CreateSelfTargetEnableFlagsCombination(table)));
}

// Returns the target of the slot selected last. The caller takes over the handle and has to
// release it, which the callers here do through TargetV5Handle.
DxCtrlSelfCalTargetV5 MonitorControlSelfCalibrationSelfV5::currentTarget()
{
    DxCtrlSelfCalTargetV5 target = DxCtrlGetCurrentSelfCalTargetV5(s(), p());
    if (!target)
        TW_DX_CHECK(kDeviceFailure);
    return target;
}

// Follows the same rule as currentTarget: select the slot first, and release the handle
// afterwards.
DxCtrlSelfCalResultV5 MonitorControlSelfCalibrationSelfV5::currentResult()
{
    DxCtrlSelfCalResultV5 result = DxCtrlGetCurrentSelfCalResultV5(s(), p());
    if (!result)
        TW_DX_CHECK(kDeviceFailure);
    return result;
}

// Also reads the selected slot and leaves the release to the caller.
DxCtrlSelfCalResultSettingV5 MonitorControlSelfCalibrationSelfV5::currentResultSetting()
{
    DxCtrlSelfCalResultSettingV5 setting = DxCtrlGetCurrentSelfCalResultSettingV5(s(), p());
    if (!setting)
        TW_DX_CHECK(kDeviceFailure);
    return setting;
}

// Raises on failure instead of returning 0, so an unreadable target is not taken for one with an
// ordinary ID.
std::uint16_t MonitorControlSelfCalibrationSelfV5::targetID(DxCtrlSelfCalTargetV5 target)
{
    std::uint16_t id = 0;
    TW_DX_CHECK(DxCtrlSelfCalTargetV5GetIDInt16(target, &id));
    return id;
}

// Replaces the result of the selected slot with a new object, so measurements of an earlier run do
// not survive. The caller must have selected the slot.
void MonitorControlSelfCalibrationSelfV5::storeNotExecutedResult()
{
    ResultV5Handle result(DxCtrlCreateSelfCalResultV5(s(), p()));
    if (!result)
        TW_DX_CHECK(kDeviceFailure);
    // The cast turns 0xFFFFFFFF into -1 for the library's signed error; readers cast it back
    // before comparing with kNotExecuted.
    TW_DX_CHECK(DxCtrlSelfCalResultV5SetError(result.get(), static_cast<std::int32_t>(kNotExecuted)));
    TW_DX_CHECK(DxCtrlSetCurrentSelfCalResultV5(s(), p(), result.get()));
    TW_DX_RELEASE(result);
}

// With four targets and two modes the pairing is 0, 1, 0xFFFFFFFF, 0xFFFFFFFF. The same value that
// marks a result as not executed stands for unpaired here.
void MonitorControlSelfCalibrationSelfV5::writeDefaultPairing()
{
    const int targets = targetCount();
    const int modes = DxCtrlGetModeCount(s(), p());
    std::vector<std::uint32_t> pairing(static_cast<std::size_t>(targets), kNotExecuted);
    for (int i = 0; i < targets && i < modes; ++i)
        pairing[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    TW_DX_CHECK(DxCtrlSetSelfTargetPairing(s(), p(), pairing.data(), targets));
}

// The limit is exclusive: with 8, index 7 passes and index 8 raises kDeviceOutOfRange. An empty
// list passes even when the limit is 0.
void MonitorControlSelfCalibrationSelfV5::checkEntryIndices(const tw::MonitorConfiguration& configuration,
                                                            std::size_t limit) const
{
    // An entry past the enable table, the monitor's targets or the skip row would write a neighbour's
    // flags or fail half-way through a command already partly applied.
    for (const auto& entry : configuration.ColorModeSettings.value.items.value)
        if (entry.Index.value >= limit)
            TW_DX_CHECK(kDeviceOutOfRange);
}

// With all false this asks whether some target has the ID; with all true, whether each one has it.
// A library failure answers false in both cases instead of raising. The search moves the slot
// selection, so callers must select again afterwards.
bool MonitorControlSelfCalibrationSelfV5::existsTargetWithIndex(unsigned id, bool all)
{
    const int targets = targetCount();
    for (int i = 0; i < targets; ++i) {
        if (IsDeviceFailure(DxCtrlSetSelfTargetIndex(s(), p(), i)))
            return false;
        DxCtrlSelfCalTargetV5 target = DxCtrlGetCurrentSelfCalTargetV5(s(), p());
        if (!target)
            return false;
        std::uint16_t value = 0;
        const int code = DxCtrlSelfCalTargetV5GetIDInt16(target, &value);
        // Released before the code is examined, so none of the returns below can leak the target.
        DxCtrlReleaseSelfCalTargetV5(target);
        if (IsDeviceFailure(code))
            return false;
        if (!all && value == id)
            return true;
        if (all && value != id)
            return false;
    }
    // Reaching the end means no match was found when searching for one, or no mismatch when
    // testing all. With no targets the answer is therefore true for all and false otherwise.
    return all;
}

// Reads the slots of the colour modes and then the standard slot, giving one entry for each.
// Entries gathered before a failure stay in the result, so the return code decides whether the
// list is complete.
int MonitorControlSelfCalibrationSelfV5::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result)
{
    result.items.value.clear();
    result.items.present = true;
    try {
        // Only modes that have a target and an enable entry are read.
        const int modes = std::min({DxCtrlGetModeCount(s(), p()), targetCount(), static_cast<int>(kColourTargets)});
        std::vector<std::int32_t> indices;
        for (int i = 0; i < modes; ++i)
            indices.push_back(i);
        // The standard target goes last, so for colour modes the position in this list equals both
        // the slot index and the enable-table index.
        indices.push_back(kStandardTarget);
        const std::vector<signed char> enables = readEnableTable();

        for (std::size_t position = 0; position < indices.size(); ++position) {
            const std::int32_t index = indices[position];
            // The reads that follow take no index and refer to this selection.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), index));
            ResultV5Handle object(currentResult());
            DxCtrlSelfCalibrationClockTime time{};
            unsigned executionTime = 0;
            std::int32_t error = 0;
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(s(), p(), &time));
            TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(s(), p(), &executionTime));
            TW_DX_CHECK(DxCtrlSelfCalResultV5GetError(object.get(), &error));

            tw::netagent::data::SelfCalibrationResultObject entry;
            // The standard slot is reported without target ID, index or measurements, and its flag
            // comes from its own enable entry.
            if (index == kStandardTarget) {
                entry.StandardMode = true;
                entry.Availability = enables[kStandardEnable] == 1 ? 1 : 0;
            } else {
                TargetV5Handle target(currentTarget());
                entry.TargetID = targetID(target.get());
                TW_DX_RELEASE(target);
                entry.Index = static_cast<unsigned>(index);
                entry.Availability = enables[position] == 1 ? 1 : 0;
                // Colours are read only after a run without error; otherwise the entry carries
                // just the code.
                if (error == 0) {
                    colour white{}, red{}, green{}, blue{};
                    TW_DX_CHECK(DxCtrlSelfCalResultV5GetWhite(object.get(), &white));
                    TW_DX_CHECK(DxCtrlSelfCalResultV5GetRed(object.get(), &red));
                    TW_DX_CHECK(DxCtrlSelfCalResultV5GetGreen(object.get(), &green));
                    TW_DX_CHECK(DxCtrlSelfCalResultV5GetBlue(object.get(), &blue));
                    appendMeasurement(entry.MeasurementData, 255, 255, 255, white);
                    appendMeasurement(entry.MeasurementData, 255, 0, 0, red);
                    appendMeasurement(entry.MeasurementData, 0, 255, 0, green);
                    appendMeasurement(entry.MeasurementData, 0, 0, 255, blue);
                }
            }
            TW_DX_RELEASE(object);
            // An invalid time leaves Date unset, so no made-up date is reported.
            if (isValidTime(time))
                entry.Date = tw::netagent::GetDateTimeString(
                    Poco::DateTime(time.year, time.month, time.day, time.hour, time.minute, 0));
            // An execution time with all bits set means there is none, and is reported as 0.
            entry.UsageTime = executionTime == kNotExecuted ? 0 : executionTime;
            // A stored error of -1 becomes 0xFFFFFFFF here, which equals kNotExecuted.
            entry.ResultCode = static_cast<std::uint32_t>(error);
            result.items.value.push_back(std::move(entry));
        }
    } catch (const tw::netagent::DxErrorException& e) {
        logError(product(), serial(), "Cannot get SelfCalibration result %?i.", e.code());
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Withdraws the pairing, prepares the listed slots and the standard slot, then writes the enable
// mask and the schedule. A failure stops at that step and does not undo earlier writes.
int MonitorControlSelfCalibrationSelfV5::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
                                                           unsigned* agentError)
{
    if (agentError)
        *agentError = 0;
    try {
        if (!command)
            TW_DX_CHECK(kDeviceFailure);
        const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
        const int targets = targetCount();
        // Must come before the first write. With 4 targets the limit is 4, with 20 it is 10,
        // because the enable table has no more colour entries.
        checkEntryIndices(configuration, std::min(static_cast<unsigned>(targets), kColourTargets));
        // A date the server did not send is now, on the monitor's local clock.
        const DxCtrlSelfCalibrationClockTime executionTime =
            command->ForceExecutionDate.present
                ? tw::netagent::GetSelfCalClockTimeFromDateTime(command->ForceExecutionDate.value)
                : LocalClockTimeNow();

        // All targets are unpaired while their contents change; the post-process or a cancel
        // writes the pairing back.
        std::vector<std::uint32_t> unpaired(static_cast<std::size_t>(targets), kNotExecuted);
        TW_DX_CHECK(DxCtrlSetSelfTargetPairing(s(), p(), unpaired.data(), targets));
        // Starts from zero instead of the monitor's mask, so a mode missing from the command ends
        // up disabled.
        std::vector<signed char> enables(kEnableEntries, 0);

        for (const auto& entry : configuration.ColorModeSettings.value.items.value) {
            const unsigned index = entry.Index.value;
            // Availability alone is not enough, because without a target setting there is nothing
            // to calibrate towards.
            const bool enabled = entry.TargetSetting.present && entry.Availability.value != 0;
            enables[index] = enabled ? 1 : 0;
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), static_cast<std::int32_t>(index)));
            // An enabled mode gets the server's target; any other keeps its own, only marked.
            TargetV5Handle target(enabled ? DxCtrlCreateSelfCalTargetV5(s(), p()) : currentTarget());
            if (!target)
                TW_DX_CHECK(kDeviceFailure);
            if (enabled) {
                // The conversion takes the address of a handle, so it gets a local copy and not
                // the owner's own member.
                DxCtrlSelfCalTargetV5 handle = target.get();
                TW_DX_CHECK(TargetV5WithTargetSetting(entry.TargetSetting.value, &handle));
            }
            // Disabled modes are marked as well, so the post-process finds the prepared marker on
            // every listed slot.
            TW_DX_CHECK(DxCtrlSelfCalTargetV5SetIDInt16(target.get(), kPreparedID));
            TW_DX_CHECK(DxCtrlSetCurrentSelfCalTargetV5(s(), p(), target.get()));
            TW_DX_RELEASE(target);
            // Stored while the same slot is still selected. From here on the status query reports
            // an enabled slot as not executed until its error changes.
            storeNotExecutedResult();
            if (enabled)
                TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(s(), p(), executionTime));
        }

        // The standard slot is prepared and enabled on every run, whatever the command lists, but
        // it gets no target marker.
        TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), kStandardTarget));
        storeNotExecutedResult();
        TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(s(), p(), executionTime));
        enables[kStandardEnable] = 1;
        // The mask is written after the slots, so a failure while preparing them leaves the
        // previous mask in force.
        writeEnableTable(enables);

        DxCtrlSelfCalibrationScheduleV2 schedule{};
        TW_DX_CHECK(ScheduleWithSelfCalibrationScheduleV2(configuration.SelfCalibrationSchedule.value, schedule));
        TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(s(), p(), schedule));
    } catch (const tw::netagent::DxErrorException& e) {
        logError(product(), serial(), "Failed to execute pre process %?i.", e.code());
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Marks the targets as cancelled and returns pairing, enable mask and schedule to an idle state.
// Unlike preparing, it catches only DxErrorException, so other exceptions reach the caller.
int MonitorControlSelfCalibrationSelfV5::executeCancelProcess(tw::netagent::data::RemoteCommand::Response*,
                                                              unsigned* agentError)
{
    if (agentError)
        *agentError = 0;
    // One applied target is enough to refuse the cancel. The refusal shows in agentError alone,
    // since the return code is still kDeviceOk and nothing has been changed.
    if (existsTargetWithIndex(kAppliedID, false)) {
        if (agentError)
            *agentError = tw::netagent::AgentErrorTargetAlreadyApplied;
        return kDeviceOk;
    }
    try {
        const int targets = targetCount();
        for (int i = 0; i < targets; ++i) {
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), i));
            TargetV5Handle target(currentTarget());
            // A target that already carries the marker is not written again.
            if (targetID(target.get()) != kCancelledID) {
                TW_DX_CHECK(DxCtrlSelfCalTargetV5SetIDInt16(target.get(), kCancelledID));
                TW_DX_CHECK(DxCtrlSetCurrentSelfCalTargetV5(s(), p(), target.get()));
            }
            TW_DX_RELEASE(target);
        }
        // The standard slot has no marker to change, so its error is set to 0 instead, which ends
        // its not-executed state.
        TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), kStandardTarget));
        ResultV5Handle result(currentResult());
        TW_DX_CHECK(DxCtrlSelfCalResultV5SetError(result.get(), 0));
        TW_DX_CHECK(DxCtrlSetCurrentSelfCalResultV5(s(), p(), result.get()));
        TW_DX_RELEASE(result);
        TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(s(), p(), LocalClockTimeNow()));

        // Restores the pairing that preparing had withdrawn.
        writeDefaultPairing();
        writeEnableTable(std::vector<signed char>(kEnableEntries, 0));
        DxCtrlSelfCalibrationScheduleV2 schedule{};
        // The schedule is read first, so that only its timing changes and the other fields keep
        // the monitor's values.
        TW_DX_CHECK(DxCtrlGetSelfCalibrationScheduleV2(s(), p(), &schedule));
        schedule.timing = 0;
        TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(s(), p(), schedule));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// Condenses the errors of the enabled slots into one status. The three pointers must not be null,
// since they are written at once. On a library failure they keep these initial values, so the
// status means something only when the return code is kDeviceOk.
int MonitorControlSelfCalibrationSelfV5::getSelfCalibrationStatus(tw::netagent::ResultCode* status,
                                                                  unsigned* selfCalibrationError, unsigned* agentError)
{
    *status = tw::netagent::ResultSucceeded;
    *selfCalibrationError = 0;
    *agentError = 0;
    try {
        const int targets = targetCount();
        const std::vector<signed char> enables = readEnableTable();
        const int modes = DxCtrlGetModeCount(s(), p());
        std::vector<std::int32_t> listed;
        // A mode counts only if it has both a target and an enable entry, the same bounds as in
        // the result read-back.
        for (int i = 0; i < modes && i < targets && i < static_cast<int>(kColourTargets); ++i)
            if (enables[static_cast<std::size_t>(i)] == 1)
                listed.push_back(i);
        if (enables[kStandardEnable] == 1)
            listed.push_back(kStandardTarget);

        // The errors are all collected before any is judged, because a slot that has not run
        // outranks a failed one: 5 and 0xFFFFFFFF together report not executed, while 0, 5 and 7
        // report a failure with 5.
        std::vector<std::uint32_t> errors;
        for (const std::int32_t index : listed) {
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), index));
            ResultV5Handle result(currentResult());
            std::int32_t error = 0;
            TW_DX_CHECK(DxCtrlSelfCalResultV5GetError(result.get(), &error));
            TW_DX_RELEASE(result);
            errors.push_back(static_cast<std::uint32_t>(error));
        }

        // Nothing enabled has nothing to report yet; so has any target that has not run.
        if (errors.empty() || std::find(errors.begin(), errors.end(), kNotExecuted) != errors.end()) {
            *status = tw::netagent::ResultSelfCalibrationNotExecuted;
            return kDeviceOk;
        }
        // Not-executed values have been ruled out above, so any nonzero error here is a real
        // failure. The first in slot order is the one reported.
        const auto failed = std::find_if(errors.begin(), errors.end(), [](std::uint32_t e) { return e != 0; });
        if (failed != errors.end()) {
            *status = tw::netagent::ResultSelfCalibrationFailed;
            *selfCalibrationError = *failed;
            return kDeviceOk;
        }
        // Reached only when each enabled slot succeeded. An applied marker then turns success into
        // the cancelled status with its agent error.
        if (existsTargetWithIndex(kAppliedID, false)) {
            *status = tw::netagent::ResultSelfCalibrationCanceled;
            *agentError = tw::netagent::AgentErrorTargetAlreadyApplied;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
