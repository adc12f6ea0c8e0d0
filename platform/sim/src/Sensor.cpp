/*
 * Turns the light a simulated sensor would see into the reading it reports. A measurement takes
 * the true XYZ from a light box or display, lets the measuring time pass, then applies the
 * matrices, dark offset, noise and ceiling. The spec is looked up in the world again for each
 * operation, so a sensor that has been removed makes the call throw.
 */
#include "sim/Sensor.h"

#include "sim/LightBox.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace twqz::sim {

namespace {
// Readers treat a component times 1 000 000 above 2^31 - 1 as a failed reading.
constexpr double kMaxReading = 2147.48;
} // namespace

Sensor::Sensor(World& world, std::string serial, std::uint64_t seed)
    : world_(world), serial_(std::move(serial)), noise_(seed)
{
}

SensorSpec Sensor::spec()
{
    auto cfg = world_.config();
    const SensorSpec* s = cfg->sensor(serial_);
    if (!s)
        throw SimError(SimError::Kind::NotFound, "sensor " + serial_ + " is no longer in the world");
    return *s;
}

Vec3 Sensor::trueXYZ()
{
    SensorSpec s = spec();
    if (!s.plugged)
        throw SimError(SimError::Kind::NotFound, "sensor " + serial_ + " is unplugged");
    if (!s.lightBox.empty())
        return LightBox(world_, s.lightBox).xyz();
    if (s.display == 0)
        return {0, 0, 0};
    auto cfg = world_.config();
    const DisplaySpec* d = cfg->display(s.display);
    // A negative coordinate selects the centre: on a display 1920 wide, x = -1 becomes 960.
    long x = s.x >= 0 ? s.x : d->width / 2;
    long y = s.y >= 0 ? s.y : d->height / 2;
    return world_.displayXYZ(s.display, x, y);
}

Vec3 Sensor::optics(const SensorSpec& s, const Vec3& xyz)
{
    Vec3 r = s.optics.mismatch * xyz;
    if (!s.builtinOf.empty()) {
        auto m = world_.monitor(s.builtinOf);
        if (m->has("SensorCorrectionMatrix")) {
            auto c = m->get("SensorCorrectionMatrix");
            Mat3 cm;
            std::copy(c.begin(), c.end(), cm.m.begin());
            r = cm * r;
        }
    }
    // Guards the dark flag and the noise generator, whose state moves on with each draw.
    std::lock_guard<std::mutex> g(mutex_);
    for (int i = 0; i < 3; ++i) {
        if (!darkCalibrated_)
            r[i] += s.optics.darkOffset[i];
        // The two noise parts add in quadrature: 3 relative and 4 absolute give a deviation of 5.
        double sd = std::hypot(s.optics.noiseRelative * r[i], s.optics.noiseAbsolute);
        if (sd > 0)
            r[i] += sd * noise_.normal();
        r[i] = std::min(r[i], kMaxReading);
    }
    return r;
}

Vec3 Sensor::measure()
{
    return measure([this](double ms) { world_.clock().wait(ms); });
}

Vec3 Sensor::measure(const std::function<void(double ms)>& wait)
{
    SensorSpec s = spec();
    // The light is sampled before the wait, so a change during the wait does not alter this
    // reading.
    Vec3 xyz = trueXYZ();
    wait(world_.config()->measurementMs);
    return optics(s, xyz);
}

Vec3 Sensor::read(const Vec3& xyz) { return optics(spec(), xyz); }

void Sensor::setDarkCalibrated(bool done)
{
    std::lock_guard<std::mutex> g(mutex_);
    darkCalibrated_ = done;
}

} // namespace twqz::sim
