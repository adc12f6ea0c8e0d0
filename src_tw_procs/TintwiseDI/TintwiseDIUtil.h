// Monitor-settings helpers over monitor control and the built-in sensor's correlation, for the second front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"

class CorrelationInfo;
class MonitorParameter;

// Every helper names the monitor by serial, then product, and passes both on in that order.
// An int result is 0 or a 32-bit failure code: a library write answering 0x80000006 or
// 0x80000007 passes, a read answering them has no value and fails as the plug-in's monitor
// failure (0x80000001); any other negative result ends the helper and is returned as it came.
// What a helper changed before a failure stays changed.
namespace TintwiseDIUtil {

// Availability to write with no input port or no colour mode.
constexpr uint32_t kErrorNoSkipRows = 0x8000001Au;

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
// Writes the same skip row for every input port; no ports or an empty list: kErrorNoSkipRows.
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
