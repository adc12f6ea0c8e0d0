#include "device/LocalClockTime.h"

#include <Poco/DateTime.h>

#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {

DxCtrlSelfCalibrationClockTime LocalClockTimeAt(const Poco::Timestamp& utc)
{
    // The monitor's clock runs in local time; its record has no zone. The offset comes from
    // localtime_r: Poco's zone reads the C library's global while other threads' tzset() writes it.
    Poco::DateTime local(utc);
    local.makeLocal(tw::netagent::GetUTCOffsetSecondsAt(local));
    return tw::netagent::GetSelfCalClockTimeFromDateTime(local);
}

DxCtrlSelfCalibrationClockTime LocalClockTimeNow() { return LocalClockTimeAt(Poco::Timestamp()); }

} // namespace tw::rizazoru::device
