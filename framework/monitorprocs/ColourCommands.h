// Monitor commands on the colour hardware: chromaticities, colour matrices and per-channel LUTs.
#pragma once
#include <cstdint>

#include "MonitorCommandClass.h"

namespace vora_proc {

// The two commands that answer under a name other than their own.
const char* const kSetSystemChromaticityReply = "FlexDxSetSystemChromaticity";
const char* const kRollbackSystemChromaticityReply = "FlexDxRollbackSystemChromaticity";

VORA_BYTES_COMMAND(FlexDxGetRGBWChromaticities)
VORA_BYTES_COMMAND(FlexDxGetMatrix)
VORA_BYTES_COMMAND(FlexDxSetMatrix)
VORA_STRINGS_COMMAND(FlexDxGetSystemChromaticities)
VORA_STRINGS_COMMAND_FAILING(FlexDxSetSystemChromaticities, MonitorFailure{kSetSystemChromaticityReply})
VORA_STRINGS_COMMAND_FAILING(FlexDxRollbackSystemChromaticities, MonitorFailure{kRollbackSystemChromaticityReply})
VORA_STRINGS_COMMAND(FlexDxGetRedLut)
VORA_STRINGS_COMMAND(FlexDxGetGreenLut)
VORA_STRINGS_COMMAND(FlexDxGetBlueLut)
VORA_STRINGS_COMMAND(FlexDxSetRedLut)
VORA_STRINGS_COMMAND(FlexDxSetGreenLut)
VORA_STRINGS_COMMAND(FlexDxSetBlueLut)

// The 8-bit LUT kind of a channel (0 red, 1 green, 2 blue) in the monitor's current preset mode.
bool GetCurrentLUTKind(const char* serial, const char* product, int channel, std::int32_t* kind);
// Reads a channel's table into values (room for 1024); count is 1024 or 256.
bool GetLut(const char* serial, const char* product, int channel, double* values, int* count);
// Writes count values (256 or 1024) into a channel's table.
bool SetLut(const char* serial, const char* product, int channel, const double* values, int count);

} // namespace vora_proc
