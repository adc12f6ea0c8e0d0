/*
 * Turns a sensor's numeric kind into a record of what it can do. Small builders start from the
 * all-off defaults and switch on what a family of sensors shares; the table is built from them
 * once, on first use, and the lookup scans it by id. Callers get references to static records, so
 * these may be kept without copying.
 */
#include "DeviceKind.h"

#include <array>

namespace twqz::meterhub {

namespace {

DeviceKind kind(std::int32_t id, const char* name)
{
    DeviceKind k;
    k.id = id;
    k.name = name;
    return k;
}

DeviceKind colorimeter(std::int32_t id, const char* name, bool timed)
{
    DeviceKind k = kind(id, name);
    k.timed = timed;
    k.ambient = true;
    return k;
}

DeviceKind spectro(std::int32_t id, const char* name, bool marker)
{
    DeviceKind k = kind(id, name);
    k.reflectance = true;
    k.ambient = true;
    k.targetMarker = marker;
    return k;
}

// Each swing sensor has an arm and needs dark calibration; black cancel is passed in because of
// these three only 305 has it.
DeviceKind swing(std::int32_t id, const char* name, bool blackCancel)
{
    DeviceKind k = kind(id, name);
    k.arm = true;
    k.darkCalibration = true;
    k.blackCancel = blackCancel;
    return k;
}

const std::array<DeviceKind, 15>& table()
{
    static const std::array<DeviceKind, 15> t = [] {
        DeviceKind front = kind(304, "Integrated Front Sensor IFSv3");
        front.blackCancel = true;
        // The size 15 is fixed: an extra row does not compile, while a missing one leaves a
        // default record with id 0.
        return std::array<DeviceKind, 15>{
            colorimeter(1, "Reference Colorimeter", false),
            colorimeter(5, "Colorimeter T5", true),
            colorimeter(7, "Colorimeter T7", true),
            swing(9, "HID Swing Sensor", false),
            colorimeter(12, "Colorimeter T12", true),
            colorimeter(13, "Colorimeter T13", true),
            spectro(15, "Reference Spectrophotometer", false),
            colorimeter(17, "Colorimeter T17", true),
            colorimeter(18, "Colorimeter T18", true),
            colorimeter(102, "Colorimeter C102", false),
            spectro(155, "Spectroradiometer S155", true),
            spectro(158, "Spectroradiometer S158", true),
            swing(301, "Swing Sensor", false),
            front,
            swing(305, "Swing Sensor SSv2", true),
        };
    }();
    return t;
}

} // namespace

const DeviceKind& DeviceKind::find(std::int32_t id)
{
    for (const auto& k : table())
        if (k.id == id)
            return k;
    // Its id stays 0 rather than the one asked for: find(999) returns id 0 and an empty name.
    static const DeviceKind unknown;
    return unknown;
}

} // namespace twqz::meterhub
