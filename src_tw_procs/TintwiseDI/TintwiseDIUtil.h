// Monitor-settings helpers over monitor control and the built-in sensor's correlation, for the second front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"

class CalibrationModeResult;
class ColorModeSetting;
class CorrelationInfo;
class MonitorConfiguration;
class MonitorParameter;
class ParameterSetting;
class SelfCalibrationSchedule;
class SelfResult;
class SelfTarget;

// Every helper names the monitor by serial, then product, and passes both on in that order.
// An int result is 0 or a 32-bit failure code: a library write answering 0x80000006 or
// 0x80000007 passes, a read answering them has no value and fails as the plug-in's monitor
// failure (0x80000001); any other negative result ends the helper and is returned as it came.
// What a helper changed before a failure stays changed.
namespace TintwiseDIUtil {

// ---- Colour-mode selection and naming ----
// Position of the preset in the monitor's preset-mode list; the list size when it is not listed.
unsigned GetColorModeIndexToPresetMode(const std::string& serial, const std::string& product, DxCtrlPresetMode preset);
int GetColorModeIndex(const std::string& serial, const std::string& product, unsigned* index);
// Saves the current mode first when asked (calibration store for a calibration mode, standard
// store otherwise), switches and lets the monitor settle for 500 ms. A preset-mode index past the
// list is refused with 0x80000001 before anything changes.
int SetColorModeIndex(const std::string& serial, const std::string& product, unsigned index, bool save);
// Whether the current mode is a calibration mode; a failed query throws dxerror_exception.
bool isCALMode(const std::string& serial, const std::string& product);
int GetPresetModeForCurrentSignal(const std::string& serial, const std::string& product, DxCtrlPresetMode* out);
// On a preset-mode monitor the index is not used: the current mode's name is read or written.
// A monitor whose name size leaves no room for a name (1 byte or less) fails with 0x80000000.
int GetColorModeName(const std::string& serial, const std::string& product, unsigned index, std::string& name);
// A name longer than the monitor holds is cut to fit, never inside a UTF-8 character.
int SetColorModeName(const std::string& serial, const std::string& product, unsigned index, const std::string& name);

// ---- Colour-mode availability (one entry per colour mode, true when selectable) ----
int GetColorModeAvailabilities(const std::string& serial, const std::string& product, std::vector<bool>& available);
// Writes the same skip row for every input port; no ports or an empty list: TWCode::kErrorNoSkipRows.
int SetColorModeAvailabilities(const std::string& serial, const std::string& product,
                               const std::vector<bool>& available);

// ---- Parameter setters (0 without a call when there is nothing to set) ----
int SetParameterWhitePoint(const std::string& serial, const std::string& product, DxCtrlColorTemperatureIndex index);
int SetParameterGamma(const std::string& serial, const std::string& product, DxCtrlGammaIndex index);
int SetParameterHLGSystemGammaEnable(const std::string& serial, const std::string& product, signed char enable);
int SetParameterHLGSystemGammaValue(const std::string& serial, const std::string& product, DxCtrlHLGSystemGamma value);
int SetParameterHLGSystemGammaClippingValue(const std::string& serial, const std::string& product, bool on);
int SetParameterGamut(const std::string& serial, const std::string& product, DxCtrlGamutIndex index);
int SetParameterGamutClipping(const std::string& serial, const std::string& product, bool on);
// A luminance in cd/m2 on a candela monitor, else a percentage of the brightness-step range.
// A step range whose first value is 0 or less fails with 0x80000000 and writes nothing.
int GetParameterBrightness(const std::string& serial, const std::string& product, bool* isCandela, unsigned* value);
int SetParameterBrightness(const std::string& serial, const std::string& product, unsigned value);

// ---- Index lists: 0x80000000 and the list untouched when the monitor has none ----
int GetGammaIndexList(const std::string& serial, const std::string& product, std::vector<DxCtrlGammaIndex>& list);
int GetWhitePointIndexList(const std::string& serial, const std::string& product,
                           std::vector<DxCtrlColorTemperatureIndex>& list);
int GetGamutIndexList(const std::string& serial, const std::string& product, std::vector<DxCtrlGamutIndex>& list);

// ---- Media-emulation slots (0 at once on a monitor without media emulation) ----
// -1: no emulation selected.
int GetEmulationIndex(const std::string& serial, const std::string& product, int* index);
int SetEmulationIndex(const std::string& serial, const std::string& product, int index);
int ResetEmulationData(const std::string& serial, const std::string& product);
// Stores only the slot that is selected now; another slot is left alone.
int SaveEmulationData(const std::string& serial, const std::string& product, int slot);
int SwitchOffGamutWarning(const std::string& serial, const std::string& product);

// ---- Monitor parameter (gains normalised to a largest gain of 1 on the two models that need it) ----
int GetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter* out);
int SetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter in);

// Hue, saturation and, where the monitor has it, lightness of the six colours to their midpoints.
int Reset6Colors(const std::string& serial, const std::string& product);

// ---- Predicates ----
bool SupportFirmware(const std::string& serial, const std::string& product);
bool GetRangeExtensionEnable(const std::string& serial, const std::string& product);

// ---- One colour mode (the output is written only after a whole read) ----
// The type strings of SetColorModeType.
constexpr const char* kTypeCalibration = "Calibration";
constexpr const char* kTypeStandard = "Standard";
// The current mode. Reading a calibration mode clears its alert time and centres its six colours.
int GetColorModeSetting(const std::string& serial, const std::string& product, ColorModeSetting* out);
// Saves the current mode, switches to that index and reads it.
int GetColorModeSettingWithModeIndex(const std::string& serial, const std::string& product, int index,
                                     ColorModeSetting* out);
// Selects the setting's mode (saving the current one) and writes its kind, name and parameters.
int SetColorModeSetting(const std::string& serial, const std::string& product, const ColorModeSetting& setting);
int GetParameterSetting(const std::string& serial, const std::string& product, ParameterSetting* out);
int SetParameterSetting(const std::string& serial, const std::string& product, const ParameterSetting& setting);
// Turns the current mode of a colour-mode monitor into a calibration or a standard mode; any
// other monitor, type or a mode that has the type already: 0 with nothing done.
int SetColorModeType(const std::string& serial, const std::string& product, const std::string& type);
// Pairs each self-calibration target with the mode of its index where that mode is a calibration
// mode; the library's answer as it came.
int UpdateSelfTargetPairing(const std::string& serial, const std::string& product,
                            const std::vector<ColorModeSetting>& settings);

// ---- The whole configuration (both leave the monitor in the mode it was in) ----
// Every mode, availability, schedule, standard-mode flag and key lock. A preset-mode list shorter
// than the mode count: 0x80000000 with the monitor untouched. The output only after every step.
int GetMonitorConfiguration(const std::string& serial, const std::string& product, MonitorConfiguration* out);
// Writes the entries the count names and the list holds (a mode that fails is marked invalid in
// place, or replaced by what is read for an unnamed entry), applies the results of calibration
// modes and resets emulation as they ask, then the availability, schedule, flag and key lock.
int SetMonitorConfiguration(const std::string& serial, const std::string& product, MonitorConfiguration& configuration,
                            const std::vector<CalibrationModeResult>& results);
// On the first-generation schedule interface, else the second; neither: 0 with nothing done.
int GetSelfCalibrationSchedule(const std::string& serial, const std::string& product, SelfCalibrationSchedule* out);
int SetSelfCalibrationSchedule(const std::string& serial, const std::string& product,
                               const SelfCalibrationSchedule& schedule);
// Whether the standard modes take part in self-calibration (0 or 1).
int GetStandardModeCalibration(const std::string& serial, const std::string& product, uint32_t* flag);
int SetStandardModeCalibration(const std::string& serial, const std::string& product, uint32_t flag);

// ---- Self-calibration state (0 with nothing done on a monitor without self-calibration) ----
// Deselects the target and marks the stored result free of error, timed now.
int ResetStandardModeResult(const std::string& serial, const std::string& product);
// Whether the network-set target is missing, whether it has a result, and when it runs while
// pending (zeros otherwise). The outputs are written only when every step succeeded; a
// preset-mode list without the three calibration positions (7 to 9) is 0x80000000 before any probe.
int GetStatusOfNetworkSetting(const std::string& serial, const std::string& product, bool* targetMissing,
                              bool* resultPresent, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                              uint16_t* minute);

// ---- Self-calibration targets and results ----
// Writes the target's list (calibration or correction, as the monitor family asks) into the
// monitor's slots and then which of them take part. A list the preset-mode list or the 16-bit
// enable mask cannot place is refused with 0x80000001 before anything is written; nothing is
// rolled back after a later failure.
int SetSelfTarget(const std::string& serial, const std::string& product, const SelfTarget& target);
// Collects the results of the enabled slots marked as applied. The output is replaced only when
// every step succeeded; on kind 1 the monitor is left in the preset mode of the last result. A
// preset-mode list without a visited position fails with 0x80000000.
int GetSelfResult(const std::string& serial, const std::string& product, SelfResult* out);
// What a single-index preset monitor reports as its result setting: the gains scaled to a largest
// gain of 1 and the contrast step the other way; with no gain above 0 both stay as read.
DxCtrlSelfCalibrationResultSetting SelfResultSettingFromParameter(const MonitorParameter& parameter);

// ---- Built-in sensor correlation against a reference sensor ----
// Reference id 0 touches nothing; otherwise the newest correlation's reference and date (second 0).
int GetCorrelationInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                       const std::string& referenceSerial, CorrelationInfo* info);
// Makes the built-in sensor use the newest correlation with that reference (none: correction off).
int SetCorrelationInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                       const std::string& referenceSerial, CorrelationInfo* info);
// The same over correlation matrices, whose key leaves out the built-in sensor's and the monitor's serials.
int GetCorrelationMatrixInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                             const std::string& referenceSerial, CorrelationInfo* info);
int SetCorrelationMatrixInfo(const std::string& serial, const std::string& product, int32_t referenceID,
                             const std::string& referenceSerial, CorrelationInfo* info);

} // namespace TintwiseDIUtil
