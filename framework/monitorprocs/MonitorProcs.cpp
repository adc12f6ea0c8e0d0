// The framework's monitor commands, as every new connection's table gets them.
#include "vora/FlexProcRegistration.h"

#include "AdjustmentCommands.h"
#include "ColourCommands.h"
#include "PanelCommands.h"
#include "SelfCalibrationCommands.h"
#include "vora/InsertIntoMap.h"

namespace vora_proc {
namespace {

// A name that is already taken keeps its first handler; the new one is freed
// rather than left behind.
void add(ProcTable* table, const char* name, vora::FlexMediatorProcInterface* handler)
{
    // A false .second means the table holds no pointer to this handler, so this is the last place
    // that can free it. After a successful insert the table keeps the raw pointer, and it must not
    // be deleted here. Deleting through the interface pointer requires the interface to have a
    // virtual destructor.
    if (!vora::insert_into_map(table, name, handler).second)
        delete handler;
}

} // namespace

// Fills one table with 125 handlers that are newly allocated on each call, so two connections do
// not share handler objects. The names listed here all differ, so add frees a handler only when
// its name was in the table before the call. For example, a second call on the same table would
// find all 125 names taken, free the 125 new handlers and leave the table as it was. For the same
// reason the order of the entries does not matter.
void AddMonitorProcs(ProcTable* table)
{
    // The string is the key a command is registered under, and nothing checks it against the class
    // name beside it, so a misspelt key compiles and simply leaves the intended name without a
    // handler. A strings-form handler such as FlexDxGetKeyLockState also puts its name first in
    // its reply, so key and reply name have to change together.
    add(table, "FlexDxGetBrightness", new FlexDxGetBrightness);
    add(table, "FlexDxSetBrightness", new FlexDxSetBrightness);
    add(table, "FlexDxGetContrast", new FlexDxGetContrast);
    add(table, "FlexDxSetContrast", new FlexDxSetContrast);
    add(table, "FlexDxGetRedGain", new FlexDxGetRedGain);
    add(table, "FlexDxSetRedGain", new FlexDxSetRedGain);
    add(table, "FlexDxGetGreenGain", new FlexDxGetGreenGain);
    add(table, "FlexDxSetGreenGain", new FlexDxSetGreenGain);
    add(table, "FlexDxGetBlueGain", new FlexDxGetBlueGain);
    add(table, "FlexDxSetBlueGain", new FlexDxSetBlueGain);
    add(table, "FlexDxGetHue", new FlexDxGetHue);
    add(table, "FlexDxSetHue", new FlexDxSetHue);
    add(table, "FlexDxGetSaturation", new FlexDxGetSaturation);
    add(table, "FlexDxSetSaturation", new FlexDxSetSaturation);
    // Hue, saturation and lightness follow for six colours, each as a Get and a Set, which makes
    // 36 entries.
    add(table, "FlexDxGetRedHue", new FlexDxGetRedHue);
    add(table, "FlexDxSetRedHue", new FlexDxSetRedHue);
    add(table, "FlexDxGetGreenHue", new FlexDxGetGreenHue);
    add(table, "FlexDxSetGreenHue", new FlexDxSetGreenHue);
    add(table, "FlexDxGetBlueHue", new FlexDxGetBlueHue);
    add(table, "FlexDxSetBlueHue", new FlexDxSetBlueHue);
    add(table, "FlexDxGetCyanHue", new FlexDxGetCyanHue);
    add(table, "FlexDxSetCyanHue", new FlexDxSetCyanHue);
    add(table, "FlexDxGetMagentaHue", new FlexDxGetMagentaHue);
    add(table, "FlexDxSetMagentaHue", new FlexDxSetMagentaHue);
    add(table, "FlexDxGetYellowHue", new FlexDxGetYellowHue);
    add(table, "FlexDxSetYellowHue", new FlexDxSetYellowHue);
    add(table, "FlexDxGetRedSaturation", new FlexDxGetRedSaturation);
    add(table, "FlexDxSetRedSaturation", new FlexDxSetRedSaturation);
    add(table, "FlexDxGetGreenSaturation", new FlexDxGetGreenSaturation);
    add(table, "FlexDxSetGreenSaturation", new FlexDxSetGreenSaturation);
    add(table, "FlexDxGetBlueSaturation", new FlexDxGetBlueSaturation);
    add(table, "FlexDxSetBlueSaturation", new FlexDxSetBlueSaturation);
    add(table, "FlexDxGetCyanSaturation", new FlexDxGetCyanSaturation);
    add(table, "FlexDxSetCyanSaturation", new FlexDxSetCyanSaturation);
    add(table, "FlexDxGetMagentaSaturation", new FlexDxGetMagentaSaturation);
    add(table, "FlexDxSetMagentaSaturation", new FlexDxSetMagentaSaturation);
    add(table, "FlexDxGetYellowSaturation", new FlexDxGetYellowSaturation);
    add(table, "FlexDxSetYellowSaturation", new FlexDxSetYellowSaturation);
    add(table, "FlexDxGetRedLightness", new FlexDxGetRedLightness);
    add(table, "FlexDxSetRedLightness", new FlexDxSetRedLightness);
    add(table, "FlexDxGetGreenLightness", new FlexDxGetGreenLightness);
    add(table, "FlexDxSetGreenLightness", new FlexDxSetGreenLightness);
    add(table, "FlexDxGetBlueLightness", new FlexDxGetBlueLightness);
    add(table, "FlexDxSetBlueLightness", new FlexDxSetBlueLightness);
    add(table, "FlexDxGetCyanLightness", new FlexDxGetCyanLightness);
    add(table, "FlexDxSetCyanLightness", new FlexDxSetCyanLightness);
    add(table, "FlexDxGetMagentaLightness", new FlexDxGetMagentaLightness);
    add(table, "FlexDxSetMagentaLightness", new FlexDxSetMagentaLightness);
    add(table, "FlexDxGetYellowLightness", new FlexDxGetYellowLightness);
    add(table, "FlexDxSetYellowLightness", new FlexDxSetYellowLightness);
    // Bytes-form and strings-form commands share this one table, because both convert to the same
    // interface pointer. The preset mode pair is bytes form and names its replies GetPresetMode
    // and SetPresetMode, without the FlexDx prefix of the key, so a reply name cannot be compared
    // with the key directly.
    add(table, "FlexDxGetPresetMode", new FlexDxGetPresetMode);
    add(table, "FlexDxSetPresetMode", new FlexDxSetPresetMode);
    // Has no Set beside it. Its failure reply still carries two values ahead of the error text,
    // unlike that of a getter built on getValue.
    add(table, "FlexDxGetUsageTime", new FlexDxGetUsageTime);
    // On success this answers with the echoed arguments plus a result value, one item more than a
    // plain echoing setter.
    add(table, "FlexDxDisableColor", new FlexDxDisableColor);
    add(table, "FlexDxSetRedLut", new FlexDxSetRedLut);
    add(table, "FlexDxGetRedLut", new FlexDxGetRedLut);
    add(table, "FlexDxSetGreenLut", new FlexDxSetGreenLut);
    add(table, "FlexDxGetGreenLut", new FlexDxGetGreenLut);
    add(table, "FlexDxSetBlueLut", new FlexDxSetBlueLut);
    add(table, "FlexDxGetBlueLut", new FlexDxGetBlueLut);
    // These three HLG commands are setters without a matching Get. The gamma setter also sends an
    // enable to a monitor that supports it, so a client does not have to send the enable command
    // first.
    add(table, "FlexDxSetHLGSystemGammaEnable", new FlexDxSetHLGSystemGammaEnable);
    add(table, "FlexDxSetHLGSystemGammaClipping", new FlexDxSetHLGSystemGammaClipping);
    add(table, "FlexDxSetHLGSystemGamma", new FlexDxSetHLGSystemGamma);
    add(table, "FlexDxGetCalibrationExecutionTime", new FlexDxGetCalibrationExecutionTime);
    add(table, "FlexDxSetCalibrationExecutionTime", new FlexDxSetCalibrationExecutionTime);
    add(table, "FlexDxGetCalibrationAlertTime", new FlexDxGetCalibrationAlertTime);
    add(table, "FlexDxSetCalibrationAlertTime", new FlexDxSetCalibrationAlertTime);
    add(table, "FlexDxGetSystemChromaticities", new FlexDxGetSystemChromaticities);
    add(table, "FlexDxSetSystemChromaticities", new FlexDxSetSystemChromaticities);
    add(table, "FlexDxRollbackSystemChromaticities", new FlexDxRollbackSystemChromaticities);
    add(table, "FlexDxGetSelfCalibrationState", new FlexDxGetSelfCalibrationState);
    add(table, "FlexDxSetSelfCalibrationState", new FlexDxSetSelfCalibrationState);
    // Shares its reply builder with FlexDxGetSelfCalibrationResultAmbientLight below, so a change
    // to the value, x, y layout affects both commands.
    add(table, "FlexDxMeasureAmbientLight", new FlexDxMeasureAmbientLight);
    add(table, "FlexDxGetSelfCalibrationControlColorMode", new FlexDxGetSelfCalibrationControlColorMode);
    add(table, "FlexDxSetSelfCalibrationControlColorMode", new FlexDxSetSelfCalibrationControlColorMode);
    add(table, "FlexDxGetSelfCalibrationTarget", new FlexDxGetSelfCalibrationTarget);
    add(table, "FlexDxSetSelfCalibrationTarget", new FlexDxSetSelfCalibrationTarget);
    add(table, "FlexDxGetSelfCalibrationTargetColorMode", new FlexDxGetSelfCalibrationTargetColorMode);
    add(table, "FlexDxSetSelfCalibrationTargetColorMode", new FlexDxSetSelfCalibrationTargetColorMode);
    add(table, "FlexDxGetSelfCalibrationClockTime", new FlexDxGetSelfCalibrationClockTime);
    add(table, "FlexDxSetSelfCalibrationClockTime", new FlexDxSetSelfCalibrationClockTime);
    // Two layouts of the schedule are registered side by side under separate names. This pair
    // packs a type-dependent part of 5, 4, 2 or 0 bytes, while the V2 pair sends ten 32-bit
    // integers. A body built for one pair would be decoded into the wrong fields by the other.
    add(table, "FlexDxGetSelfCalibrationSchedule", new FlexDxGetSelfCalibrationSchedule);
    add(table, "FlexDxSetSelfCalibrationSchedule", new FlexDxSetSelfCalibrationSchedule);
    add(table, "FlexDxGetSelfCalibrationScheduleV2", new FlexDxGetSelfCalibrationScheduleV2);
    add(table, "FlexDxSetSelfCalibrationScheduleV2", new FlexDxSetSelfCalibrationScheduleV2);
    add(table, "FlexDxGetSelfCalibrationResult", new FlexDxGetSelfCalibrationResult);
    // Uses the same reply layout as FlexDxGetSelfCalibrationClockTime, through one shared
    // predicate class.
    add(table, "FlexDxGetSelfCalibrationResultTime", new FlexDxGetSelfCalibrationResultTime);
    add(table, "FlexDxGetSelfCalibrationResultAmbientLight", new FlexDxGetSelfCalibrationResultAmbientLight);
    add(table, "FlexDxGetSelfCalibrationElapsedTime", new FlexDxGetSelfCalibrationElapsedTime);
    // Lock takes two values, in arguments 2 and 3, while Unlock takes one. A shorter list throws
    // before the monitor is called.
    add(table, "FlexDxLockSelfCalibration", new FlexDxLockSelfCalibration);
    add(table, "FlexDxUnlockSelfCalibration", new FlexDxUnlockSelfCalibration);
    add(table, "FlexDxSetGammaAdjustmentState", new FlexDxSetGammaAdjustmentState);
    // The names ending in 2 are keys of their own: FlexDxSetRedHue2 does not displace
    // FlexDxSetRedHue above, and both handlers stay in the table. This group covers saturation and
    // hue for six colours, 24 entries, with no lightness.
    add(table, "FlexDxSetRedSaturation2", new FlexDxSetRedSaturation2);
    add(table, "FlexDxGetRedSaturation2", new FlexDxGetRedSaturation2);
    add(table, "FlexDxSetRedHue2", new FlexDxSetRedHue2);
    add(table, "FlexDxGetRedHue2", new FlexDxGetRedHue2);
    add(table, "FlexDxSetGreenSaturation2", new FlexDxSetGreenSaturation2);
    add(table, "FlexDxGetGreenSaturation2", new FlexDxGetGreenSaturation2);
    add(table, "FlexDxSetGreenHue2", new FlexDxSetGreenHue2);
    add(table, "FlexDxGetGreenHue2", new FlexDxGetGreenHue2);
    add(table, "FlexDxSetBlueSaturation2", new FlexDxSetBlueSaturation2);
    add(table, "FlexDxGetBlueSaturation2", new FlexDxGetBlueSaturation2);
    add(table, "FlexDxSetBlueHue2", new FlexDxSetBlueHue2);
    add(table, "FlexDxGetBlueHue2", new FlexDxGetBlueHue2);
    add(table, "FlexDxSetCyanSaturation2", new FlexDxSetCyanSaturation2);
    add(table, "FlexDxGetCyanSaturation2", new FlexDxGetCyanSaturation2);
    add(table, "FlexDxSetCyanHue2", new FlexDxSetCyanHue2);
    add(table, "FlexDxGetCyanHue2", new FlexDxGetCyanHue2);
    add(table, "FlexDxSetMagentaSaturation2", new FlexDxSetMagentaSaturation2);
    add(table, "FlexDxGetMagentaSaturation2", new FlexDxGetMagentaSaturation2);
    add(table, "FlexDxSetMagentaHue2", new FlexDxSetMagentaHue2);
    add(table, "FlexDxGetMagentaHue2", new FlexDxGetMagentaHue2);
    add(table, "FlexDxSetYellowSaturation2", new FlexDxSetYellowSaturation2);
    add(table, "FlexDxGetYellowSaturation2", new FlexDxGetYellowSaturation2);
    add(table, "FlexDxSetYellowHue2", new FlexDxSetYellowHue2);
    add(table, "FlexDxGetYellowHue2", new FlexDxGetYellowHue2);
    add(table, "FlexDxGetKeyLockState", new FlexDxGetKeyLockState);
    add(table, "FlexDxSetKeyLockState", new FlexDxSetKeyLockState);
    // The timeout is write-only here: no Get is registered for it.
    add(table, "FlexDxSetTimeoutKeyLock", new FlexDxSetTimeoutKeyLock);
    add(table, "FlexDxShowIndicatorOSD", new FlexDxShowIndicatorOSD);
    add(table, "FlexDxHideIndicatorOSD", new FlexDxHideIndicatorOSD);
    add(table, "FlexDxGetMatrix", new FlexDxGetMatrix);
    add(table, "FlexDxSetMatrix", new FlexDxSetMatrix);
    // Gathers the answers of three monitor queries into one reply.
    add(table, "FlexDxGetDynamicCapability", new FlexDxGetDynamicCapability);
    add(table, "FlexDxGetRGBWChromaticities", new FlexDxGetRGBWChromaticities);
}

} // namespace vora_proc
