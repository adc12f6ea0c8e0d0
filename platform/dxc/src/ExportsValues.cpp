// Exported functions that are one support query, or a Get and a Set over one stored value.
#include "ExportedCall.h"
#include "ValueAccess.h"

using namespace twqz::dxc;

// Support queries: X(function, model key: a value family or a feature).
#define DXC_SUPPORT_TABLE(X)                                                                                           \
    X(DxCtrlSupportedFirmwareVersion, "FirmwareVersion")                                                               \
    X(DxCtrlSupportedSensorMeasurementRect, "SensorMeasurementRect")                                                   \
    X(DxCtrlSupportedDimmerOut, "DimmerOut")                                                                           \
    X(DxCtrlFSSupportedUsageTimeEachBrightness, "UsageTimeEachBrightness")                                             \
    X(DxCtrlSupportedBackLightLightingTime, "BackLightLightingTime")                                                   \
    X(DxCtrlSupportedKeyPushCount, "KeyPushCount")                                                                     \
    X(DxCtrlSupportedPowerSaveTime, "PowerSaveTime")                                                                   \
    X(DxCtrlSupportedCalibrationDataCopy, "CalibrationDataCopy")                                                       \
    X(DxCtrlSupportedFlavor, "Flavor")                                                                                 \
    X(DxCtrlSupportedPresetMode, "PresetMode")                                                                         \
    X(DxCtrlSupportedBrightness, "Brightness")                                                                         \
    X(DxCtrlSupportedContrast, "Contrast")                                                                             \
    X(DxCtrlSupportedCandela, "Candela")                                                                               \
    X(DxCtrlSupportedCandelaOSDRangeHDR, "CandelaOSDRangeHDR")                                                         \
    X(DxCtrlSupportedMaxCandela, "MaxCandela")                                                                         \
    X(DxCtrlSupportedBrightRegulator, "BrightRegulator")                                                               \
    X(DxCtrlSupportedLuminanceWarning, "LuminanceWarning")                                                             \
    X(DxCtrlSupportedGain, "Gain")                                                                                     \
    X(DxCtrlSupportedColorMatrix, "ColorMatrix")                                                                       \
    X(DxCtrlSupportedLUT10bit, "LUT10bit")                                                                             \
    X(DxCtrlSupported3DLUT, "3DLUT")                                                                                   \
    X(DxCtrlSupportedMediaEmu, "MediaEmu")                                                                             \
    X(DxCtrlSupportedREC709GamutWarningForREC2020, "REC709GamutWarningForREC2020")                                     \
    X(DxCtrlSupportedXYZFormat, "XYZFormat")                                                                           \
    X(DxCtrlSupported6ColorsLightness, "Lightness")                                                                    \
    X(DxCtrlSupportedColorTemperatureIndex, "ColorTemperatureIndex")                                                   \
    X(DxCtrlSupportedGammaIndex, "GammaIndex")                                                                         \
    X(DxCtrlSupportedGamutIndex, "GamutIndex")                                                                         \
    X(DxCtrlSupportedClipping, "Clipping")                                                                             \
    X(DxCtrlSupportedHLGSystemGamma, "HLGSystemGamma")                                                                 \
    X(DxCtrlSupportedHLGSystemGammaClipping, "HLGSystemGammaClipping")                                                 \
    X(DxCtrlSupportedSystemChromaticity, "SystemChromaticity")                                                         \
    X(DxCtrlSupportedColorDisable, "ColorDisable")                                                                     \
    X(DxCtrlSupportedBlackInsertion, "BlackInsertion")                                                                 \
    X(DxCtrlSupportedFlatfieldTCStatus, "FlatfieldTCStatus")                                                           \
    X(DxCtrlSupportedFlatfieldBrightImproveSetting, "FlatfieldBrightImproveSetting")                                   \
    X(DxCtrlSupportedFlatfieldPriority, "FlatfieldPriority")                                                           \
    X(DxCtrlSupportedGlimmerSense, "GlimmerSense")                                                                     \
    X(DxCtrlSupportedKeyLockSetting, "KeyLockSetting")                                                                 \
    X(DxCtrlSupportedTargetSelection, "TargetSelectionInputPort")                                                      \
    X(DxCtrlSupportedSignalResolution, "SignalResolution")                                                             \
    X(DxCtrlSupportedSignalInformation, "SignalInformation")                                                           \
    X(DxCtrlSupportedSignalInfoFrame, "SignalInfoFrame")                                                               \
    X(DxCtrlSupportedRangeExtension, "RangeExtension")                                                                 \
    X(DxCtrlSupportedRangeExtensionSetting, "RangeExtensionSetting")                                                   \
    X(DxCtrlSupportedColorPatch, "ColorPatchShown")                                                                    \
    X(DxCtrlSupportedColorPatchFixed, "ColorPatchFixed")                                                               \
    X(DxCtrlSupportedSelfCalibration, "SelfCalibration")                                                               \
    X(DxCtrlSupportedSelfCalibrationV5, "SelfCalibrationV5")                                                           \
    X(DxCtrlSupportedSelfCorrection, "SelfCorrectionTarget")                                                           \
    X(DxCtrlSupportedSelfCalibrationSchedule, "SelfCalibrationSchedule")                                               \
    X(DxCtrlSupportedSelfCalibrationScheduleV2, "SelfCalibrationScheduleV2")                                           \
    X(DxCtrlSupportedSelfTargetEnable, "SelfTargetEnable")                                                             \
    X(DxCtrlSupportedStandardModeSelfCorrectionTargetFactory, "StandardModeSelfCorrectionTargetFactory")               \
    X(DxCtrlSupportedCalibrationAlertTime, "CalibrationAlertTime")                                                     \
    X(DxCtrlSupportedCalibrationExecutionTime, "CalibrationExecutionTime")

// Get and Set over one stored number: X(getter, setter, family, getter's type, setter's type).
#define DXC_GET_SET_TABLE(X)                                                                                           \
    X(DxCtrlGetMode, DxCtrlSetMode, "Mode", int32_t, int32_t)                                                          \
    X(DxCtrlGetFlavor, DxCtrlSetFlavor, "Flavor", int32_t, int32_t)                                                    \
    X(DxCtrlGetBrightnessForStep, DxCtrlSetBrightnessForStep, "BrightnessForStep", long, long)                         \
    X(DxCtrlGetContrastForStep, DxCtrlSetContrastForStep, "ContrastForStep", long, long)                               \
    X(DxCtrlGetMaxCandela, DxCtrlSetMaxCandela, "MaxCandela", double, double)                                          \
    X(DxCtrlGetLuminanceWarning, DxCtrlSetLuminanceWarning, "LuminanceWarning", int32_t, int32_t)                      \
    X(DxCtrlGetClipping, DxCtrlSetClipping, "Clipping", bool, bool)                                                    \
    X(DxCtrlGetHLGSystemGammaEnable, DxCtrlSetHLGSystemGammaEnable, "HLGSystemGammaEnable", bool, bool)                \
    X(DxCtrlGetHLGSystemGammaClipping, DxCtrlSetHLGSystemGammaClipping, "HLGSystemGammaClipping", uint8_t, bool)       \
    X(DxCtrlGetBlackInsertion, DxCtrlSetBlackInsertion, "BlackInsertion", int32_t, int32_t)                            \
    X(DxCtrlGetBackLightState, DxCtrlSetBackLightState, "BackLightState", bool, int)                                   \
    X(DxCtrlGetFlatfieldTCStatus, DxCtrlSetFlatfieldTCStatus, "FlatfieldTCStatus", int32_t, int32_t)                   \
    X(DxCtrlGetFlatfieldPriority, DxCtrlSetFlatfieldPriority, "FlatfieldPriority", int32_t, int32_t)                   \
    X(DxCtrlGetGlimmerSense, DxCtrlSetGlimmerSense, "GlimmerSense", uint8_t, uint8_t)                                  \
    X(DxCtrlGetKeyLockState, DxCtrlSetKeyLockState, "KeyLockState", DxCtrlKeyLockState, DxCtrlKeyLockState)            \
    X(DxCtrlGetTargetSelectionInputPort, DxCtrlSetTargetSelectionInputPort, "TargetSelectionInputPort",                \
      DxCtrlInputPort, DxCtrlInputPort)                                                                                \
    X(DxCtrlGetCalibrationExecutionTime, DxCtrlSetCalibrationExecutionTime, "CalibrationExecutionTime", unsigned,      \
      uint32_t)                                                                                                        \
    X(DxCtrlGetCalibrationAlertTime, DxCtrlSetCalibrationAlertTime, "CalibrationAlertTime", uint32_t, uint32_t)        \
    X(DxCtrlGetSelfCalibrationTargetColorMode, DxCtrlSetSelfCalibrationTargetColorMode,                                \
      "SelfCalibrationTargetColorMode", int32_t, int32_t)                                                              \
    X(DxCtrlGetSelfTargetEnable, DxCtrlSetSelfTargetEnable, "SelfTargetEnable", uint16_t, uint16_t)

// Get only: X(getter, family, type).
#define DXC_GET_TABLE(X)                                                                                               \
    X(DxCtrlGetDimmerOut, "DimmerOut", uint16_t)                                                                       \
    X(DxCtrlGetBackLightLightingTime, "BackLightLightingTime", int32_t)                                                \
    X(DxCtrlGetPowerSaveTime, "PowerSaveTime", int32_t)                                                                \
    X(DxCtrlGetPower, "Power", uint8_t)                                                                                \
    X(DxCtrlGetFrontLUTPrecision, "FrontLUTPrecision", int)                                                            \
    X(DxCtrlGetColorPatchBitDepth, "ColorPatchBitDepth", int32_t)                                                      \
    X(DxCtrlGetInputPort, "InputPort", DxCtrlInputPort)                                                                \
    X(DxCtrlGetInputSignalMode, "InputSignalMode", int32_t)                                                            \
    X(DxCtrlGetRangeExtension, "RangeExtension", DxCtrlRangeExtension)                                                 \
    X(DxCtrlGetRangeExtensionSetting, "RangeExtensionSetting", int32_t)                                                \
    X(DxCtrlGetSelfCalibrationAgingTime, "SelfCalibrationAgingTime", uint32_t)                                         \
    X(DxCtrlGetSelfCalibrationElapsedTime, "SelfCalibrationElapsedTime", uint32_t)                                     \
    X(DxCtrlGetSelfCalibrationControlColorMode, "SelfCalibrationControlColorMode", uint32_t)

// Set only: X(setter, family, type).
#define DXC_SET_TABLE(X)                                                                                               \
    X(DxCtrlSetBrightRegulator, "BrightRegulator", int)                                                                \
    X(DxCtrlSetXYZFormat, "XYZFormat", int)                                                                            \
    X(DxCtrlSetColorDisable, "ColorDisable", int)                                                                      \
    X(DxCtrlSetGammaTCStatus, "GammaTCStatus", int32_t)                                                                \
    X(DxCtrlSetFlatfieldBrightImproveSetting, "FlatfieldBrightImproveSetting", int8_t)                                 \
    X(DxCtrlSetTimeoutKeyLock, "TimeoutKeyLock", uint16_t)                                                             \
    X(DxCtrlSetGammaAdjustmentState, "GammaAdjustmentState", int8_t)                                                   \
    X(DxCtrlSetGamma, "Gamma", double)                                                                                 \
    X(DxCtrlEnable3DLUT, "3DLUTEnable", int)

// One element of a stored list per function: X(getter, setter, family, element).
#define DXC_ELEMENT_TABLE(X)                                                                                           \
    X(DxCtrlGetRedHue2, DxCtrlSetRedHue2, "Hue2", 0)                                                                   \
    X(DxCtrlGetGreenHue2, DxCtrlSetGreenHue2, "Hue2", 1)                                                               \
    X(DxCtrlGetBlueHue2, DxCtrlSetBlueHue2, "Hue2", 2)                                                                 \
    X(DxCtrlGetCyanHue2, DxCtrlSetCyanHue2, "Hue2", 3)                                                                 \
    X(DxCtrlGetMagentaHue2, DxCtrlSetMagentaHue2, "Hue2", 4)                                                           \
    X(DxCtrlGetYellowHue2, DxCtrlSetYellowHue2, "Hue2", 5)                                                             \
    X(DxCtrlGetRedSaturation2, DxCtrlSetRedSaturation2, "Saturation2", 0)                                              \
    X(DxCtrlGetGreenSaturation2, DxCtrlSetGreenSaturation2, "Saturation2", 1)                                          \
    X(DxCtrlGetBlueSaturation2, DxCtrlSetBlueSaturation2, "Saturation2", 2)                                            \
    X(DxCtrlGetCyanSaturation2, DxCtrlSetCyanSaturation2, "Saturation2", 3)                                            \
    X(DxCtrlGetMagentaSaturation2, DxCtrlSetMagentaSaturation2, "Saturation2", 4)                                      \
    X(DxCtrlGetYellowSaturation2, DxCtrlSetYellowSaturation2, "Saturation2", 5)                                        \
    X(DxCtrlGetRedLightness, DxCtrlSetRedLightness, "Lightness", 0)                                                    \
    X(DxCtrlGetGreenLightness, DxCtrlSetGreenLightness, "Lightness", 1)                                                \
    X(DxCtrlGetBlueLightness, DxCtrlSetBlueLightness, "Lightness", 2)                                                  \
    X(DxCtrlGetCyanLightness, DxCtrlSetCyanLightness, "Lightness", 3)                                                  \
    X(DxCtrlGetMagentaLightness, DxCtrlSetMagentaLightness, "Lightness", 4)                                            \
    X(DxCtrlGetYellowLightness, DxCtrlSetYellowLightness, "Lightness", 5)

// Stored records: X(getter, family, type) and X(setter, family, type).
#define DXC_RECORD_GET_TABLE(X)                                                                                        \
    X(DxCtrlGetSelfCalibrationTarget, "SelfCalibrationTarget", DxCtrlSelfCalibrationTargetLegacy)                      \
    X(DxCtrlGetSelfCalibrationResult, "SelfCalibrationResult", DxCtrlSelfCalibrationResultLegacy)                      \
    X(DxCtrlGetSelfCalibrationTargetV3, "SelfCalibrationTargetV3", DxCtrlSelfCalibrationTargetV3)                      \
    X(DxCtrlGetSelfCalibrationResultV4, "SelfCalibrationResultV4", DxCtrlSelfCalibrationResultV4)                      \
    X(DxCtrlGetSelfCalibrationResultSetting, "SelfCalibrationResultSetting", DxCtrlSelfCalibrationResultSetting)       \
    X(DxCtrlGetSelfCorrectionTarget, "SelfCorrectionTarget", DxCtrlSelfCorrectionTarget)                               \
    X(DxCtrlGetSelfCorrectionResult, "SelfCorrectionResult", DxCtrlSelfCorrectionResult)                               \
    X(DxCtrlGetStandardModeSelfCorrectionTargetFactory, "StandardModeSelfCorrectionTargetFactory",                     \
      DxCtrlSelfCorrectionTarget)                                                                                      \
    X(DxCtrlGetSelfCalibrationScheduleV2, "SelfCalibrationScheduleV2", DxCtrlSelfCalibrationScheduleV2)                \
    X(DxCtrlGetSelfCalibrationResultTime, "SelfCalibrationResultTime", DxCtrlSelfCalibrationClockTime)                 \
    X(DxCtrlGetSignalInfoFrame, "SignalInfoFrame", DxCtrlSignalInfoFrame)

// These rows are expanded by the block that calls setRecord, which takes the struct by value and
// runs through ExportedCall::code, so unlike the number setters it passes no text of the value to
// the call. Each family here also has a row in the getter table with the same struct type; keep
// the two types equal when changing one. The reverse does not hold: SelfCalibrationResult,
// SelfCorrectionResult, StandardModeSelfCorrectionTargetFactory and SignalInfoFrame have a getter
// row only, so a program can read those records through this table pair but has no setter for
// them.
#define DXC_RECORD_SET_TABLE(X)                                                                                        \
    X(DxCtrlSetSelfCalibrationTarget, "SelfCalibrationTarget", DxCtrlSelfCalibrationTargetLegacy)                      \
    X(DxCtrlSetSelfCalibrationTargetV3, "SelfCalibrationTargetV3", DxCtrlSelfCalibrationTargetV3)                      \
    X(DxCtrlSetSelfCalibrationResultV4, "SelfCalibrationResultV4", DxCtrlSelfCalibrationResultV4)                      \
    X(DxCtrlSetSelfCalibrationResultSetting, "SelfCalibrationResultSetting", DxCtrlSelfCalibrationResultSetting)       \
    X(DxCtrlSetSelfCorrectionTarget, "SelfCorrectionTarget", DxCtrlSelfCorrectionTarget)                               \
    X(DxCtrlSetSelfCalibrationScheduleV2, "SelfCalibrationScheduleV2", DxCtrlSelfCalibrationScheduleV2)                \
    X(DxCtrlSetSelfCalibrationResultTime, "SelfCalibrationResultTime", DxCtrlSelfCalibrationClockTime)

// Indexed values: X(getter, setter or none, family, value type); the index comes after the value.
#define DXC_INDEXED_GET_TABLE(X)                                                                                       \
    X(DxCtrlGetKeyPushCount, "KeyPushCount", int32_t)                                                                  \
    X(DxCtrlGetPresetFlavor, "PresetFlavor", int32_t)

extern "C" {

// Turns one support row into one exported function. The row DxCtrlSupportedGain, "Gain" becomes
// int DxCtrlSupportedGain(s, p), which asks modelHas(c, "Gain"). #fn turns the function's own name
// into the string handed to ExportedCall, so renaming a row also renames what the call is reported
// under. The key is pasted in as a literal, so the lambda needs no capture. Function name and key
// may differ: DxCtrlSupported6ColorsLightness asks for "Lightness", and DxCtrlSupportedColorPatch
// for "ColorPatchShown", so a key must not be derived from the name.
#define X(fn, key)                                                                                                     \
    DXC_API int fn(const char* s, const char* p)                                                                       \
    {                                                                                                                  \
        return ExportedCall::supported(#fn, s, p, [](CallContext& c) { return modelHas(c, key); });                    \
    }
// Expands to one definition per row. The tables call whichever X is in force, so X must be defined
// before this line and undefined after it, because a second, different definition of X without
// #undef is ill-formed. The blocks below repeat this cycle. Their lambdas capture by reference, as
// they use the function's own parameters and must run before it returns. In the element block
// DxCtrlGetBlueHue2 passes 2 and so reads the third number of "Hue2"; the indexed block passes
// element 0 and puts the caller's index after it.
DXC_SUPPORT_TABLE(X)
#undef X

#define X(getter, setter, family, GetT, SetT)                                                                          \
    DXC_API int32_t getter(const char* s, const char* p, GetT* out)                                                    \
    {                                                                                                                  \
        return ExportedCall::code(#getter, s, p, [&](CallContext& c) { getNumber(c, family, out); });                  \
    }                                                                                                                  \
    DXC_API int32_t setter(const char* s, const char* p, SetT value)                                                   \
    {                                                                                                                  \
        return ExportedCall::codeShowing(#setter, s, p, ExportedCall::show(value),                                     \
                                         [&](CallContext& c) { setNumber(c, family, value); });                        \
    }
DXC_GET_SET_TABLE(X)
#undef X

#define X(getter, family, T)                                                                                           \
    DXC_API int32_t getter(const char* s, const char* p, T* out)                                                       \
    {                                                                                                                  \
        return ExportedCall::code(#getter, s, p, [&](CallContext& c) { getNumber(c, family, out); });                  \
    }
DXC_GET_TABLE(X)
#undef X

#define X(setter, family, T)                                                                                           \
    DXC_API int32_t setter(const char* s, const char* p, T value)                                                      \
    {                                                                                                                  \
        return ExportedCall::codeShowing(#setter, s, p, ExportedCall::show(value),                                     \
                                         [&](CallContext& c) { setNumber(c, family, value); });                        \
    }
DXC_SET_TABLE(X)
#undef X

#define X(getter, setter, family, element)                                                                             \
    DXC_API int32_t getter(const char* s, const char* p, int32_t* out)                                                 \
    {                                                                                                                  \
        return ExportedCall::code(#getter, s, p, [&](CallContext& c) { getNumber(c, family, out, element); });         \
    }                                                                                                                  \
    DXC_API int32_t setter(const char* s, const char* p, int32_t value)                                                \
    {                                                                                                                  \
        return ExportedCall::codeShowing(#setter, s, p, ExportedCall::show(value),                                     \
                                         [&](CallContext& c) { setNumber(c, family, value, element); });               \
    }
DXC_ELEMENT_TABLE(X)
#undef X

#define X(getter, family, T)                                                                                           \
    DXC_API int32_t getter(const char* s, const char* p, T* out)                                                       \
    {                                                                                                                  \
        return ExportedCall::code(#getter, s, p, [&](CallContext& c) { getRecord(c, family, out); });                  \
    }
DXC_RECORD_GET_TABLE(X)
#undef X

#define X(setter, family, T)                                                                                           \
    DXC_API int32_t setter(const char* s, const char* p, T value)                                                      \
    {                                                                                                                  \
        return ExportedCall::code(#setter, s, p, [&](CallContext& c) { setRecord(c, family, value); });                \
    }
DXC_RECORD_SET_TABLE(X)
#undef X

#define X(getter, family, T)                                                                                           \
    DXC_API int32_t getter(const char* s, const char* p, int index, T* out)                                            \
    {                                                                                                                  \
        return ExportedCall::code(#getter, s, p, [&](CallContext& c) { getNumber(c, family, out, 0, index); });        \
    }
DXC_INDEXED_GET_TABLE(X)
#undef X

} // extern "C"
