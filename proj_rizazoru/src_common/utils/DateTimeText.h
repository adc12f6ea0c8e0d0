// Date-time texts the agent exchanges with the server and the monitor: the sortable form and its local variants.
#pragma once

#include <Poco/DateTime.h>

#include <string>

#include "dxc/DxCtrl.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// "%Y-%m-%d %H:%M:%S" of the date-time's own fields, no zone conversion.
std::string GetDateTimeString(const Poco::DateTime& dateTime);
// The UTC date-time moved to local time by the offset in force at that instant.
std::string GetLocalDateTimeString(const Poco::DateTime& dateTime);
std::string GetCurrentLocalTimeString();

// Parse exactly the sortable form; false (date-time unchanged) for any other text.
bool GetDateTimeFromString(const std::string& text, Poco::DateTime& dateTime);
// As above, then moved from UTC to local time by the offset in force at that instant.
bool GetLocalDateTimeFromString(const std::string& text, Poco::DateTime& dateTime);

// Seconds east of UTC in force at the UTC instant, daylight saving included.
int GetUTCOffsetSecondsAt(const Poco::DateTime& utc);
// Seconds east of UTC of the zone's standard time, daylight saving left out.
int GetStandardUTCOffsetSeconds();

DxCtrlSelfCalibrationClockTime GetSelfCalClockTimeFromDateTime(const Poco::DateTime& dateTime);
// "%04d-%02d-%02d %02d:%02d:00"
std::string GetSelfCalibrationTimeString(const DxCtrlSelfCalibrationClockTime& clockTime);

} // namespace rizazoru
} // namespace tw
