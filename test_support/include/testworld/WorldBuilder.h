// Writes a test's world file: starts from an empty, the default or a named world and takes only what differs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testworld/ModelSpec.h"
#include "testworld/WorldElement.h"

namespace twqz_test {

class WorldBuilder {
public:
    // Virtual time, no measurement time, noise seed 1, no journal; no models, displays or devices.
    WorldBuilder();
    // A world file's text as a builder (comments dropped); a bad file fails the test.
    static WorldBuilder fromXml(const std::string& xml);
    // The world a new user gets, in virtual time.
    static WorldBuilder standard();
    // Three calibration panels (stable RK101, unstable RK111, wide-gamut RK103) with a thousand brightness
    // steps, displays 1 and 2 side by side, the noisy reference colorimeter on display 1; no monitor yet.
    static WorldBuilder calibrationPanels();
    // Monitor control: RK122 (preset modes, fifth-generation self-calibration, front sensor) on display 2 of three,
    // RK101 without features on display 3, display 1 left for an RK119 of the test's own; no external sensor.
    static WorldBuilder monitorControl();
    // The calibration job's world, journal on: sequence-library RK120 on display 1, front-sensor RK122 on 2, RK111
    // on 3 and (serial "1234") on 4, RK119 with a built-in 305 sensor on 5; exact sensors 1, 7, 155 on display 3
    // and 158 on display 1.
    static WorldBuilder calibrationJob();
    // The calibration job's sequence-library RK120 (a 12-bit brightness scale) alone on a 3840 x 2160 display 1,
    // noise seed 7.
    static WorldBuilder libraryMonitor(const std::string& serial);

    WorldBuilder& timeScale(double scale);
    WorldBuilder& measurementMs(double ms);
    WorldBuilder& seed(std::uint64_t seed);
    WorldBuilder& journal(bool on = true);
    // "answer code to the call-th call of function".
    WorldBuilder& fault(const std::string& function, long call, std::int32_t code);
    // The <hooks> children as world-file text (faults), added after those there are.
    WorldBuilder& hooks(const std::string& xml);

    // Adds the model, or replaces the one of that product where it stands.
    WorldBuilder& model(ModelSpec model);
    // The model of that product, to change; a missing one fails the test.
    ModelSpec& modelOf(const std::string& product);
    WorldBuilder& withoutModel(const std::string& product);

    // Adds the display at (x, 0), or replaces the one of that id.
    WorldBuilder& display(int id, long x, long width, long height, bool main = false, int gammaSize = 1024);
    WorldElement& displayOf(int id);
    WorldBuilder& withoutDisplays();

    // Adds the monitor, or replaces the one of that serial.
    WorldBuilder& monitor(const std::string& serial, const std::string& product, int display, bool plugged = true);
    WorldElement& monitorOf(const std::string& serial);
    WorldBuilder& withoutMonitors();

    // Adds the external sensor (plugged, attributes after the given ones), or replaces the one of that serial.
    WorldBuilder& sensor(const std::string& serial, const std::string& name, int device, int display,
                         const Attributes& attributes = {});
    // The reference colorimeter (SIM000001, device 1) on a display.
    WorldBuilder& referenceSensor(int display, const std::string& name = "Reference Colorimeter",
                                  const Attributes& attributes = {});
    WorldElement& sensorOf(const std::string& serial);
    WorldBuilder& withoutSensor(const std::string& serial);
    WorldBuilder& withoutSensors();

    // Adds the light box (transport "d2xx" or "serial", plugged, attributes after the given ones), or replaces the
    // one of that serial.
    WorldBuilder& lightBox(const std::string& serial, const std::string& transport, const Attributes& attributes = {});
    WorldElement& lightBoxOf(const std::string& serial);

    std::string xml() const;

private:
    WorldElement time_{"time"};
    WorldElement noise_{"noise"};
    WorldElement hooks_{"hooks"};
    std::vector<ModelSpec> models_;
    WorldElement displays_{"displays"};
    WorldElement monitors_{"monitors"};
    WorldElement sensors_{"sensors"};
    WorldElement lightBoxes_{"lightboxes"};
};

// The identity mismatch and no noise: a sensor that reads the light as it is.
extern const Attributes kExactSensor;

} // namespace twqz_test
