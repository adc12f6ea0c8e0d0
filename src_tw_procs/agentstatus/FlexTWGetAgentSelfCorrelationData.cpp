/*
 * Copies the correlation data held in a monitor's built-in sensor to the database, unless the copy
 * there is already as recent. It selects the data set, reads the criterion and date, looks up the
 * latest stored ID and compares dates, and only then reads the full record and adds it. The
 * operator wraps this step in AgentAnswerCorrelationStore, which is given the request and the
 * reply name.
 */
#include "agentstatus/FlexTWGetAgentSelfCorrelationData.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentCorrelationSteps.h"
#include "dxc/DxCtrl.h"
#include "sensorio/SensorIo.h"
#include "twbase/dxerror_exception.h"

namespace {

constexpr int32_t kUserDataSet = 3;

void storeNewerCorrelationData(const std::string& serial, const std::string& product)
{
    AgentBuiltinSensor sensor(serial, product);
    void* hid = sensor.hid();
    // A refused data set or a sensor without criterion data leaves nothing to store.
    if (OPTK2H_SetColorSensorDataIndex(hid, kUserDataSet, 0) < 0)
        return;
    MDSensorDate sensorDate{};
    int32_t kind = 0;
    std::string description;
    if (!sensor.readCriterion(sensorDate, kind, description))
        return;

    // The ID starts at 0, which stands for "nothing stored yet" and goes straight on to storing.
    unsigned id = 0;
    MDGetLatestCorrelationID(sensor.deviceID(), sensor.sensorSerial().c_str(), kind, description.c_str(),
                             product.c_str(), serial.c_str(), sensor.panelRevision(), &id);
    if (id != 0) {
        MDSensorDate stored{};
        // Without the stored date there is no telling which copy is newer, so the database is left
        // as it is.
        if (MDGetCorrelationDataDate(id, &stored) < 0)
            return;
        if (!AgentStoredDateIsOlder(stored, sensorDate))
            return;
    }

    // From here a failed call goes through dxCheck instead of a quiet return: the sensor is known
    // to hold data worth storing.
    MDOPTK2CorrelationData record{};
    dxCheck(OPTK2H_GetColorSensorCalibData(hid, &record.whiteY, &record.whiteCCT, &record.flag, record.userProofCal,
                                           record.userProofMeas));
    dxCheck(OPTK2H_GetColorSensorCorrectionData(hid, record.correction, record.greyLevels, record.greyData,
                                                &record.gamma, reinterpret_cast<uint8_t*>(record.reserved)));
    // These values are optional: where they are unsupported or unreadable, the record keeps the
    // zeros it was initialised with and is stored all the same.
    if (OPTK2H_SupportedLuminanceLevelCorrectionParams(hid)) {
        int32_t priority = 1;
        DxCtrlGetFlatfieldPriority(serial.c_str(), product.c_str(), &priority);
        double level = 0;
        int32_t count = 0;
        if (OPTK2H_GetLuminanceLevelCorrectionParams(hid, 0, priority, &level, &count) >= 0) {
            record.luminanceLevel = level;
            record.dimmerOrCount = count;
        }
    }
    // The sensor's own date is stored with the record, as the next request compares against it.
    dxCheck(MDAddOPTK2CorrelationDataWithDateEx(sensor.deviceID(), sensor.sensorSerial().c_str(), kind,
                                                description.c_str(), product.c_str(), serial.c_str(),
                                                sensor.panelRevision(), record, sensorDate, 0));
}

} // namespace

bool FlexTWGetAgentSelfCorrelationData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    AgentAnswerCorrelationStore(mediator, data, len, "ReturnFlexTWAgentGetCorrelationData", storeNewerCorrelationData);
    return false;
}
