/*
 * Answers the sensor back end's calls from the simulated world. It keeps no state of its own:
 * calls that need the world fetch the current one each time, so changes such as unplugging show at
 * the next call. The USB colorimeter is hidden from listing and lookup. Fault injection and the
 * journal go to the world's hooks, and exceptions from the simulation are mapped to result codes.
 */
#include "SimSensorBackend.h"

#include <algorithm>

#include "clock/Clock.h"
#include "sim/CallGuard.h"
#include "sim/Hooks.h"
#include "sim/Mat3.h"
#include "sim/MonitorState.h"
#include "sim/Sensor.h"
#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::meterhub {

namespace {

// The values are matched to SensorInfo by position, so their order must follow its fields. One
// non-zero dark component is enough to report a dark offset: 0, 0.01, 0 counts as one.
SensorInfo infoOf(const sim::SensorSpec& s)
{
    const auto& dark = s.optics.darkOffset;
    return {s.serial,  s.optics.deviceId,    s.name,
            s.plugged, !s.builtinOf.empty(), dark[0] != 0 || dark[1] != 0 || dark[2] != 0};
}

} // namespace

std::optional<std::int32_t> SimSensorBackend::fault(const char* function)
{
    return sim::World::current()->hooks().enter(function);
}

void SimSensorBackend::journal(const char* function, const std::string& args, std::int32_t code)
{
    sim::World::current()->hooks().record(function, args, code);
}

std::int32_t SimSensorBackend::errorCode(const std::exception& e)
{
    // Only simulation errors carry a kind that maps to a specific code; all other exceptions
    // become the general failure.
    const auto* simError = dynamic_cast<const sim::SimError*>(&e);
    return simError ? sim::CallGuard::codeFor(simError->kind()) : sim::kFailure;
}

std::vector<SensorInfo> SimSensorBackend::sensors()
{
    std::vector<SensorInfo> out;
    for (const auto& s : sim::World::current()->config()->sensors)
        if (!s.usb.present) // the USB colorimeter is reached through the D2XX calls only
            out.push_back(infoOf(s));
    return out;
}

std::optional<SensorInfo> SimSensorBackend::sensor(const std::string& serial)
{
    // The configuration is kept in a local because the pointer found below leads into it.
    auto cfg = sim::World::current()->config();
    const sim::SensorSpec* s = cfg->sensor(serial);
    // The same filter as in the listing: a USB sensor looks absent here, so OpenDevice::measure
    // would report it as not connected.
    if (!s || s->usb.present)
        return std::nullopt;
    return infoOf(*s);
}

void SimSensorBackend::darkCalibrate(const std::string& serial)
{
    // This marks the simulated sensor itself; the flag behind MDIsCalibrationNecessary is kept
    // separately in each OpenDevice.
    sim::World::current()->sensor(serial)->setDarkCalibrated(true);
}

std::array<double, 3> SimSensorBackend::read(const std::string& serial, bool parked)
{
    auto sensor = sim::World::current()->sensor(serial);
    // A parked sensor does not see the display, so it reads a zero input and waits for nothing.
    // Otherwise the sensor measures and spends its time through the shared clock.
    return parked ? sensor->read({0, 0, 0}) : sensor->measure([](double ms) { clock::wait(ms); });
}

std::array<double, 3> SimSensorBackend::uncalibrated(const std::string& serial, const std::array<double, 3>& reading)
{
    auto world = sim::World::current();
    sim::Mat3 own; // the calibration the sensor applies now (identity for an external one)
    std::string monitor = world->sensor(serial)->spec().builtinOf;
    if (!monitor.empty()) {
        // Only a built-in sensor has a monitor to ask, and a monitor without a stored matrix
        // leaves the calibration as it was initialised.
        auto m = world->monitor(monitor);
        if (m->has("SensorCorrectionMatrix")) {
            auto c = m->get("SensorCorrectionMatrix");
            std::copy(c.begin(), c.end(), own.m.begin());
        }
    }
    // The inverse undoes the sensor's calibration. If that doubles every component, a reading of
    // 40, 50, 60 goes back to counts of 20, 25, 30.
    return own.inverse() * reading;
}

double SimSensorBackend::measurementMs() { return sim::World::current()->config()->measurementMs; }

} // namespace twqz::meterhub
