/*
 * Checks the conversions between UTC times, local times and their text form "YYYY-MM-DD hh:mm:ss",
 * and the zone offsets behind them. Tests that depend on a zone set TZ first, so the results do
 * not depend on the machine. Fixed instants around the changes of summer time show that the offset
 * belongs to the instant converted, not to the moment of the test.
 */
#include <gtest/gtest.h>

#include <Poco/Timezone.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "twqz_test/ScopedEnv.h"
#include "utils/DateTimeText.h"

namespace {

using tw::netagent::GetDateTimeFromString;
using tw::netagent::GetDateTimeString;
using tw::netagent::GetLocalDateTimeFromString;
using tw::netagent::GetLocalDateTimeString;

TEST(DateTimeTextTest, SortableFormAndClockRecordTexts)
{
    const Poco::DateTime t(2016, 4, 1, 9, 5, 7);
    EXPECT_EQ(GetDateTimeString(t), "2016-04-01 09:05:07");

    DxCtrlSelfCalibrationClockTime clock{};
    clock.year = 2016;
    clock.month = 4;
    clock.day = 1;
    clock.hour = 9;
    clock.minute = 5;
    EXPECT_EQ(tw::netagent::GetSelfCalibrationTimeString(clock), "2016-04-01 09:05:00");

    // The clock record is compared down to the minute; the 7 seconds of the source time are lost,
    // and the text ends in ":00".
    const DxCtrlSelfCalibrationClockTime fromDate = tw::netagent::GetSelfCalClockTimeFromDateTime(t);
    EXPECT_EQ(fromDate.year, 2016);
    EXPECT_EQ(fromDate.month, 4);
    EXPECT_EQ(fromDate.day, 1);
    EXPECT_EQ(fromDate.hour, 9);
    EXPECT_EQ(fromDate.minute, 5);
    EXPECT_EQ(tw::netagent::GetSelfCalibrationTimeString(fromDate), "2016-04-01 09:05:00");
}

TEST(DateTimeTextTest, LocalParseMovesByTheZoneAndThePlainParseDoesNot)
{
    // Tokyo is nine hours ahead without summer time, so 09:05:07 becomes 18:05:07.
    twqz_test::ScopedEnv zone("TZ", "Asia/Tokyo");
    const Poco::DateTime t(2016, 4, 1, 9, 5, 7);
    Poco::DateTime local;
    ASSERT_TRUE(GetLocalDateTimeFromString(GetDateTimeString(t), local));
    EXPECT_EQ(local, t + Poco::Timespan(0, 9, 0, 0, 0));
    Poco::DateTime plain;
    ASSERT_TRUE(GetDateTimeFromString(GetDateTimeString(t), plain));
    EXPECT_EQ(plain, t);
    EXPECT_EQ(GetLocalDateTimeString(t), "2016-04-01 18:05:07");
    EXPECT_EQ(tw::netagent::GetStandardUTCOffsetSeconds(), 9 * 3600);
}

// Each instant takes the offset in force then, on both sides of the changes to and from summer time.
TEST(DateTimeTextTest, LocalTimeFollowsTheRulesInForceAtThatInstant)
{
    twqz_test::ScopedEnv zone("TZ", "Europe/Berlin");
    struct Case {
        const char* utc;
        const char* local;
        int offsetHours;
    };
    // Berlin changes at 01:00 UTC. In March one second takes local time from 01:59:59 to 03:00:00;
    // in October it goes from 02:59:59 back to 02:00:00, so the same local hour occurs twice.
    const Case cases[] = {
        {"2016-01-15 12:00:00", "2016-01-15 13:00:00", 1}, {"2016-07-15 12:00:00", "2016-07-15 14:00:00", 2},
        {"2016-03-27 00:59:59", "2016-03-27 01:59:59", 1}, {"2016-03-27 01:00:00", "2016-03-27 03:00:00", 2},
        {"2016-10-30 00:59:59", "2016-10-30 02:59:59", 2}, {"2016-10-30 01:00:00", "2016-10-30 02:00:00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        Poco::DateTime utc;
        ASSERT_TRUE(GetDateTimeFromString(c.utc, utc));
        EXPECT_EQ(GetLocalDateTimeString(utc), c.local);
        EXPECT_EQ(tw::netagent::GetUTCOffsetSecondsAt(utc), c.offsetHours * 3600);
        Poco::DateTime parsedLocal;
        ASSERT_TRUE(GetLocalDateTimeFromString(c.utc, parsedLocal));
        EXPECT_EQ(GetDateTimeString(parsedLocal), c.local);
    }
    // The standard offset leaves summer time out whatever the date.
    EXPECT_EQ(tw::netagent::GetStandardUTCOffsetSeconds(), 3600);
}

// The agent thread and the host's thread (its log lines) read the zone at the same time.
TEST(DateTimeTextTest, OffsetsReadOnSeveralThreadsAtOnceAgree)
{
    // The zone is set before the threads start and stays until they are joined, because changing
    // the environment while others read it is a data race.
    twqz_test::ScopedEnv zone("TZ", "America/New_York");
    Poco::DateTime summer;
    ASSERT_TRUE(GetDateTimeFromString("2016-07-15 12:00:00", summer));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // New York has -5 hours as its standard offset and -4 in July, so 12:00 UTC must read
            // 08:00 in each of the 2000 rounds.
            for (int i = 0; i < 500; ++i) {
                if (tw::netagent::GetStandardUTCOffsetSeconds() != -5 * 3600 ||
                    tw::netagent::GetUTCOffsetSecondsAt(summer) != -4 * 3600 ||
                    GetLocalDateTimeString(summer) != "2016-07-15 08:00:00")
                    ++wrong;
                // Poco's own zone query runs in between, so the offsets must stay right while
                // other code reads the zone as well.
                Poco::Timezone::tzd();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DateTimeTextTest, TextsOutsideTheSortableFormDoNotParse)
{
    // Besides wrong shapes the list holds texts of the right shape with impossible values, such as
    // 30 February or hour 24. "+7" has the right length, but a number parser that takes signs
    // would accept it.
    const char* const bad[] = {
        "",
        "garbage",
        "2016-04-01",
        "2016/04/01 09:05:07",
        "2016-04-01T09:05:07",
        "2016-04-01 09:05:07Z",
        "2016-4-01 09:05:07",
        "2016-13-01 09:05:07",
        "2016-02-30 09:05:07",
        "2016-04-01 24:00:00",
        "2016-04-01 09:60:00",
        "2016-04-01 09:05:+7",
    };
    const Poco::DateTime before(2001, 2, 3, 4, 5, 6);
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Starts from a known time, to show that a failed parse leaves the caller's value
        // untouched.
        Poco::DateTime value = before;
        EXPECT_FALSE(GetDateTimeFromString(text, value));
        EXPECT_EQ(value, before);
        EXPECT_FALSE(GetLocalDateTimeFromString(text, value));
        EXPECT_EQ(value, before);
    }
}

} // namespace
