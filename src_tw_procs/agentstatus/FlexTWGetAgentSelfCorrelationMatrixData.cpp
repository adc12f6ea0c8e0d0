/*
 * Stores the XYZ correction matrix of a monitor's built-in sensor when the database has none or an
 * older one. The flatfield priority is settled first, because it decides which sensor data is
 * selected and is also stored with the matrix. Criterion, stored ID and date are then checked in
 * turn, and each can end the work early. The operator runs this through
 * AgentAnswerCorrelationStore.
 */
#include "agentstatus/FlexTWGetAgentSelfCorrelationMatrixData.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentCorrelationSteps.h"
#include "dxc/DxCtrl.h"
#include "sensorio/SensorIo.h"
#include "twbase/dxerror_exception.h"

namespace {

constexpr int32_t kMatrixDataSet = 1;
constexpr int32_t kUniformityPriority = 2;

void storeNewerCorrelationMatrix(const std::string& serial, const std::string& product)
{
    AgentBuiltinSensor sensor(serial, product);
    void* hid = sensor.hid();
    // Stays 0 when the monitor has no such priority or it cannot be read. Only 2 sets the flag
    // passed with the data set below; 0 and 1 leave it false.
    int32_t priority = 0;
    if (DxCtrlSupportedFlatfieldPriority(serial.c_str(), product.c_str())) {
        int32_t read = 0;
        if (DxCtrlGetFlatfieldPriority(serial.c_str(), product.c_str(), &read) >= 0)
            priority = read;
    }
    if (OPTK2H_SetColorSensorDataIndex2(hid, kMatrixDataSet, priority == kUniformityPriority) < 0)
        return;
    MDSensorDate sensorDate{};
    int32_t kind = 0;
    std::string description;
    if (!sensor.readCriterion(sensorDate, kind, description))
        return;

    unsigned id = 0;
    // The lookup is given no sensor or monitor serial, unlike the call that adds the matrix below.
    // It goes by device, criterion, product and panel revision.
    MDGetLatestCorrelationMatrixID(sensor.deviceID(), kind, description.c_str(), product.c_str(),
                                   sensor.panelRevision(), &id);
    if (id != 0) {
        MDSensorDate stored{};
        if (MDGetCorrelationMatrixDate(id, &stored) < 0)
            return;
        // Only an older stored matrix lets the work go on, so the matrix itself is not read from
        // the sensor needlessly.
        if (!AgentStoredDateIsOlder(stored, sensorDate))
            return;
    }

    double matrix[9] = {};
    dxCheck(OPTK2H_GetXYZCorrectionMatrix(hid, matrix));
    dxCheck(MDAddCorrelationMatrix(sensor.deviceID(), sensor.sensorSerial().c_str(), kind, description.c_str(),
                                   product.c_str(), serial.c_str(), sensor.panelRevision(), priority, 0, matrix,
                                   &sensorDate, nullptr));
}

} // namespace

bool FlexTWGetAgentSelfCorrelationMatrixData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    AgentAnswerCorrelationStore(mediator, data, len, "ReturnFlexTWGetAgentSelfCorrelationMatrixData",
                                storeNewerCorrelationMatrix);
    return false;
}
