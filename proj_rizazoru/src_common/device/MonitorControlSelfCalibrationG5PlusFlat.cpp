/*
 * Addresses a monitor's self-calibration targets as one flat list, where a slot is a single index
 * and its preset part is unused. The selected index is state held by the monitor, so a select call
 * decides which target later reads and writes reach. Cancelling marks the targets, restores their
 * pairing with colour modes and switches the schedule off last.
 */
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {
namespace {

constexpr std::int32_t kNoTarget = -1;
constexpr std::uint32_t kUnpaired = 0xFFFFFFFFu;

} // namespace

std::vector<MonitorControlSelfCalibrationG5Family::TargetSlot> MonitorControlSelfCalibrationG5PlusFlat::targetSlots()
{
    // With three targets this yields {-1,0}, {-1,1} and {-1,2}; a count of zero yields an empty
    // list.
    std::vector<TargetSlot> slots;
    const int targets = saneCount(DxCtrlGetSelfTargetCount(sn(), pn()));
    for (std::int32_t i = 0; i < targets; ++i)
        slots.push_back({-1, i});
    return slots;
}

std::int32_t MonitorControlSelfCalibrationG5PlusFlat::selectSlot(const TargetSlot& slot)
{
    return DxCtrlSetSelfTargetIndex(sn(), pn(), slot.index);
}

std::int32_t MonitorControlSelfCalibrationG5PlusFlat::selectNoSlot()
{
    return DxCtrlSetSelfTargetIndex(sn(), pn(), kNoTarget);
}

void MonitorControlSelfCalibrationG5PlusFlat::leaveNoSlotSelected()
{
    // The selection is read first, so nothing is written when no target is selected.
    std::int32_t index = 0;
    TW_DX_CHECK(DxCtrlGetSelfTargetIndex(sn(), pn(), &index));
    if (index != kNoTarget)
        TW_DX_CHECK(selectNoSlot());
}

void MonitorControlSelfCalibrationG5PlusFlat::stopSchedule()
{
    // Reading the schedule first keeps its other fields when only timing is cleared.
    DxCtrlSelfCalibrationScheduleV2 schedule{};
    TW_DX_CHECK(DxCtrlGetSelfCalibrationScheduleV2(sn(), pn(), &schedule));
    schedule.timing = 0;
    TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(sn(), pn(), schedule));
}

void MonitorControlSelfCalibrationG5PlusFlat::cancelSteps(unsigned*)
{
    const int modes = saneCount(DxCtrlGetModeCount(sn(), pn()));
    const std::vector<TargetSlot> slots = targetSlots();
    markTargetsCancelled(slots, true);
    markStandardResultDone();
    // Target i pairs with colour mode i; targets past the modes stay unpaired.
    std::vector<std::uint32_t> pairing(slots.size(), kUnpaired);
    // Six targets and four modes give 0, 1, 2, 3 and two unpaired entries.
    for (std::size_t i = 0; i < pairing.size() && static_cast<int>(i) < modes; ++i)
        pairing[i] = static_cast<std::uint32_t>(i);
    TW_DX_CHECK(DxCtrlSetSelfTargetPairing(sn(), pn(), pairing.data(), static_cast<int>(pairing.size())));
    switchOffSchedule();
}

} // namespace tw::rizazoru::device
