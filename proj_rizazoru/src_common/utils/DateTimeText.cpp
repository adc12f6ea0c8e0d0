#include "utils/DateTimeText.h"

#include <Poco/DateTimeFormatter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tw {
namespace rizazoru {

namespace {

const char* const kSortableFormat = "%Y-%m-%d %H:%M:%S";

// The digits at [at, at + count) as a number; -1 when any of them is not a digit.
int digits(const std::string& text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

Poco::DateTime movedToLocal(const Poco::DateTime& utc)
{
    Poco::DateTime local = utc;
    local.makeLocal(GetUTCOffsetSecondsAt(utc));
    return local;
}

} // namespace

std::string GetDateTimeString(const Poco::DateTime& dateTime)
{
    return Poco::DateTimeFormatter::format(dateTime, kSortableFormat);
}

std::string GetLocalDateTimeString(const Poco::DateTime& dateTime) { return GetDateTimeString(movedToLocal(dateTime)); }

std::string GetCurrentLocalTimeString() { return GetLocalDateTimeString(Poco::DateTime()); }

bool GetDateTimeFromString(const std::string& text, Poco::DateTime& dateTime)
{
    // Exactly "YYYY-MM-DD HH:MM:SS": the parser alone would take a date without its time.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
        !Poco::DateTime::isValid(year, month, day, hour, minute, second))
        return false;
    dateTime.assign(year, month, day, hour, minute, second);
    return true;
}

bool GetLocalDateTimeFromString(const std::string& text, Poco::DateTime& dateTime)
{
    Poco::DateTime parsed;
    if (!GetDateTimeFromString(text, parsed))
        return false;
    dateTime = movedToLocal(parsed);
    return true;
}

int GetUTCOffsetSecondsAt(const Poco::DateTime& utc)
{
    const std::time_t at = static_cast<std::time_t>(utc.timestamp().epochTime());
    // TZ may have changed since the last call; localtime_r alone need not look again.
    ::tzset();
    struct tm local;
    if (!::localtime_r(&at, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

int GetStandardUTCOffsetSeconds()
{
    // From the zone's rules for this year's January and July, not from the C library's global
    // `timezone`, which any thread's tzset() rewrites while it is read.
    const int year = Poco::DateTime().year();
    bool haveStandard = false;
    int standard = 0;
    int smallest = std::numeric_limits<int>::max();
    ::tzset();
    for (const int month : {1, 7}) {
        const std::time_t at = static_cast<std::time_t>(Poco::DateTime(year, month, 1).timestamp().epochTime());
        struct tm local;
        if (!::localtime_r(&at, &local))
            continue;
        const int offset = static_cast<int>(local.tm_gmtoff);
        if (local.tm_isdst == 0 && !haveStandard) {
            standard = offset;
            haveStandard = true;
        }
        smallest = std::min(smallest, offset);
    }
    if (haveStandard)
        return standard;
    // Summer time all year: the standard time is the one further west.
    return smallest == std::numeric_limits<int>::max() ? 0 : smallest;
}

DxCtrlSelfCalibrationClockTime GetSelfCalClockTimeFromDateTime(const Poco::DateTime& dateTime)
{
    DxCtrlSelfCalibrationClockTime clock{};
    clock.year = static_cast<uint16_t>(dateTime.year());
    clock.month = static_cast<uint8_t>(dateTime.month());
    clock.day = static_cast<uint8_t>(dateTime.day());
    clock.hour = static_cast<uint8_t>(dateTime.hour());
    clock.minute = static_cast<uint8_t>(dateTime.minute());
    return clock;
}

std::string GetSelfCalibrationTimeString(const DxCtrlSelfCalibrationClockTime& clockTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", clockTime.year, clockTime.month, clockTime.day,
                  clockTime.hour, clockTime.minute);
    return text;
}

} // namespace rizazoru
} // namespace tw
