// Monitor commands on preset mode, HLG, key lock, indicator, gamma adjustment,
// colour disabling, usage time and the capability summary.
#pragma once

#include "MonitorCommandClass.h"

namespace vora_proc {

VORA_BYTES_COMMAND(FlexDxGetPresetMode)
VORA_BYTES_COMMAND(FlexDxSetPresetMode)
VORA_BYTES_COMMAND(FlexDxGetDynamicCapability)
VORA_STRINGS_COMMAND(FlexDxSetHLGSystemGamma)
VORA_STRINGS_COMMAND(FlexDxSetHLGSystemGammaClipping)
VORA_STRINGS_COMMAND(FlexDxSetHLGSystemGammaEnable)
VORA_STRINGS_COMMAND(FlexDxGetKeyLockState)
VORA_STRINGS_COMMAND(FlexDxSetKeyLockState)
VORA_STRINGS_COMMAND(FlexDxSetTimeoutKeyLock)
VORA_STRINGS_COMMAND(FlexDxShowIndicatorOSD)
VORA_STRINGS_COMMAND(FlexDxHideIndicatorOSD)
VORA_STRINGS_COMMAND(FlexDxSetGammaAdjustmentState)
VORA_STRINGS_COMMAND(FlexDxDisableColor)
// Both usage values come before "Error" even on failure.
VORA_STRINGS_COMMAND_FAILING(FlexDxGetUsageTime, MonitorFailure{"FlexDxGetUsageTime", {"0", "0"}})

} // namespace vora_proc
