// The measurement-device back end over the simulated world's sensors (the world of $TWQZ_SIM_DIR at each call).
#pragma once

#include "meterhub/SensorBackend.h"

namespace twqz::meterhub {

class SimSensorBackend : public SensorBackend {
public:
    std::optional<std::int32_t> fault(const char* function) override;
    void journal(const char* function, const std::string& args, std::int32_t code) override;
    std::int32_t errorCode(const std::exception& e) override;
    std::vector<SensorInfo> sensors() override;
    std::optional<SensorInfo> sensor(const std::string& serial) override;
    void darkCalibrate(const std::string& serial) override;
    std::array<double, 3> read(const std::string& serial, bool parked) override;
    std::array<double, 3> uncalibrated(const std::string& serial, const std::array<double, 3>& reading) override;
    double measurementMs() override;
};

} // namespace twqz::meterhub
