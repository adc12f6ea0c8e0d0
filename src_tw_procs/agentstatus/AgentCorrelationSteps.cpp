/*
 * Opens a monitor's built-in sensor, reads the criterion its data was made against, compares two
 * sensor dates and answers a store request. The HID handle obtained first serves both the library
 * open and the later criterion read. A store step reports failure by raising dxerror_exception,
 * which is turned into a result code in the reply.
 */
#include "agentstatus/AgentCorrelationSteps.h"

#include <cstring>

#include "agentstatus/AgentStatusHelpers.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sensorio/SensorIo.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

AgentBuiltinSensor::AgentBuiltinSensor(const std::string& serial, const std::string& product)
{
    // The order matters: the library opens its device from this handle, and the ID and serial
    // number are then read from that device.
    dxCheckRead(DxCtrlGetHIDHandle(serial.c_str(), product.c_str(), &hid_));
    dxCheck(MDOpenWithHIDHandle(hid_, &device_));
    deviceID_ = MDGetDeviceID(device_);
    // A null serial number becomes the empty string, because a std::string must not be built from
    // a null pointer.
    const char* sensorSerial = MDGetSerialNumber(device_);
    sensorSerial_ = sensorSerial ? sensorSerial : "";
    revision_ = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial.c_str(), product.c_str()));
}

AgentBuiltinSensor::~AgentBuiltinSensor()
{
    if (device_)
        MDClose(&device_);
}

bool AgentBuiltinSensor::readCriterion(MDSensorDate& date, int32_t& kind, std::string& description) const
{
    char text[32] = {};
    kind = 0;
    // A read that succeeds but leaves the kind at 0 counts as no criterion.
    if (OPTK2H_GetCriterionSensorDescription(hid_, &date, &kind, text) < 0 || kind == 0)
        return false;
    // The bounded length keeps the copy inside the buffer even if all 32 bytes are filled without
    // a terminator.
    description.assign(text, ::strnlen(text, sizeof text));
    return true;
}

bool AgentStoredDateIsOlder(const MDSensorDate& stored, const MDSensorDate& sensor)
{
    if (stored.year != sensor.year)
        return stored.year < sensor.year;
    // Each smaller unit gets two decimal digits, so a larger unit outweighs it: 3 February 04:05
    // gives 2030405, above 31 January 23:59 with 1312359. Equal times are not older.
    auto packed = [](const MDSensorDate& d) { return d.month * 1000000L + d.day * 10000L + d.hour * 100L + d.minute; };
    return packed(stored) < packed(sensor);
}

void AgentAnswerCorrelationStore(void* mediator, const unsigned char* data, unsigned long len, const char* name,
                                 void (*store)(const std::string& serial, const std::string& product))
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();

    int result = 0;
    try {
        // Tested only after both strings are read, so a request cut short in either one never
        // reaches the store step.
        if (args.shortRead())
            result = static_cast<int>(vora::kErrorGeneral);
        else
            store(serial, product);
    } catch (const dxerror_exception&) {
        result = static_cast<int>(vora::kErrorGeneral);
    }
    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(result);
    AgentSendMonitorReply(mediator, name, serial, product, reply);
}
