/*
 * Runs a monitor's built-in calibration against the simulated clock. advance() drives it: it
 * finishes a run whose end has passed, or starts one when nextRun() finds the schedule due.
 * start() stores the running state and the times; finish() does the work, taking the slots from
 * enabledSlots(), deriving gains and a brightness step from each active target, measuring through
 * the sensor and storing the results. All progress lives in MonitorState values. Schedules follow
 * the monitor's own clock, which is the simulated clock plus a stored offset, while the end of a
 * run is kept in simulated time.
 */
#include "sim/SelfCalibration.h"

#include "sim/Hooks.h"
#include "sim/MonitorState.h"
#include "sim/Pipeline.h"
#include "sim/Record.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace twqz::sim {

namespace {

constexpr double kHour = 3600000.0;
constexpr double kDay = 24 * kHour;

// Times are milliseconds since 1970, split up as UTC. With no daylight saving, a day is always
// kDay long, which the date searches below rely on when they step by days.
std::tm toTm(double ms)
{
    std::time_t t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Takes a copy because timegm normalises the structure it is given.
double fromTm(std::tm tm) { return double(timegm(&tm)) * 1000.0; }

// Month and day count from 1 here, while std::tm counts months from 0 and years from 1900.
double at(int year, int month, int day, int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return fromTm(tm);
}

// Next daily time hour:minute after `base`, on days `everyDays` apart from base's day.
double nextDaily(double base, int hour, int minute)
{
    std::tm b = toTm(base);
    double t = at(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, hour, minute);
    // Strictly after base: from 10:00, both 09:00 and 10:00 mean tomorrow. A run started at its
    // scheduled minute therefore cannot select that same time again.
    while (t <= base)
        t += kDay;
    return t;
}

// Next weekday (0 Sunday) at hour:minute after base, `weeks` weeks apart (counting from base).
double nextWeekly(double base, int weeks, int weekday, int hour, int minute)
{
    double t = nextDaily(base, hour, minute);
    // The remainder lets 7 stand for Sunday as well as 0.
    while (toTm(t).tm_wday != weekday % 7)
        t += kDay;
    // The first match is already one week's turn, so only the weeks beyond it are added; 0 weeks
    // counts as 1. From a Wednesday, Monday with 2 weeks is the Monday after next.
    return t + double(std::max(weeks, 1) - 1) * 7 * kDay;
}

// The `week`-th (1..5, 5 = last) weekday of a month.
double nthWeekday(int year, int month, int week, int weekday, int hour, int minute)
{
    double t = at(year, month, 1, hour, minute);
    while (toTm(t).tm_wday != weekday % 7)
        t += kDay;
    // Counted from the first matching day of the month, so this can run past the month's end when
    // week is 5.
    t += double(std::clamp(week, 1, 5) - 1) * 7 * kDay;
    // Steps back to the last such weekday. In a 30-day month that starts on a Wednesday the first
    // Monday is the 6th; four weeks on would be day 34, so the result is the 27th.
    while (toTm(t).tm_mon + 1 != month)
        t -= 7 * kDay;
    return t;
}

double nextMonthly(double base, int intervalMonths, int week, int weekday, int hour, int minute)
{
    std::tm b = toTm(base);
    int y = b.tm_year + 1900, m = b.tm_mon + 1;
    // The search begins with base's own month, so a date still ahead this month is taken whatever
    // the interval. An interval of 0 counts as 1, which also keeps the loop moving.
    for (int k = 0; k < 240; k += std::max(intervalMonths, 1)) {
        // A month index from 0 that may run past December: November (m = 11) plus 3 gives 13,
        // which is month 2 of the next year.
        int mm = m - 1 + k;
        double t = nthWeekday(y + mm / 12, mm % 12 + 1, week, weekday, hour, minute);
        if (t > base)
            return t;
    }
    // Reached when no candidate fits, as with an interval of 240 months whose date this month has
    // passed.
    return base + 365 * kDay;
}

// Day `day` of month `monthOfPeriod` of every `period`-month period.
double nextPeriodic(double base, int period, int monthOfPeriod, int day, int hour, int minute)
{
    std::tm b = toTm(base);
    int y = b.tm_year + 1900;
    // Counting starts in January of base's year, so the periods are tied to the calendar year and
    // not to the last run.
    for (int m = 0; m < 12 * 21; ++m) {
        int month = m % 12 + 1;
        // Keeps the months at the same place in their period: for a period of 3 and month 2 these
        // are February, May, August and November.
        if ((month - 1) % period != (std::max(monthOfPeriod, 1) - 1) % period)
            continue;
        // Limiting the day to 28 gives a date that exists in every month.
        double t = at(y + m / 12, month, std::clamp(day, 1, 28), hour, minute);
        if (t > base)
            return t;
    }
    return base + 365 * kDay;
}

// What a slot is calibrated to. The defaults stand for a monitor with neither target format, and
// the white also for a target without a positive x and y.
struct Target {
    bool active = true;
    double luminance = 120;
    double x = 0.3127, y = 0.3290;
    long gammaIndex = 255;
};

// Reads the fifth-generation values when the monitor has them, else the older packed record. The
// fifth generation leaves active true, since its targets carry no switch that is read here.
Target readTarget(MonitorState& m, const std::string& slot)
{
    Target t;
    if (m.has("SelfCalTargetV5.Luminance")) {
        t.luminance = m.getNumber("SelfCalTargetV5.Luminance", 0, 0, slot);
        // Five numbers in the order X, Y, Z, x, y, the same layout colourNumbers() produces for
        // results.
        auto w = m.get("SelfCalTargetV5.White", 0, slot);
        if (w[3] > 0 && w[4] > 0) {
            t.x = w[3];
            t.y = w[4];
        }
        t.gammaIndex = static_cast<long>(m.getNumber("SelfCalTargetV5.GammaIndex", 0, 0, slot));
    } else if (m.has("SelfCalibrationTargetV3")) {
        Record r(m.getBytes("SelfCalibrationTargetV3", 0, slot));
        t.active = r.get<std::uint8_t>(0) != 0;
        t.luminance = r.get<double>(4);
        if (r.colourx(12) > 0 && r.coloury(12) > 0) {
            t.x = r.colourx(12);
            t.y = r.coloury(12);
        }
        t.gammaIndex = r.get<std::int32_t>(580);
    }
    return t;
}

// Writes XYZ together with its chromaticity. Black, or a reading left at zero, has no sum to
// divide by and gets x and y of 0.
void putColour(Record& r, std::size_t offset, const Vec3& v)
{
    double s = v[0] + v[1] + v[2];
    r.putColourXYZxy(offset, v[0], v[1], v[2], s > 0 ? v[0] / s : 0, s > 0 ? v[1] / s : 0);
}

// The same five values as putColour(), as plain numbers for the fifth-generation results.
std::vector<double> colourNumbers(const Vec3& v)
{
    double s = v[0] + v[1] + v[2];
    return {v[0], v[1], v[2], s > 0 ? v[0] / s : 0, s > 0 ? v[1] / s : 0};
}

// Is this thread already inside advance() (a run reads the monitor through the world again)?
thread_local bool inAdvance = false;

} // namespace

double SelfCalibration::monitorClockMs(World& world, MonitorState& m)
{
    return world.clock().nowMs() + m.getNumber("SelfCalibrationClockOffset");
}

// Stores the difference and not the time itself, so the monitor's clock keeps running along with
// the simulated one.
void SelfCalibration::setMonitorClockMs(World& world, MonitorState& m, double ms)
{
    m.setNumber("SelfCalibrationClockOffset", ms - world.clock().nowMs());
}

// Year low byte first, then month, day, hour and minute; seconds are dropped. The year 2025 is
// 0x07E9 and is stored as E9, 07.
std::array<std::uint8_t, 6> SelfCalibration::clockRecord(double ms)
{
    std::tm tm = toTm(ms);
    std::array<std::uint8_t, 6> r{};
    std::uint16_t year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    r[0] = static_cast<std::uint8_t>(year & 0xFF);
    r[1] = static_cast<std::uint8_t>(year >> 8);
    r[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    r[3] = static_cast<std::uint8_t>(tm.tm_mday);
    r[4] = static_cast<std::uint8_t>(tm.tm_hour);
    r[5] = static_cast<std::uint8_t>(tm.tm_min);
    return r;
}

// Reverse of clockRecord(), giving the start of the minute. Too few bytes or a field out of range
// throws; bytes after the sixth are ignored.
double SelfCalibration::clockFromRecord(const std::vector<std::uint8_t>& r)
{
    if (r.size() < 6)
        throw SimError(SimError::Kind::BadArgument, "a clock record has 6 bytes");
    int year = r[0] | (r[1] << 8);
    if (year < 1970 || year > 9999 || r[2] < 1 || r[2] > 12 || r[3] < 1 || r[3] > 31 || r[4] > 23 || r[5] > 59)
        throw SimError(SimError::Kind::BadArgument, "not a valid clock time");
    return at(year, r[2], r[3], r[4], r[5]);
}

// The earliest time any enabled schedule asks for, on the monitor's clock, or nothing when none
// does. The result lies after the last run, not necessarily after now: a time already past means a
// run is due.
std::optional<double> SelfCalibration::nextRun(World& world, MonitorState& m)
{
    double base = m.getNumber("SelfCalibrationScheduleLastRun");
    // Without a last run, the count starts from the present time.
    if (base <= 0)
        base = monitorClockMs(world, m);
    std::optional<double> best;
    auto consider = [&](double t) {
        if (!best || t < *best)
            best = t;
    };
    if (m.has("SelfCalibrationSchedule")) {
        Record r(m.getBytes("SelfCalibrationSchedule"));
        // The first field switches the schedule on; byte 4 chooses between monthly, weekly and
        // every so many hours.
        if (r.get<std::int32_t>(0) != 0) {
            switch (r.get<std::uint8_t>(4)) {
            case 0:
                consider(nextMonthly(base, r.get<std::uint8_t>(6), r.get<std::uint8_t>(7), r.get<std::uint8_t>(8),
                                     r.get<std::uint8_t>(9), r.get<std::uint8_t>(10)));
                break;
            case 1:
                consider(nextWeekly(base, r.get<std::uint8_t>(6), r.get<std::uint8_t>(7), r.get<std::uint8_t>(8),
                                    r.get<std::uint8_t>(9)));
                break;
            // At least one hour, so that an interval of 0 does not make the next run due
            // immediately after the last.
            case 2: consider(base + std::max<double>(r.get<std::uint16_t>(6), 1) * kHour); break;
            default: break;
            }
        }
    }
    // Considered alongside the older schedule, not instead of it; the earlier time wins.
    if (m.has("SelfCalibrationScheduleV2")) {
        Record r(m.getBytes("SelfCalibrationScheduleV2"));
        if (r.get<std::int32_t>(0) != 0) {
            int hour = r.get<std::uint8_t>(20), minute = r.get<std::uint8_t>(21);
            // The kind decides how the shared bytes are read: byte 10 is a month for a single
            // date, an interval in months for the monthly kind, and a month within the period for
            // the periodic ones.
            switch (r.get<std::int32_t>(4)) {
            case 17: {
                double t = at(r.get<std::uint16_t>(8), r.get<std::uint8_t>(10), r.get<std::uint8_t>(11), hour, minute);
                // A single date drops out once it has run, because start() moves the last run to
                // that time or later.
                if (t > base)
                    consider(t);
                break;
            }
            case 31: consider(base + std::max<double>(r.get<std::int32_t>(24), 1) * kHour); break;
            case 32: consider(nextDaily(base, hour, minute)); break;
            case 33: consider(nextWeekly(base, r.get<std::uint8_t>(12), r.get<std::int32_t>(16), hour, minute)); break;
            case 50:
                consider(nextMonthly(base, r.get<std::uint8_t>(10), r.get<std::uint8_t>(12), r.get<std::int32_t>(16),
                                     hour, minute));
                break;
            case 51:
            case 52:
            case 53: {
                // Quarterly, half-yearly and yearly schedules differ only in the length of the
                // period.
                int period = r.get<std::int32_t>(4) == 51 ? 3 : (r.get<std::int32_t>(4) == 52 ? 6 : 12);
                consider(nextPeriodic(base, period, r.get<std::uint8_t>(10), r.get<std::uint8_t>(11), hour, minute));
                break;
            }
            default: break;
            }
        }
    }
    return best;
}

// Fills the next run's date into the copy it returns and writes nothing back to the monitor. The
// date can come from either schedule, but is filled in only when this older one is enabled.
std::vector<std::uint8_t> SelfCalibration::scheduleWithNextRun(World& world, MonitorState& m)
{
    Record r(m.getBytes("SelfCalibrationSchedule"));
    auto next = nextRun(world, m);
    if (next && r.get<std::int32_t>(0) != 0) {
        std::tm tm = toTm(*next);
        r.put<std::uint16_t>(12, static_cast<std::uint16_t>(tm.tm_year + 1900));
        r.put<std::uint8_t>(14, static_cast<std::uint8_t>(tm.tm_mon + 1));
        r.put<std::uint8_t>(15, static_cast<std::uint8_t>(tm.tm_mday));
    }
    return r.bytes();
}

// Lists the slots a run has to treat, with the standard mode last. The source of the choice
// depends on the model: an enable mask, per-mode flags, the preset bits in modes, or a mixture.
std::vector<std::string> SelfCalibration::enabledSlots(MonitorState& m)
{
    std::vector<std::string> out;
    bool maskKnown = m.has("SelfTargetEnable");
    long mask = maskKnown ? static_cast<long>(m.getNumber("SelfTargetEnable")) : 1;
    // Read up to byte 15 below: bytes 0 to 14 belong to targets, byte 15 to the standard mode.
    auto flags = m.getBytes("EnableSelfCalibrationMode");
    bool anyFlag = std::any_of(flags.begin(), flags.end(), [](std::uint8_t b) { return b != 0; });
    long modes = static_cast<long>(m.getNumber("SelfCalibrationTargetColorMode"));
    const MonitorModel& model = m.model();
    // An older self-calibrating monitor (third-generation targets, no enable mask) also runs what its per-mode
    // flags and its targets' own switches say.
    const bool older = !maskKnown && !m.has("SelfCalTargetV5.Luminance") && model.supports("SelfCalibration");
    if (model.colourModes()) {
        // With only the standard mode's flag on, the targets' own switches choose (finish() skips those off).
        bool anyModeFlag = std::any_of(flags.begin(), flags.begin() + 15, [](std::uint8_t b) { return b != 0; });
        for (long i = 0; i < model.fact("selfTargets") && i < 15; ++i) {
            // The mask decides when there is one. Otherwise the flags do, and with no flag set at
            // all only the first target runs.
            bool on = maskKnown ? (mask >> i) & 1 : (anyFlag ? flags[static_cast<std::size_t>(i)] != 0 : i == 0);
            if (older && !anyModeFlag)
                on = true;
            if (on)
                out.push_back(MonitorState::slotKeyForTarget(i));
        }
        // Bit 15 of the mask and flag 15 both mean the standard mode, which is why the loop above
        // stops short of 15.
        if (maskKnown ? (mask >> 15) & 1 : flags[15] != 0)
            out.push_back("std");
    } else {
        // A fifth-generation monitor addresses the slots of presets 28 and 29 as targets 0 to 9 (bit n,
        // target n): its enable mask alone chooses them.
        bool targetsByMask = maskKnown && m.has("SelfCalTargetV5.Luminance");
        for (int p : model.presets()) {
            // Presets 28, 29 and 30 have bits 1, 2 and 4 in modes; any other preset gets 0 and is
            // skipped.
            long bit = p == 28 ? 1 : (p == 29 ? 2 : (p == 30 ? 4 : 0));
            bool byMask = targetsByMask && (p == 28 || p == 29);
            // Enable flags 0 to 2 stand for the presets 28 to 30.
            bool byFlag = older && bit && flags[static_cast<std::size_t>(p - 28)] != 0;
            if (!bit || (!(modes & bit) && !byMask && !byFlag))
                continue;
            for (long d = 0; d < model.fact("selfIndexCount"); ++d) {
                // The slots of preset 29 come after the five of preset 28 in the mask, so its
                // index 2 is bit 7.
                long b = p == 29 ? d + 5 : d;
                // Several self indices: each target's own switch chooses (finish() skips those off).
                if (maskKnown ? (mask >> b) & 1 : (d == 0 || older))
                    out.push_back(MonitorState::slotKeyForPreset(p, d));
            }
        }
        if ((modes & 0x8000) || (maskKnown && ((mask >> 15) & 1)) || (older && flags[15] != 0))
            out.push_back("std");
    }
    return out;
}

// Marks a run as begun; the measuring waits for finish(). A locked monitor throws here, so
// advance() checks the lock first.
void SelfCalibration::start(World& world, MonitorState& m)
{
    if (m.getNumber("SelfCalibrationLock") != 0)
        throw SimError(SimError::Kind::Refused, "self-calibration of " + m.serial() + " is locked");
    double duration = static_cast<double>(m.model().fact("selfCalDurationMs"));
    double now = world.clock().nowMs();
    m.edit([&] {
        m.setNumber("SelfCalibrationState", 1);
        // Kept in simulated time, so setting the monitor's clock during a run neither shortens nor
        // lengthens it.
        m.setNumber("SelfCalibrationRunEnd", now + duration);
        // Recorded at the start, so nextRun() already looks beyond this run even if it is stopped
        // before it finishes.
        m.setNumber("SelfCalibrationScheduleLastRun", monitorClockMs(world, m));
    });
    // A model with no duration completes within this call and does not wait for the next
    // advance().
    if (duration <= 0)
        finish(world, m);
}

// Ends a run without results. The last-run time stays, so the schedule does not immediately start
// the same run again.
void SelfCalibration::stop(MonitorState& m)
{
    m.edit([&] {
        m.setNumber("SelfCalibrationState", 0);
        m.setNumber("SelfCalibrationRunEnd", 0);
    });
}

void SelfCalibration::advance(World& world, MonitorState& m)
{
    if (inAdvance || !m.has("SelfCalibrationState"))
        return;
    // Read before the decision below. If no schedule is found this value is stored as idle, and
    // later calls return early until the generation differs.
    std::uint64_t gen = m.generation();
    if (gen == m.idleGeneration())
        return;
    inAdvance = true;
    // Clears the flag on every way out, including an exception from start() or finish(); otherwise
    // this thread would never advance a monitor again.
    struct Reset {
        ~Reset() { inAdvance = false; }
    } reset;
    // One thread (and process) at a time decides, so a run is started and finished once.
    m.edit([&] {
        // While a run is in progress nothing new is scheduled; it either finishes now or goes on.
        if (m.getNumber("SelfCalibrationState") != 0) {
            if (world.clock().nowMs() >= m.getNumber("SelfCalibrationRunEnd"))
                finish(world, m);
            return;
        }
        if (m.getNumber("SelfCalibrationLock") != 0)
            return;
        auto next = nextRun(world, m);
        // Three outcomes: no schedule, a run that is due, or one still ahead. In the last case a
        // missing last-run time has to be stored, because nextRun() would otherwise count from the
        // present on each call and its result would keep moving ahead of the clock.
        if (!next)
            m.setIdleGeneration(gen);
        else if (*next <= monitorClockMs(world, m))
            start(world, m);
        else if (m.getNumber("SelfCalibrationScheduleLastRun") <= 0)
            m.setNumber("SelfCalibrationScheduleLastRun", monitorClockMs(world, m)); // intervals count from now
    });
}

// Measures and stores the outcome for each enabled slot, then clears the running state. A fault
// from the hooks does not end the run early: the results are still written, with the fault as
// their error code.
void SelfCalibration::finish(World& world, MonitorState& m)
{
    const MonitorModel& model = m.model();
    std::optional<std::int32_t> fault = world.hooks().enter("SelfCalibration");
    std::shared_ptr<Sensor> sensor;
    if (model.hasSensor())
        sensor = world.sensor("B" + m.serial());
    double clock = monitorClockMs(world, m);
    auto timeRecord = clockRecord(clock);
    double usage = m.getNumber("UsageTime");
    bool v5 = m.has("SelfCalTargetV5.Luminance");
    const ValueFamily* gainFamily = m.has("Gain") ? &m.family("Gain") : nullptr;
    const ValueFamily& bright = m.family("BrightnessForStep");
    Mat3 toXYZ = model.rgbToXYZ();

    // A self-correction stores the white the built-in sensor reads of the mode shown, in ten-thousandths.
    auto correct = [&](const std::string& slot) {
        // Without a built-in sensor there is nothing to read, and the stored correction is left as
        // it was.
        if (!m.has("SelfCorrectionResult") || !sensor)
            return;
        Vec3 w = sensor->read(Pipeline::fromMonitor(m).evaluate({1, 1, 1}));
        Record r(28);
        r.put<std::uint16_t>(0, fault ? static_cast<std::uint16_t>(*fault) : 0);
        for (int c = 0; c < 3; ++c)
            r.put<double>(4 + 8 * c, w[c] * 10000.0);
        m.setBytes("SelfCorrectionResult", r.bytes(), 0, slot);
    };
    // A monitor that only corrects itself has no calibration records to write.
    const bool correctionOnly = !model.supports("SelfCalibration");

    m.edit([&] {
        for (const std::string& slot : enabledSlots(m)) {
            if (slot == "std") {
                correct(slot);
                // A fifth-generation monitor reports its standard-mode target as run too.
                if (v5) {
                    m.setNumber("SelfCalResultV5.Error", fault ? *fault : 0, 0, 0, slot);
                    m.setBytes("SelfCalibrationResultTime",
                               std::vector<std::uint8_t>(timeRecord.begin(), timeRecord.end()), 0, slot);
                } else if (!correctionOnly && m.has("SelfCalibrationResultV4")) {
                    // An older monitor keeps the standard mode's run as a result too: the white it shows now.
                    Vec3 w{0, 0, 0};
                    if (sensor)
                        w = sensor->read(Pipeline::fromMonitor(m).evaluate({1, 1, 1}));
                    Record res(716);
                    // A fault takes precedence; otherwise the code is 0, or 0x10 when there is no
                    // sensor and the colours are zeros.
                    res.put<std::uint16_t>(0, static_cast<std::uint16_t>(fault ? *fault : (sensor ? 0 : 0x10)));
                    res.put<double>(4, w[1]);
                    putColour(res, 12, w);
                    m.setBytes("SelfCalibrationResultV4", res.bytes(), 0, slot);
                    m.setBytes("SelfCalibrationResultTime",
                               std::vector<std::uint8_t>(timeRecord.begin(), timeRecord.end()), 0, slot);
                }
                // The standard mode has no target to adjust to, so it ends here. The key also
                // begins with 's' and must not reach the preset parsing further down.
                continue;
            }
            if (correctionOnly) {
                correct(slot);
                m.setNumber("CalibrationExecutionTime", usage, 0, 0, slot);
                continue;
            }
            Target t = readTarget(m, slot);
            // A monitor with one self index per preset has no switch of its own in the target: its flag decides.
            const bool flagOnly = !v5 && !model.colourModes() && model.fact("selfIndexCount") == 1;
            // A target that is switched off keeps its earlier results untouched.
            if (!t.active && !flagOnly)
                continue;
            // Gains that put the white on the target chromaticity at the highest luminance.
            Vec3 lin = toXYZ.inverse() * xyYToXYZ(t.x, t.y, 1.0);
            // The strongest channel in the mix for the target white. It runs at full and the
            // others are scaled against it.
            double top = std::max({lin[0], lin[1], lin[2]});
            Vec3 gains{1, 1, 1};
            // The exponent undoes the one panel() applies after the gain. If a channel's tone is
            // twice the nominal gamma, a share of 0.5 needs a gain of 0.71, which panel() squares
            // back to 0.5. A negative share becomes 0.
            if (top > 0)
                for (int c = 0; c < 3; ++c)
                    gains[c] = std::pow(std::max(lin[c] / top, 0.0), Pipeline::kNominalGamma / model.tone()[c]);
            // How much of the full white's luminance is left after the gains. With a top of 1.25
            // it is 0.8, so a target of 120 needs a step whose full white gives 150.
            double yFraction = top > 0 ? 1.0 / top : 1.0;
            long step;
            bool reached = true;
            // Zero or less asks for the lowest brightness and 65535 or more for the highest;
            // neither names a luminance to miss, so both count as reached.
            if (t.luminance <= 0)
                step = static_cast<long>(bright.min);
            else if (t.luminance >= 65535)
                step = static_cast<long>(bright.max);
            else {
                step = model.stepForLuminance(t.luminance / yFraction);
                double got = model.whiteLuminance(double(step)) * yFraction;
                // The step's luminance may differ from the target by 5 percent: a target of 120
                // accepts 114 to 126. Beyond that the slot reports error 2.
                reached = std::fabs(got - t.luminance) <= 0.05 * t.luminance;
            }
            std::int32_t error = fault ? *fault : (reached ? 0 : 2);

            // Starts from the bare panel, so the LUTs, matrices and contrast of the mode shown do
            // not enter the measurement.
            Pipeline p = Pipeline::bare(model, double(step));
            p.setGains(gains);
            // White, the three primaries and black. They stay zero when there is no sensor, and
            // are stored like that.
            Vec3 w{0, 0, 0}, r{0, 0, 0}, g{0, 0, 0}, b{0, 0, 0}, k{0, 0, 0};
            if (sensor) {
                w = sensor->read(p.evaluate({1, 1, 1}));
                r = sensor->read(p.evaluate({1, 0, 0}));
                g = sensor->read(p.evaluate({0, 1, 0}));
                b = sensor->read(p.evaluate({0, 0, 1}));
                k = sensor->read(p.evaluate({0, 0, 0}));
            } else if (!fault) {
                error = 0x10; // no sensor to measure with
            }
            // Contrast is reported in the settings but not adjusted by the run.
            long contrast = m.has("ContrastForStep") ? static_cast<long>(m.getNumber("ContrastForStep")) : 0;

            if (v5) {
                m.setNumber("SelfCalResultV5.Error", error, 0, 0, slot);
                m.setNumber("SelfCalResultV5.TargetGammaIndex", double(t.gammaIndex), 0, 0, slot);
                m.set("SelfCalResultV5.White", colourNumbers(w), 0, slot);
                m.set("SelfCalResultV5.Red", colourNumbers(r), 0, slot);
                m.set("SelfCalResultV5.Green", colourNumbers(g), 0, slot);
                m.set("SelfCalResultV5.Blue", colourNumbers(b), 0, slot);
                m.set("SelfCalResultV5.Black", colourNumbers(k), 0, slot);
                m.setNumber("SelfCalResultSettingV5.Brightness", double(step), 0, 0, slot);
                m.setNumber("SelfCalResultSettingV5.Contrast", double(contrast), 0, 0, slot);
                // A 3 by 3 matrix with the gains on its diagonal.
                m.set("SelfCalResultSettingV5.GainMatrix", {gains[0], 0, 0, 0, gains[1], 0, 0, 0, gains[2]}, 0, slot);
                // The HDR curve settings the run keeps are the target's.
                m.setNumber("SelfCalResultSettingV5.HLGSystemGamma",
                            m.getNumber("SelfCalTargetV5.HLGSystemGamma", 0, 0, slot), 0, 0, slot);
                m.setNumber("SelfCalResultSettingV5.HLGClipping",
                            m.getNumber("SelfCalTargetV5.HLGClipping", 0, 0, slot), 0, 0, slot);
            } else {
                // Five colour blocks, 140 bytes apart, start at byte 12 with white and end with
                // black at 572; the gamma index follows at 712. Byte 4 holds the white's luminance
                // a second time.
                Record res(716);
                res.put<std::uint16_t>(0, static_cast<std::uint16_t>(error));
                res.put<double>(4, w[1]);
                putColour(res, 12, w);
                putColour(res, 152, r);
                putColour(res, 292, g);
                putColour(res, 432, b);
                putColour(res, 572, k);
                res.put<std::uint32_t>(712, static_cast<std::uint32_t>(t.gammaIndex));
                m.setBytes("SelfCalibrationResultV4", res.bytes(), 0, slot);
                Record set(152);
                set.put<std::int32_t>(0, static_cast<std::int32_t>(step));
                set.put<std::int32_t>(4, static_cast<std::int32_t>(contrast));
                for (int c = 0; c < 3; ++c) {
                    // Two 3 by 3 matrices of doubles, at bytes 8 and 80. Element 4 * c is on the
                    // diagonal, so the green gain goes to byte 8 + 32 = 40. The second matrix is
                    // the identity, its other elements left as the record starts out.
                    set.put<double>(8 + 8 * (4 * c), gains[c]);
                    set.put<double>(80 + 8 * (4 * c), 1.0);
                }
                m.setBytes("SelfCalibrationResultSetting", set.bytes(), 0, slot);
            }
            m.setBytes("SelfCalibrationResultTime", std::vector<std::uint8_t>(timeRecord.begin(), timeRecord.end()), 0,
                       slot);
            m.setNumber("CalibrationExecutionTime", usage, 0, 0, slot);

            // The monitor keeps the adjustment in the mode the slot calibrates: the slot's preset,
            // or the colour mode the pairing list gives the slot.
            std::string mode;
            if (!model.colourModes() && slot.size() > 1 && slot[0] == 's') {
                // The preset number follows the 's'; std::stol stops at the first character that
                // is no digit, so a self index after it does not matter.
                long preset = std::stol(slot.substr(1));
                mode = "p" + std::to_string(preset);
                if (model.fact("selfIndexCount") == 1)
                    m.setNumber("CalibrationExecutionTimeForG5", usage, 0, preset);
            } else if (model.colourModes() && slot.size() > 1 && slot[0] == 't') {
                // Entry i names the colour mode paired with target i. A missing entry, or one
                // outside the model's modes, leaves mode empty and the adjustment is not applied
                // anywhere.
                auto pairing = m.get("SelfTargetPairing");
                std::size_t i = static_cast<std::size_t>(std::stol(slot.substr(1)));
                if (i < pairing.size() && pairing[i] >= 0 && pairing[i] < double(model.fact("modeCount")))
                    mode = "m" + std::to_string(static_cast<long>(pairing[i]));
            }
            if (!mode.empty()) {
                // Results are stored even for a failed slot, but the mode is changed only by one
                // without error.
                if (!error) {
                    m.setNumber("BrightnessForStep", double(step), 0, 0, mode);
                    // Gains are stored as whole numbers up to the family's maximum: 0.5 with a
                    // maximum of 1000 becomes 500. Pipeline::fromMonitor() divides by the same
                    // maximum.
                    if (gainFamily)
                        m.set("Gain",
                              {std::round(gains[0] * gainFamily->max), std::round(gains[1] * gainFamily->max),
                               std::round(gains[2] * gainFamily->max)},
                              0, mode);
                }
            }
        }
        // Cleared after the slot loop even if slots were skipped or failed; otherwise advance()
        // would finish the same run again.
        m.setNumber("SelfCalibrationState", 0);
        m.setNumber("SelfCalibrationRunEnd", 0);
    });
    // Reports the hook's fault alone; a missed luminance or a missing sensor shows just in the
    // slot's own result.
    world.hooks().record("SelfCalibration", m.serial(), fault ? *fault : 0);
}

} // namespace twqz::sim
