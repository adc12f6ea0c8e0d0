// The self-calibration state helpers of TintwiseDIUtil: a fresh standard-mode result, the network-set target's status.
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/SelectedTarget.h"
#include "TintwiseDI/TintwiseDIUtil.h"

#include <memory>

#include "monitor/MonitorCall.h"
#include "twbase/PresetModeList.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// The target the management server places through the network agent.
constexpr uint16_t kNetworkTargetID = DXC_TARGET_ID_PREPARED;
// No result yet, as the 16-bit error field and as the result's error value.
constexpr uint16_t kNoResultField = 0xFFFF;
// Lies outside the 16-bit range of the older error field, so no stored error can be mistaken for
// it.
constexpr int32_t kNoResult = -1;
// The preset-list positions of the three calibration modes a network-set target can sit in.
constexpr std::size_t kNetworkPositions[] = {7, 8, 9};
// One more than the highest position above: reaching position 9 takes a list of 10. The two have
// to change together.
constexpr std::size_t kNetworkPositionsNeeded = 10;

// The release function is part of the handle's type, so the library object is released on each way
// out, including a failed check. A null pointer is not passed to it.
typedef std::unique_ptr<DxCtrlSelfCalTargetV5Object, decltype(&DxCtrlReleaseSelfCalTargetV5)> TargetHandle;
typedef std::unique_ptr<DxCtrlSelfCalResultV5Object, decltype(&DxCtrlReleaseSelfCalResultV5)> ResultHandle;

// Ownership goes to the caller with the returned handle. A null object ends in monitorFail, so
// callers use the handle without testing it.
ResultHandle currentResult(const char* s, const char* p)
{
    ResultHandle result(DxCtrlGetCurrentSelfCalResultV5(s, p), DxCtrlReleaseSelfCalResultV5);
    if (!result)
        monitorFail(vora::kErrorGeneral);
    return result;
}

// The stored result's error: -1 while the target has not produced one.
int32_t resultError(const char* s, const char* p, bool fifthGeneration)
{
    if (fifthGeneration) {
        ResultHandle result = currentResult(s, p);
        int32_t error = kNoResult;
        dxCheckRead(DxCtrlSelfCalResultV5GetError(result.get(), &error));
        return error;
    }
    DxCtrlSelfCalibrationResultV4 record{};
    dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &record));
    // The 16-bit marker is 65535 as a plain number. Without this mapping it would differ from -1,
    // and GetStatusOfNetworkSetting would report a result as present.
    return record.error == kNoResultField ? kNoResult : record.error;
}

// Reads the target currently selected, so the caller has to make its selection first.
uint16_t v3TargetID(const char* s, const char* p)
{
    DxCtrlSelfCalibrationTargetV3 target{};
    dxCheckRead(DxCtrlGetSelfCalibrationTargetV3(s, p, &target));
    return target.targetID;
}

// Probes the colour-mode monitor's targets in turn; the selection is cleared when one matches.
bool findNetworkTargetByIndex(const char* s, const char* p)
{
    // A count of 0 or less skips the loop and reports no match.
    const int count = DxCtrlGetSelfTargetCount(s, p);
    for (int i = 0; i < count; ++i) {
        // The identifier can be read only for the selected target, which is why each probe selects
        // before it reads.
        DxCtrlSetSelfTargetIndex(s, p, i);
        if (selectedSelfCalibrationTargetID(s, p) == kNetworkTargetID) {
            DxCtrlSetSelfTargetIndex(s, p, -1);
            return true;
        }
    }
    return false;
}

// Probes the preset-mode monitor's three calibration modes in turn; deselects when one matches.
bool findNetworkTargetByPreset(const char* s, const char* p, const std::vector<DxCtrlPresetMode>& list)
{
    const int selfIndices = DxCtrlGetSelfIndexCount(s, p);
    // The list is indexed without a check here; the caller has to make sure it holds at least
    // kNetworkPositionsNeeded entries, and GetStatusOfNetworkSetting does.
    for (std::size_t position : kNetworkPositions) {
        DxCtrlSetSelfIndex(s, p, list[position], 0);
        if (v3TargetID(s, p) != kNetworkTargetID)
            continue;
        // The number of self indices decides how to deselect: with two or more, preset mode -1 is
        // selected, otherwise control goes to the standard mode. ResetStandardModeResult draws the
        // same line at 2.
        if (selfIndices >= 2)
            dxCheck(DxCtrlSetSelfIndex(s, p, DxCtrlPresetMode{-1}, 0));
        else
            DxCtrlSetSelfCalibrationControlColorMode(s, p, DXC_SELFCAL_MODE_STANDARD);
        return true;
    }
    return false;
}

// All zeros stand for no scheduled time, which is also what a monitor with neither schedule
// interface gets.
struct ScheduledTime {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// When the pending target runs, from whichever schedule interface the monitor has.
ScheduledTime scheduledTime(const char* s, const char* p)
{
    ScheduledTime t;
    if (DxCtrlSupportedSelfCalibrationSchedule(s, p)) {
        DxCtrlSelfCalibrationSchedule r{};
        dxCheckRead(DxCtrlGetSelfCalibrationSchedule(s, p, &r));
        t = {r.nextYear, r.nextMonth, r.nextDay, r.fields[3], r.fields[4]};
    } else if (DxCtrlSupportedSelfCalibrationScheduleV2(s, p)) {
        DxCtrlSelfCalibrationScheduleV2 r{};
        dxCheckRead(DxCtrlGetSelfCalibrationScheduleV2(s, p, &r));
        t = {r.year, r.month, r.day, r.hour, r.minute};
    }
    return t;
}

} // namespace

// Also used by the configuration helpers to tell whether a result is already in the monitor. It
// changes no selection, so the answer depends on what the caller selected before.
uint16_t selectedSelfCalibrationTargetID(const char* s, const char* p)
{
    if (!DxCtrlSupportedSelfCalibrationV5(s, p))
        return v3TargetID(s, p);
    // The handle releases the target object when the function returns or a check fails; only the
    // identifier is copied out.
    TargetHandle target(DxCtrlGetCurrentSelfCalTargetV5(s, p), DxCtrlReleaseSelfCalTargetV5);
    if (!target)
        monitorFail(vora::kErrorGeneral);
    uint16_t id = 0;
    dxCheckRead(DxCtrlSelfCalTargetV5GetIDInt16(target.get(), &id));
    return id;
}

// The order matters: the standard mode is selected first, because the result calls that follow
// work on the current selection. Then the error is set to 0, and last come the result's time and
// the execution time. A monitor without self-calibration returns 0 unchanged.
int ResetStandardModeResult(const std::string& serial, const std::string& product)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedSelfCalibration(s, p))
            return 0;
        // Only a preset-mode monitor with fewer than two self indices is switched through the
        // control colour mode; the rest select target index -1.
        if (!isColourModeMonitor(s, p) && DxCtrlGetSelfIndexCount(s, p) < 2)
            dxCheck(DxCtrlSetSelfCalibrationControlColorMode(s, p, DXC_SELFCAL_MODE_STANDARD));
        else
            dxCheck(DxCtrlSetSelfTargetIndex(s, p, -1));
        if (DxCtrlSupportedSelfCalibrationV5(s, p)) {
            // The present result is fetched, changed and written back, so its other contents
            // survive. Setting the error changes only the object held here until the write that
            // follows.
            ResultHandle result = currentResult(s, p);
            dxCheck(DxCtrlSelfCalResultV5SetError(result.get(), 0));
            dxCheck(DxCtrlSetCurrentSelfCalResultV5(s, p, result.get()));
        } else {
            DxCtrlSelfCalibrationResultV4 record{};
            dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &record));
            record.error = 0;
            DxCtrlSetSelfCalibrationResultV4(s, p, record);
        }
        // The time stamp comes from the monitor's own clock, not from the computer's.
        DxCtrlSelfCalibrationClockTime clock{};
        dxCheckRead(DxCtrlGetSelfCalibrationClockTime(s, p, &clock));
        dxCheck(DxCtrlSetSelfCalibrationResultTime(s, p, clock));
        // The execution time is recorded in hours of use, taken from the monitor's usage counter
        // rather than from the calendar.
        DxCtrlUsageTime usage{};
        dxCheckRead(DxCtrlGetUsageTime(s, p, &usage));
        dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, usage.hours));
        return 0;
    });
}

// Without self-calibration the call returns 0 and none of the outputs is written, so callers
// should initialise them. Otherwise all seven are written together at the end, and none of the
// pointers may be null.
int GetStatusOfNetworkSetting(const std::string& serial, const std::string& product, bool* targetMissing,
                              bool* resultPresent, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                              uint16_t* minute)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedSelfCalibration(s, p))
            return 0;
        bool found = false;
        int32_t error = kNoResult;
        if (isColourModeMonitor(s, p)) {
            found = findNetworkTargetByIndex(s, p);
            if (found)
                error = resultError(s, p, DxCtrlSupportedSelfCalibrationV5(s, p) != 0);
        } else {
            // The list is needed because a preset-mode monitor is probed by preset mode, not by a
            // running target index.
            const std::vector<DxCtrlPresetMode> list = twbase::PresetModeList(serial, product);
            // A list without the three calibration positions is refused before any probe.
            if (list.size() < kNetworkPositionsNeeded)
                monitorFail(vora::kErrorGeneral);
            found = findNetworkTargetByPreset(s, p, list);
            if (found)
                error = resultError(s, p, false);
        }
        const bool missing = !found;
        // A missing target counts as having its result. Missing gives true, true and a zero time;
        // found with error -1 gives false, false and the scheduled time; found with error 0 gives
        // false, true and a zero time.
        const bool present = missing || error != kNoResult;
        // The schedule is read only for a target still waiting to run; in the other cases the
        // monitor is not asked.
        const ScheduledTime t = missing || present ? ScheduledTime() : scheduledTime(s, p);
        *targetMissing = missing;
        *resultPresent = present;
        *year = t.year;
        *month = t.month;
        *day = t.day;
        *hour = t.hour;
        *minute = t.minute;
        return 0;
    });
}

} // namespace TintwiseDIUtil
