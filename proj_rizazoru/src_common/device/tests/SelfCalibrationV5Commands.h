// Server commands for the V5 controller's tests: colour-mode entries with their targets, and a whole command.
#pragma once

#include <string>
#include <vector>

#include "data/RemoteCommand.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/TargetSetting.h"

namespace device_test::v5 {

inline tw::TargetSetting target(unsigned luminance)
{
    tw::TargetSetting t;
    t.Brightness = {{"Value", luminance}, true};
    t.WhitePoint.value.Type = "Coordinate";
    t.WhitePoint.value.x = 3127;
    t.WhitePoint.value.y = 3290;
    t.WhitePoint.present = true;
    t.Gamma.value.Red.Type = "Formula";
    t.Gamma.value.Red.Formula = 220;
    t.Gamma.present = true;
    return t;
}

inline tw::ColorModeSettingsObject entry(const std::string& type, unsigned index, unsigned availability,
                                         bool withTarget)
{
    tw::ColorModeSettingsObject e;
    e.Type = {type, true};
    e.Index = {index, true};
    e.Name = {"Mode " + std::to_string(index), true};
    e.Availability = {availability, true};
    if (withTarget)
        e.TargetSetting = {target(120 + 10 * index), true};
    return e;
}

// A command with these colour modes, an interval schedule far off, the standard mode on and key lock 1.
inline tw::netagent::data::RemoteCommand::Response command(const std::vector<tw::ColorModeSettingsObject>& entries)
{
    tw::netagent::data::RemoteCommand::Response r;
    tw::MonitorConfiguration& c = r.MonitorConfiguration.value;
    r.MonitorConfiguration.present = true;
    c.ColorModeSettings.value.items = {entries, true};
    c.ColorModeSettings.present = true;
    c.SelfCalibrationSchedule.value.Type = {31, true};
    c.SelfCalibrationSchedule.value.Timing = {"PowerSave", true};
    c.SelfCalibrationSchedule.value.IntervalHour = {720, true};
    c.SelfCalibrationSchedule.present = true;
    c.StandardModeCalibration = {1, true};
    c.KeyLock = {1, true};
    return r;
}

} // namespace device_test::v5
