/*
 * Assigns one self-calibration result to another, field by field, together with its measurements.
 */
#include "data/SelfCalibrationResultObject.h"

namespace tw {
namespace rizazoru {
namespace data {

SelfCalibrationResultObject& SelfCalibrationResultObject::operator=(const SelfCalibrationResultObject& other)
{
    if (this == &other)
        return *this;
    StandardMode = other.StandardMode;
    Index = other.Index;
    Availability = other.Availability;
    TargetID = other.TargetID;
    Date = other.Date;
    UsageTime = other.UsageTime;
    ResultCode = other.ResultCode;
    // The measurement block is copied through its own members, so a field added to either class
    // has to be added here by hand; the defaulted copy constructor needs no such care.
    MeasurementData.version = other.MeasurementData.version;
    MeasurementData.minorVersion = other.MeasurementData.minorVersion;
    MeasurementData.supportsHDR = other.MeasurementData.supportsHDR;
    MeasurementData.items = other.MeasurementData.items;
    return *this;
}

} // namespace data
} // namespace rizazoru
} // namespace tw
