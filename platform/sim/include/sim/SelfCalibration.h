// The monitor's own self-calibration: schedules, runs with the built-in sensor, results in the slots.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twqz::sim {

class World;
class MonitorState;

// A run starts by command (start()) or when a schedule falls due on the monitor's clock, unless
// the monitor's self-calibration lock is held. It keeps SelfCalibrationState at 1 for the model's
// selfCalDurationMs of world time; the first access after that finishes it: for every enabled slot
// it measures the panel with the built-in sensor, adjusts gains and brightness towards the slot's
// target, and writes the result, result setting, result time (monitor clock) and execution time
// (usage hours) in the slot's record layouts, then sets the state back to 0.
// A fault injected on "SelfCalibration" writes its code as every slot's result error.
class SelfCalibration {
public:
    // Finishes a run whose time is up and starts one whose schedule fell due. Cheap when idle;
    // World::monitor() calls it on every access.
    static void advance(World& world, MonitorState& monitor);
    // SimError Refused while the self-calibration lock is held.
    static void start(World& world, MonitorState& monitor);
    static void stop(MonitorState& monitor);

    // The monitor's clock (world clock plus the monitor's own offset), ms since 1970.
    static double monitorClockMs(World& world, MonitorState& monitor);
    static void setMonitorClockMs(World& world, MonitorState& monitor, double ms);
    // The 6-byte clock record (uint16 year, month, day, hour, minute) of a time, and back.
    static std::array<std::uint8_t, 6> clockRecord(double ms);
    static double clockFromRecord(const std::vector<std::uint8_t>& record);

    // When the stored schedules next fall due (monitor clock), or nothing when none is on.
    static std::optional<double> nextRun(World& world, MonitorState& monitor);
    // A first-form schedule record with its next-run date filled into bytes 12 to 15.
    static std::vector<std::uint8_t> scheduleWithNextRun(World& world, MonitorState& monitor);

    // Slots (scope keys) that the next run calibrates.
    static std::vector<std::string> enabledSlots(MonitorState& monitor);

private:
    static void finish(World& world, MonitorState& monitor);
};

} // namespace twqz::sim
