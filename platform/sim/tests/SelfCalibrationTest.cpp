/*
 * Runs the monitor's own calibration in virtual time, where a run lasts 60000 ms and nothing moves
 * until a test advances the clock. The fixture gives one slot a reachable target; tests start a
 * run by command or by schedule, advance the clock, and call state() before they look at the
 * slot's results. That access matters, because a schedule begins to count only when the monitor is
 * accessed. The remaining tests check slot masks, clock records and schedule dates without
 * starting a run.
 */
#include "SimFixture.h"

#include "sim/Hooks.h"
#include "sim/Record.h"
#include "sim/SelfCalibration.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"

#include <ctime>
#include <functional>

using namespace twqz::sim;

namespace {

const std::string kSlot = "s28.0"; // preset 28, self index 0: enabled in a new monitor

// Builds the 28-byte schedule record with the kind at offset 4 and the interval at offset 24. Kind
// 31 with 2 hours means a run every two hours.
std::vector<std::uint8_t> v2Schedule(std::int32_t kind, std::int32_t hours)
{
    Record r(28);
    r.put<std::int32_t>(0, 2); // immediate
    r.put<std::int32_t>(4, kind);
    r.put<std::int32_t>(24, hours);
    return r.bytes();
}

} // namespace

class SelfCalibrationTest : public SimFixture {
protected:
    void SetUp() override
    {
        // Has to come first, since it creates the world_ that the monitor is taken from.
        SimFixture::SetUp();
        m_ = world_->monitor(kBuiltin);
        m_->edit([&] {
            m_->setNumber("SelfCalTargetV5.Luminance", 150, 0, 0, kSlot);
            // The last two numbers are the chromaticity x and y. The luminance is set on its own
            // above, so the first three stay 0.
            m_->set("SelfCalTargetV5.White", {0, 0, 0, 0.3457, 0.3585}, 0, kSlot);
            m_->setNumber("SelfCalTargetV5.IDInt16", 61000, 0, 0, kSlot);
        });
    }

    // 1 while a run is in progress, 0 when idle. It looks the monitor up again in the world on
    // each call.
    double state() { return world_->monitor(kBuiltin)->getNumber("SelfCalibrationState"); }

    std::shared_ptr<MonitorState> m_;
};

TEST_F(SelfCalibrationTest, CommandedRunWritesResultsIntoTheEnabledSlot)
{
    SelfCalibration::start(*world_, *m_);
    EXPECT_EQ(state(), 1);
    // One millisecond short of the end: the run still counts as going on and the error stays at
    // -1, the value of a slot without a result.
    world_->clock().advance(59999);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), -1);
    world_->clock().advance(1);
    EXPECT_EQ(state(), 0);

    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), 0);
    auto white = m_->get("SelfCalResultV5.White", 0, kSlot);
    // Read by the built-in sensor, whose mismatch is uncorrected: near, not exact.
    EXPECT_NEAR(white[1], 150, 15);
    EXPECT_NEAR(white[3], 0.3457, 0.02);
    EXPECT_NEAR(white[4], 0.3585, 0.02);
    auto black = m_->get("SelfCalResultV5.Black", 0, kSlot);
    // The panel's black is never quite dark, so a measured black of 0 would be wrong as well.
    EXPECT_GT(black[1], 0);
    EXPECT_LT(black[1], 1);
    // The matrix holds nine values, so index 8 is the last one on the diagonal, the gain of blue.
    auto gains = m_->get("SelfCalResultSettingV5.GainMatrix", 0, kSlot);
    EXPECT_LT(gains[8], 1.0);                                                // a warmer white: less blue
    EXPECT_EQ(m_->getNumber("SelfCalTargetV5.IDInt16", 0, 0, kSlot), 61000); // targets are never changed
    // The stamp is the end of the run, 60000 ms after the start of the clock, not the moment of
    // the command.
    auto when = m_->getBytes("SelfCalibrationResultTime", 0, kSlot);
    EXPECT_EQ(SelfCalibration::clockFromRecord(when), SimClock::kStartMs + 60000);
    EXPECT_EQ(m_->getNumber("CalibrationExecutionTime", 0, 0, kSlot), m_->getNumber("UsageTime"));
    // Slots that were not enabled stay untouched.
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, "s29.0"), -1);
    // The calibration mode keeps the adjustment.
    EXPECT_EQ(m_->getNumber("BrightnessForStep", 0, 0, "p28"),
              m_->getNumber("SelfCalResultSettingV5.Brightness", 0, 0, kSlot));
}

TEST_F(SelfCalibrationTest, StopLockAndUnreachableTargets)
{
    SelfCalibration::start(*world_, *m_);
    SelfCalibration::stop(*m_);
    // Twice the length of a run, so a stopped run that still finished later would show up as a
    // result.
    world_->clock().advance(120000);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), -1);

    // Lock value 2 makes start() throw Refused rather than ignore the command quietly.
    m_->setNumber("SelfCalibrationLock", 2);
    try {
        SelfCalibration::start(*world_, *m_);
        ADD_FAILURE() << "locked monitor started";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), SimError::Kind::Refused);
    }
    m_->setNumber("SelfCalibrationLock", 0);

    // A luminance out of the panel's reach is not refused at the start: the run takes its full
    // time and then reports error 2 in the slot.
    m_->setNumber("SelfCalTargetV5.Luminance", 5000, 0, 0, kSlot);
    SelfCalibration::start(*world_, *m_);
    world_->clock().advance(60000);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), 2);
}

TEST_F(SelfCalibrationTest, InjectedFaultBecomesTheResultError)
{
    // The fault is registered before the run begins; its code comes back unchanged as the slot's
    // error, and the state still returns to 0.
    world_->addFault({"SelfCalibration", 1, 0x0107});
    SelfCalibration::start(*world_, *m_);
    world_->clock().advance(60000);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), 0x0107);
}

TEST_F(SelfCalibrationTest, ScheduleFallsDueOnTheMonitorClock)
{
    m_->setBytes("SelfCalibrationScheduleV2", v2Schedule(31, 2));
    EXPECT_EQ(state(), 0); // this access starts counting the interval
    auto next = SelfCalibration::nextRun(*world_, *m_);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, SelfCalibration::monitorClockMs(*world_, *m_) + 2 * 3600000.0);

    m_->setNumber("SelfCalibrationLock", 2);
    // The interval is over now, but the lock holds the run back without dropping it. After
    // unlocking, the next access starts it with no further advance of the clock.
    world_->clock().advance(2 * 3600000.0);
    EXPECT_EQ(state(), 0); // locked: the monitor waits
    m_->setNumber("SelfCalibrationLock", 0);
    EXPECT_EQ(state(), 1);
    world_->clock().advance(60000);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(m_->getNumber("SelfCalResultV5.Error", 0, 0, kSlot), 0);
    // The next run counts from this one.
    EXPECT_EQ(*SelfCalibration::nextRun(*world_, *m_), SimClock::kStartMs + 4 * 3600000.0);
}

TEST_F(SelfCalibrationTest, FirstFormScheduleReportsItsNextDate)
{
    // The older schedule form has 16 bytes, with the hour and minute of this weekly run in bytes 8
    // and 9.
    Record r(16);
    r.put<std::int32_t>(0, 1);
    r.put<std::uint8_t>(4, 1); // weekly
    r.put<std::uint8_t>(6, 1); // every week
    r.put<std::uint8_t>(7, 3); // Wednesday
    r.put<std::uint8_t>(8, 9);
    r.put<std::uint8_t>(9, 30);
    m_->setBytes("SelfCalibrationSchedule", r.bytes());
    // The returned record carries the next date in its last four bytes: a 16-bit year at 12, the
    // month at 14 and the day at 15.
    Record out(SelfCalibration::scheduleWithNextRun(*world_, *m_));
    // The clock starts on Thursday 2026-01-01: next Wednesday is the 7th.
    EXPECT_EQ(out.get<std::uint16_t>(12), 2026);
    EXPECT_EQ(out.get<std::uint8_t>(14), 1);
    EXPECT_EQ(out.get<std::uint8_t>(15), 7);
}

TEST_F(SelfCalibrationTest, EnableMaskChoosesTheSlots)
{
    m_->setNumber("SelfCalibrationTargetColorMode", 1 | 2 | 0x8000);
    // Bits 1 and 6 together give index 1 in both presets, 28 and 29. The standard slot carries no
    // index in its name.
    m_->setNumber("SelfTargetEnable", (1 << 1) | (1 << 6));
    EXPECT_EQ(SelfCalibration::enabledSlots(*m_), (std::vector<std::string>{"s28.1", "s29.1", "std"}));
}

TEST_F(SelfCalibrationTest, ClockRecordRoundTripsAndRejectsNonsense)
{
    // Half past one in the afternoon gives the record both an hour and a minute to carry.
    auto rec = SelfCalibration::clockRecord(SimClock::kStartMs + 3600000.0 * 13.5);
    std::vector<std::uint8_t> v(rec.begin(), rec.end());
    EXPECT_EQ(SelfCalibration::clockFromRecord(v), SimClock::kStartMs + 3600000.0 * 13.5);
    EXPECT_THROW(SelfCalibration::clockFromRecord(std::vector<std::uint8_t>(6, 0xFF)), SimError);
    // Virtual time stands still between the two calls, so the clock reads back exactly as it was
    // set.
    SelfCalibration::setMonitorClockMs(*world_, *m_, SimClock::kStartMs + 86400000.0);
    EXPECT_EQ(SelfCalibration::monitorClockMs(*world_, *m_), SimClock::kStartMs + 86400000.0);
}

TEST_F(SelfCalibrationTest, ScheduleKindsFallOnTheirDates)
{
    // timegm reads the fields as UTC, so the expected times don't depend on the time zone of the
    // machine.
    auto at = [](int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        return double(timegm(&tm)) * 1000.0;
    };
    struct Case {
        const char* what;
        std::function<void(Record&)> fill;
        // True writes the 28-byte SelfCalibrationScheduleV2, false the 16-byte
        // SelfCalibrationSchedule.
        bool second;
        double expected; // 0 = no run
    };
    // Fills the fields the second form shares and calls more last, so that a case can overwrite
    // them, as "switched off" does with offset 0. The inner lambda captures by copy because it
    // outlives the parameters.
    auto v2 = [](std::int32_t kind, int hour, int minute, std::function<void(Record&)> more) {
        return [=](Record& r) {
            r.put<std::int32_t>(0, 1);
            r.put<std::int32_t>(4, kind);
            r.put<std::uint8_t>(20, static_cast<std::uint8_t>(hour));
            r.put<std::uint8_t>(21, static_cast<std::uint8_t>(minute));
            more(r);
        };
    };
    // The monitor clock starts on Thursday 2026-01-01 00:00; weekdays count from Sunday = 0.
    std::vector<Case> cases = {
        {"daily", v2(32, 9, 30, [](Record&) {}), true, at(2026, 1, 1, 9, 30)},
        {"weekly on Monday",
         v2(33, 8, 0,
            [](Record& r) {
                // Counted from Thursday the 1st, the first Monday is the 5th.
                r.put<std::uint8_t>(12, 1);
                r.put<std::int32_t>(16, 1);
            }),
         true, at(2026, 1, 5, 8, 0)},
        {"on a date",
         v2(17, 10, 15,
            [](Record& r) {
                r.put<std::uint16_t>(8, 2026);
                r.put<std::uint8_t>(10, 3);
                r.put<std::uint8_t>(11, 4);
            }),
         true, at(2026, 3, 4, 10, 15)},
        {"monthly, second Tuesday",
         v2(50, 7, 0,
            [](Record& r) {
                // January's Tuesdays fall on the 6th and the 13th, so the second one is the 13th.
                r.put<std::uint8_t>(10, 1);
                r.put<std::uint8_t>(12, 2);
                r.put<std::int32_t>(16, 2);
            }),
         true, at(2026, 1, 13, 7, 0)},
        {"quarterly, second month, 15th",
         v2(51, 12, 0,
            [](Record& r) {
                // For this kind byte 10 counts months within the quarter, so 2 gives February. In
                // the yearly case below the same byte is the calendar month.
                r.put<std::uint8_t>(10, 2);
                r.put<std::uint8_t>(11, 15);
            }),
         true, at(2026, 2, 15, 12, 0)},
        {"yearly, June 1st",
         v2(53, 0, 0,
            [](Record& r) {
                r.put<std::uint8_t>(10, 6);
                r.put<std::uint8_t>(11, 1);
            }),
         true, at(2026, 6, 1, 0, 0)},
        {"every 5 hours", v2(31, 0, 0, [](Record& r) { r.put<std::int32_t>(24, 5); }), true, at(2026, 1, 1, 5, 0)},
        {"switched off", v2(32, 9, 30, [](Record& r) { r.put<std::int32_t>(0, 0); }), true, 0},
        {"first form, first Sunday of the month",
         [](Record& r) {
             // Byte 4 selects the layout of what follows: here the hour is in byte 9, while the
             // weekly layout keeps it in byte 8.
             r.put<std::int32_t>(0, 1);
             r.put<std::uint8_t>(4, 0);
             r.put<std::uint8_t>(6, 1);
             r.put<std::uint8_t>(7, 1);
             r.put<std::uint8_t>(8, 0);
             r.put<std::uint8_t>(9, 6);
         },
         false, at(2026, 1, 4, 6, 0)},
        {"first form, every 2 weeks on Friday",
         [](Record& r) {
             r.put<std::int32_t>(0, 2);
             r.put<std::uint8_t>(4, 1);
             // An interval of two weeks passes over Friday the 2nd, the day after the clock
             // starts, and lands on the 9th.
             r.put<std::uint8_t>(6, 2);
             r.put<std::uint8_t>(7, 5);
             r.put<std::uint8_t>(8, 18);
         },
         false, at(2026, 1, 9, 18, 0)},
        {"first form, every 3 hours",
         [](Record& r) {
             r.put<std::int32_t>(0, 1);
             r.put<std::uint8_t>(4, 2);
             // The hourly layout uses bytes 6 and 7 together as one 16-bit number of hours.
             r.put<std::uint16_t>(6, 3);
         },
         false, at(2026, 1, 1, 3, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both forms are cleared, or a record left by an earlier case could supply the next date
        // in place of the one under test.
        m_->reset("SelfCalibrationSchedule");
        m_->reset("SelfCalibrationScheduleV2");
        Record r(c.second ? 28 : 16);
        c.fill(r);
        m_->setBytes(c.second ? "SelfCalibrationScheduleV2" : "SelfCalibrationSchedule", r.bytes());
        auto next = SelfCalibration::nextRun(*world_, *m_);
        if (c.expected == 0) {
            EXPECT_FALSE(next);
        } else {
            // Stops here when there is no next run, because the line below dereferences the
            // optional.
            ASSERT_TRUE(next);
            EXPECT_EQ(*next, c.expected) << "off by " << (*next - c.expected) / 3600000.0 << " h";
        }
    }
}
