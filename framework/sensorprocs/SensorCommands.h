// The framework's measurement-device commands ("FlexMD..."), strings form only.
#pragma once
#include "../monitorprocs/MonitorCommandClass.h"

namespace vora_proc {

VORA_STRINGS_COMMAND(FlexMDOpen)
VORA_STRINGS_COMMAND(FlexMDOpenWithIndividualID)
VORA_STRINGS_COMMAND(FlexMDOpenWithMonitorSerialProduct)
VORA_STRINGS_COMMAND(FlexMDClose)
VORA_STRINGS_COMMAND(FlexMDSetMode)
VORA_STRINGS_COMMAND(FlexMDCalibrate)
VORA_STRINGS_COMMAND(FlexMDTakeOutArm)
VORA_STRINGS_COMMAND(FlexMDTakeInArm)
VORA_STRINGS_COMMAND(FlexMDMeasureXYZ)
VORA_STRINGS_COMMAND(FlexMDGetSensorPosition)
VORA_STRINGS_COMMAND(FlexMDGetCorrelationCorrections)
VORA_STRINGS_COMMAND(FlexMDApplyCorrelationCorrection)
VORA_STRINGS_COMMAND(FlexMDOpenXRiteControlPanel)
VORA_STRINGS_COMMAND(FlexMDGetCorrelationMatrixs)
VORA_STRINGS_COMMAND(FlexMDApplyCorrelationMatrix)
VORA_STRINGS_COMMAND(FlexMDSetTargetMarker)
VORA_STRINGS_COMMAND(FlexMDSetExCorrectionTable)

} // namespace vora_proc
