#include "device/LocalClockTime.h"

#include <Poco/DateTime.h>
#include <Poco/LocalDateTime.h>

#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {

DxCtrlSelfCalibrationClockTime LocalClockTimeNow()
{
    // The monitor's clock runs in local time; its record has no zone.
    const Poco::LocalDateTime now;
    return tw::netagent::GetSelfCalClockTimeFromDateTime(
        Poco::DateTime(now.year(), now.month(), now.day(), now.hour(), now.minute(), now.second()));
}

} // namespace tw::rizazoru::device
