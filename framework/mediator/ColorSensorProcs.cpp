// The framework's measurement-device commands, as every new connection's table gets them.
#include "vora/FlexProcRegistration.h"

#include "../sensorprocs/SensorCommands.h"
#include "vora/InsertIntoMap.h"

namespace vora_proc {
namespace {

// A name that is already taken keeps its first handler; the new one is freed
// rather than left behind.
void add(ProcTable* table, const char* name, vora::FlexMediatorProcInterface* handler)
{
    if (!vora::insert_into_map(table, name, handler).second)
        delete handler;
}

} // namespace

void AddColorSensorProcs(ProcTable* table)
{
    add(table, "FlexMDOpen", new FlexMDOpen);
    add(table, "FlexMDOpenWithIndividualID", new FlexMDOpenWithIndividualID);
    add(table, "FlexMDOpenWithMonitorSerialProduct", new FlexMDOpenWithMonitorSerialProduct);
    add(table, "FlexMDClose", new FlexMDClose);
    add(table, "FlexMDSetMode", new FlexMDSetMode);
    add(table, "FlexMDCalibrate", new FlexMDCalibrate);
    add(table, "FlexMDTakeOutArm", new FlexMDTakeOutArm);
    add(table, "FlexMDTakeInArm", new FlexMDTakeInArm);
    add(table, "FlexMDMeasureXYZ", new FlexMDMeasureXYZ);
    add(table, "FlexMDGetSensorPosition", new FlexMDGetSensorPosition);
    add(table, "FlexMDGetCorrelationCorrections", new FlexMDGetCorrelationCorrections);
    add(table, "FlexMDApplyCorrelationCorrection", new FlexMDApplyCorrelationCorrection);
    add(table, "FlexMDOpenXRiteControlPanel", new FlexMDOpenXRiteControlPanel);
    add(table, "FlexMDGetCorrelationMatrixs", new FlexMDGetCorrelationMatrixs);
    add(table, "FlexMDApplyCorrelationMatrix", new FlexMDApplyCorrelationMatrix);
    add(table, "FlexMDSetTargetMarker", new FlexMDSetTargetMarker);
    add(table, "FlexMDSetExCorrectionTable", new FlexMDSetExCorrectionTable);
}

} // namespace vora_proc
