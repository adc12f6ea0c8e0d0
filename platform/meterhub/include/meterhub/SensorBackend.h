// What the measurement-device library needs of the sensors beneath it; the simulated world unless a test installed
// another.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meterhub/SensorInfo.h"

namespace twqz::meterhub {

class SensorBackend {
public:
    virtual ~SensorBackend() = default;

    // Test hooks: a fault injected for the exported function (its result code), and the call journal.
    virtual std::optional<std::int32_t> fault(const char* function) = 0;
    virtual void journal(const char* function, const std::string& args, std::int32_t code) = 0;
    // The result code a failure of this back end stands for.
    virtual std::int32_t errorCode(const std::exception& e) = 0;

    // Every sensor, external and built-in, connected or not, in the back end's order.
    virtual std::vector<SensorInfo> sensors() = 0;
    virtual std::optional<SensorInfo> sensor(const std::string& serial) = 0;

    virtual void darkCalibrate(const std::string& serial) = 0;
    // One reading (X, Y, Z) as the sensor gives it, taking the back end's measurement time; a parked
    // swing sensor sees no light, only its own offset and noise.
    virtual std::array<double, 3> read(const std::string& serial, bool parked) = 0;
    // A reading with the sensor's own calibration taken out (an external sensor applies none).
    virtual std::array<double, 3> uncalibrated(const std::string& serial, const std::array<double, 3>& reading) = 0;
    // Time one reading takes, milliseconds.
    virtual double measurementMs() = 0;

    // The process's back end: the simulated sensors unless a test installed others.
    static std::shared_ptr<SensorBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated sensors back.
    static void install(std::shared_ptr<SensorBackend> backend);
};

} // namespace twqz::meterhub
