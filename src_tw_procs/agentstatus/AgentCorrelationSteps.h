// Shared steps of the two built-in sensor correlation commands: the sensor's device, its criterion, the date rule.
#pragma once

#include <cstdint>
#include <string>

#include "meterfix/MeterFix.h"

// The built-in sensor of one monitor opened through the measurement-device library; closed with the object.
// Raises dxerror_exception when the monitor or the library fails.
class AgentBuiltinSensor {
public:
    AgentBuiltinSensor(const std::string& serial, const std::string& product);
    ~AgentBuiltinSensor();
    AgentBuiltinSensor(const AgentBuiltinSensor&) = delete;
    AgentBuiltinSensor& operator=(const AgentBuiltinSensor&) = delete;

    void* hid() const { return hid_; }
    int32_t deviceID() const { return deviceID_; }
    const std::string& sensorSerial() const { return sensorSerial_; }
    uint16_t panelRevision() const { return revision_; }

    // The reference the sensor's data was made against; false when it cannot be read or there is none.
    bool readCriterion(MDSensorDate& date, int32_t& kind, std::string& description) const;

private:
    void* hid_ = nullptr;
    void* device_ = nullptr;
    int32_t deviceID_ = 0;
    std::string sensorSerial_;
    uint16_t revision_ = 0;
};

// True when the stored copy is older than the sensor's data: an earlier year, or in the same year
// an earlier month, day, hour and minute.
bool AgentStoredDateIsOlder(const MDSensorDate& stored, const MDSensorDate& sensor);

// Answers a request of serial and product under `name` + serial + product with serial, product and
// the int32 result: 0 once `store(serial, product)` went through, the general failure when it raised
// dxerror_exception or the request is truncated (then nothing is stored).
void AgentAnswerCorrelationStore(void* mediator, const unsigned char* data, unsigned long len, const char* name,
                                 void (*store)(const std::string& serial, const std::string& product));
