// A simulated colour sensor: reads the display it sits on through its optics, with seeded noise.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "sim/NoiseSource.h"
#include "sim/WorldConfig.h"

namespace twqz::sim {

class World;

class Sensor {
public:
    Sensor(World& world, std::string serial, std::uint64_t seed);

    const std::string& serial() const { return serial_; }
    // The sensor's entry in the world as it is now; SimError NotFound once it is gone.
    SensorSpec spec();
    bool builtin() { return !spec().builtinOf.empty(); }

    // What a perfect instrument at the sensor's place would read now.
    Vec3 trueXYZ();
    // One reading: the optics' mismatch (and, for a built-in sensor, the monitor's stored
    // correction matrix), the dark offset, then relative and absolute noise; components stay
    // below 2147.48. Takes the world's measurement time through `wait` (the world's own clock when
    // none is given; the stand-ins pass the process's clock back end, so a test's clock sees it).
    Vec3 measure();
    Vec3 measure(const std::function<void(double ms)>& wait);
    // The same optics applied to a given XYZ (no wait, no placement): for the monitor's own runs.
    Vec3 read(const Vec3& xyz);

    // Whether the dark offset is still in the readings (a fresh sensor has not been dark-calibrated).
    void setDarkCalibrated(bool done);

private:
    Vec3 optics(const SensorSpec& s, const Vec3& xyz);

    World& world_;
    std::string serial_;
    std::mutex mutex_;
    NoiseSource noise_;
    bool darkCalibrated_ = false;
};

} // namespace twqz::sim
