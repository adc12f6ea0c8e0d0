/*
 * Carries a self-calibration schedule over the wire as a run of integers. One table gives the
 * fields for each schedule type, and reading and writing both walk it, so the two directions stay
 * in step.
 */
#include "TintwiseDI/SelfCalibrationSchedule.h"

#include <vector>

#include "vora/FlexByteArray.h"

namespace {

using Field = int32_t SelfCalibrationSchedule::*;
using S = SelfCalibrationSchedule;

// The fields that travel after type and timing, by type.
std::vector<Field> fieldsOf(int32_t type)
{
    // The order inside a list is the wire order. With type and timing in front, type 1 makes seven
    // integers and type 3 makes three.
    switch (type) {
    case 1: return {&S::intervalMonth, &S::thWeek, &S::weekday, &S::hour, &S::minute};
    case 2: return {&S::intervalWeek, &S::weekday, &S::hour, &S::minute};
    case 3:
    case 31: return {&S::intervalHour};
    case 32: return {&S::hour, &S::minute};
    case 33: return {&S::weekday, &S::hour, &S::minute};
    case 50: return {&S::thWeek, &S::weekday, &S::hour, &S::minute};
    case 51: return {&S::monthOfQuarter, &S::thWeek, &S::weekday, &S::hour, &S::minute};
    case 52: return {&S::monthOfBiannual, &S::thWeek, &S::weekday, &S::hour, &S::minute};
    case 53: return {&S::month, &S::thWeek, &S::weekday, &S::hour, &S::minute};
    default: return {};
    }
}

} // namespace

void SelfCalibrationSchedule::readFromBytes(vora::FlexByteArray& bytes)
{
    type = bytes.readInt();
    timing = bytes.readInt();
    // Fields outside the list keep their earlier values: a record read as type 1 and then as type
    // 3 still has its old intervalMonth.
    for (Field field : fieldsOf(type))
        this->*field = bytes.readInt();
}

void SelfCalibrationSchedule::writeToBytes(vora::FlexByteArray* bytes) const
{
    bytes->writeInt(type);
    bytes->writeInt(timing);
    for (Field field : fieldsOf(type))
        bytes->writeInt(this->*field);
}
