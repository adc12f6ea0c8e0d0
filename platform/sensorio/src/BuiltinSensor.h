// A monitor's built-in sensor as its HID handle names it: its data sets in the monitor's store, its raw readings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meterfix/MeterFix.h"

namespace twqz::sim {
class MonitorState;
class Sensor;
class World;
} // namespace twqz::sim

namespace twqz::sensorio {

class BuiltinSensor {
public:
    // MeterError(failure) when the handle names no monitor with a built-in sensor.
    BuiltinSensor(sim::World& world, void* hid);

    void selectSet(std::int32_t set);
    std::int32_t set();

    struct Criterion {
        MDSensorDate date{};
        std::int32_t kind = 0;
        std::array<char, 32> description{};
    };
    Criterion criterion();

    struct Calibration {
        double whiteY = 0, cct = 0;
        std::int32_t flag = 0;
        std::vector<std::uint8_t> calib, measurements; // 192, 240 bytes
    };
    Calibration calibration();
    // Kept until send() for this monitor; a later write replaces it.
    void writeCalibration(const Calibration& c);
    // The written calibration takes effect: it is stored in the selected set, and its counts-to-XYZ
    // matrix becomes the sensor's correction.
    void sendCalibration();

    struct Correction {
        std::vector<std::uint8_t> correction, greyData; // 432 bytes each
        std::array<double, 9> levels{};
        double gamma = 0;
    };
    Correction correction();
    void writeCorrection(const Correction& c);
    void sendCorrection();

    std::vector<std::uint8_t> makerCalibration();
    // Counts: the sensor's reading before its own correction matrix.
    std::array<double, 3> measureCounts();
    std::array<double, 3> measureRGB();

    bool luminanceLevelSupported();
    std::array<double, 9> correctionMatrix();

private:
    std::string serial_;
    std::shared_ptr<sim::MonitorState> monitor_;
    std::shared_ptr<sim::Sensor> sensor_;
};

} // namespace twqz::sensorio
