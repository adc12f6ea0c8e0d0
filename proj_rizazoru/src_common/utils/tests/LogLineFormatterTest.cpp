#include <gtest/gtest.h>

#include <Poco/DateTime.h>
#include <Poco/Message.h>
#include <Poco/PatternFormatter.h>

#include <string>

#include "twqz_test/ScopedEnv.h"
#include "utils/LogLineFormatter.h"

namespace {

std::string formatted(Poco::Formatter& formatter, const Poco::Message& message)
{
    std::string text;
    formatter.format(message, text);
    return text;
}

// Lines stay as Poco's local-time pattern wrote them before, so readers of old logs see no change.
TEST(LogLineFormatterTest, WritesWhatThePocoPatternWroteInEveryZoneAndLevel)
{
    const char* const zones[] = {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Pacific/Chatham"};
    const Poco::Message::Priority levels[] = {Poco::Message::PRIO_FATAL,  Poco::Message::PRIO_CRITICAL,
                                              Poco::Message::PRIO_ERROR,  Poco::Message::PRIO_WARNING,
                                              Poco::Message::PRIO_NOTICE, Poco::Message::PRIO_INFORMATION,
                                              Poco::Message::PRIO_DEBUG,  Poco::Message::PRIO_TRACE};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        twqz_test::ScopedEnv tz("TZ", zone);
        Poco::PatternFormatter pattern("%Y-%m-%d %H:%M:%S.%i%Z\t[%p]\t%t");
        pattern.setProperty("times", "local");
        tw::netagent::LogLineFormatter ours;
        for (Poco::Message::Priority level : levels) {
            // Now, so that Poco's zone (the offset in force now) and ours (at the message) agree.
            const Poco::Message message("agent", "<Task> tab\there", level);
            EXPECT_EQ(formatted(ours, message), formatted(pattern, message));
        }
    }
}

// A line takes the offset in force at its own instant, on both sides of summer time.
TEST(LogLineFormatterTest, TakesTheOffsetInForceAtTheMessage)
{
    struct Case {
        const char* zone;
        Poco::DateTime utc;
        const char* line;
    };
    const Case cases[] = {
        {"Europe/Berlin", Poco::DateTime(2026, 1, 15, 12, 0, 0, 7), "2026-01-15 13:00:00.007+0100\t[Error]\tx"},
        {"Europe/Berlin", Poco::DateTime(2026, 7, 15, 12, 0, 0, 7), "2026-07-15 14:00:00.007+0200\t[Error]\tx"},
        {"America/St_Johns", Poco::DateTime(2026, 1, 1, 0, 10, 0, 999), "2025-12-31 20:40:00.999-0330\t[Error]\tx"},
        {"Asia/Kathmandu", Poco::DateTime(2026, 1, 1, 18, 15, 0, 0), "2026-01-02 00:00:00.000+0545\t[Error]\tx"},
        {"UTC", Poco::DateTime(2026, 1, 1, 0, 0, 0, 0), "2026-01-01 00:00:00.000+0000\t[Error]\tx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        twqz_test::ScopedEnv tz("TZ", c.zone);
        Poco::Message message("agent", "x", Poco::Message::PRIO_ERROR);
        message.setTime(c.utc.timestamp());
        tw::netagent::LogLineFormatter ours;
        EXPECT_EQ(formatted(ours, message), c.line);
    }
}

} // namespace
