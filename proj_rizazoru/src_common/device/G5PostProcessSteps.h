// Steps the post-processes share: the working lists, the entries that fit them, and the closing writes.
#pragma once

#include <functional>
#include <vector>

#include "device/ColorModeKeeper.h"
#include "device/MonitorControl.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/MonitorConfiguration.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// What a post-process keeps while it applies the server's entries.
struct G5PostProcessLists {
    // 16 enable flags, entry 15 the standard mode's.
    std::vector<signed char> enable;
    // The first input port's skip flags, one per mode.
    std::vector<signed char> skip;
};

// The enable flags and the skip flags as the monitor holds them; raises kDeviceFailure when it reports no
// skip flags, before anything is written.
G5PostProcessLists ReadG5PostProcessLists(MonitorControl& control);

// Whether the entry's Index has a place in both lists; an entry that has not is left out and fails the command.
bool FitsG5PostProcessLists(const tw::ColorModeSettingsObject& entry, const G5PostProcessLists& lists);

// One copy of the skip flags for every supported input port; raises kDeviceNoInputPorts with no port or no flag.
void WriteSkipFlagsForAllPorts(const char* serial, const char* product, const std::vector<signed char>& flags);

// The closing writes of every generation: the skip flags for all ports, the keeper moved off a mode now
// skipped, the schedule (writeSchedule), the enable flags with entry 15 from StandardModeCalibration, the key lock.
void FinishG5PostProcess(MonitorControl& control, MonitorControl::ColorModeKeeper& keeper, G5PostProcessLists& lists,
                         const tw::MonitorConfiguration& configuration, const std::function<void()>& writeSchedule);

// A calibration entry of a preset-mode monitor, with its calibration preset (28 to 30).
using G5CalibrationEntryStep =
    std::function<void(const tw::ColorModeSettingsObject& entry, DxCtrlPresetMode preset, G5PostProcessLists& lists)>;

// The post-process of a preset-mode monitor (G5, G5Plus): one pass over the entries mapped onto the preset
// modes by their Index (names, skip flags, standard modes' parameters, saves), calibrationEntry for each
// calibration entry, then the closing writes with the first-form schedule. Raises on the first failure;
// kDeviceOutOfRange at the end when an entry did not fit the lists.
void RunPresetModePostProcess(MonitorControl& control, const tw::MonitorConfiguration& configuration,
                              const G5CalibrationEntryStep& calibrationEntry);

// Media emulation's second stage switched off where the monitor emulates and has it on.
void SwitchOffSecondMediaEmulation(const char* serial, const char* product);

// The six colour adjustments' hue and saturation (and, with lightness, their lightness) back to 0.
void ResetSixColours(const char* serial, const char* product, bool lightness);

} // namespace tw::rizazoru::device
