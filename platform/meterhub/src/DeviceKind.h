// What each sensor kind can do: arm, dark calibration, modes, timing, target marker; and its name.
#pragma once

#include <cstdint>
#include <string>

namespace twqz::meterhub {

struct DeviceKind {
    std::int32_t id = 0;
    const char* name = "";
    bool arm = false; // a swing sensor: measures only with its arm out
    bool darkCalibration = false;
    bool blackCancel = false; // integrated front sensors renew their black offset
    bool timed = false;       // reads take "OPT_MEASUREMENT_TIME"
    bool ambient = false;
    bool reflectance = false;
    bool targetMarker = false;

    // The kind's facts; an unknown kind gets a plain colorimeter with an empty name.
    static const DeviceKind& find(std::int32_t id);
};

} // namespace twqz::meterhub
