// The framework's measurement-device commands ("FlexMD..."), strings form only, each with the
// failure answer that a request lacking arguments gets.
#pragma once
#include "../monitorprocs/MonitorCommandClass.h"
#include "SensorFailure.h"

namespace vora_proc {

// Each SensorFailure is the answer for a request whose arguments run out in operator(). Its reply
// name has to equal the one that the command's own code in SensorCommands.cpp sends, or a client
// waiting for that name would miss the failure. The three opening commands therefore share
// "ReturnFlexMDOpen". The two listing commands use NoEntries, so a short request looks like an
// empty list: "FlexMDGetCorrelationCorrections" without arguments gets a single empty text, while
// "FlexMDMeasureXYZ" without arguments gets an empty text and "Error". A new command needs an
// entry here and its name in the edge test's list.
VORA_STRINGS_COMMAND_FAILING(FlexMDOpen, SensorFailure{"ReturnFlexMDOpen"})
VORA_STRINGS_COMMAND_FAILING(FlexMDOpenWithIndividualID, SensorFailure{"ReturnFlexMDOpen"})
VORA_STRINGS_COMMAND_FAILING(FlexMDOpenWithMonitorSerialProduct, SensorFailure{"ReturnFlexMDOpen"})
// Never answers, not even on success.
VORA_STRINGS_COMMAND_FAILING(FlexMDClose, SensorFailure{nullptr})
VORA_STRINGS_COMMAND_FAILING(FlexMDSetMode, SensorFailure{"ReturnFlexMDSetMode"})
VORA_STRINGS_COMMAND_FAILING(FlexMDCalibrate, SensorFailure{"ReturnFlexMDCalibrate"})
VORA_STRINGS_COMMAND_FAILING(FlexMDTakeOutArm, SensorFailure{"ReturnFlexMDTakeOutArm"})
VORA_STRINGS_COMMAND_FAILING(FlexMDTakeInArm, SensorFailure{"ReturnFlexMDTakeInArm"})
VORA_STRINGS_COMMAND_FAILING(FlexMDMeasureXYZ, SensorFailure{"ReturnFlexMDMeasureXYZ"})
VORA_STRINGS_COMMAND_FAILING(FlexMDGetSensorPosition, SensorFailure{"ReturnFlexMDGetSensorPosition"})
VORA_STRINGS_COMMAND_FAILING(FlexMDGetCorrelationCorrections,
                             SensorFailure{"ReturnFlexMDGetCorrelationCorrections", SensorFailure::NoEntries})
VORA_STRINGS_COMMAND_FAILING(FlexMDApplyCorrelationCorrection, SensorFailure{"ReturnFlexMDApplyCorrelationCorrection"})
// Reads no argument.
VORA_STRINGS_COMMAND_FAILING(FlexMDOpenXRiteControlPanel, SensorFailure{"ReturnFlexMDOpenXRiteControlPanel"})
VORA_STRINGS_COMMAND_FAILING(FlexMDGetCorrelationMatrixs,
                             SensorFailure{"ReturnFlexMDGetCorrelationMatrixs", SensorFailure::NoEntries})
VORA_STRINGS_COMMAND_FAILING(FlexMDApplyCorrelationMatrix, SensorFailure{"ReturnFlexMDApplyCorrelationMatrix"})
VORA_STRINGS_COMMAND_FAILING(FlexMDSetTargetMarker, SensorFailure{"ReturnFlexMDSetTargetMarker"})
VORA_STRINGS_COMMAND_FAILING(FlexMDSetExCorrectionTable, SensorFailure{"ReturnFlexMDSetExcorrectiontable"})

} // namespace vora_proc
