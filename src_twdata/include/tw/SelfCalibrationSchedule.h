// When a monitor with a built-in sensor calibrates itself: the schedule kind and the date and time fields it uses.
#pragma once

#include <string>

#include "tw/DataObject.h"
#include "tw/property.h"

namespace tw {

class SelfCalibrationSchedule : public DataObject {
public:
    SelfCalibrationSchedule();
    ~SelfCalibrationSchedule() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;

    property<unsigned int> Type;
    property<unsigned int> IntervalMonth;
    property<unsigned int> IntervalWeek;
    property<unsigned int> IntervalHour;
    property<unsigned int> ThWeek;
    property<unsigned int> Weekday;
    property<unsigned int> Hour;
    property<unsigned int> Minute;
    property<unsigned int> Year;
    property<unsigned int> Month;
    property<unsigned int> Day;
    property<unsigned int> MonthOfQuarter;
    property<unsigned int> MonthOfBiannual;
    property<std::string> Timing;
};

} // namespace tw
