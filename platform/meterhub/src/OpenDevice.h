// One open sensor handle: identity, measuring set-up, corrections in force, and its readings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceKind.h"
#include "huecalc/ColourRecords.h"
#include "meterhub/SensorBackend.h"

namespace twqz::meterhub {

class OpenDevice {
public:
    enum class Correction { Plain, Emission, PaperWhite, TenDegFor2DegCorrelated, PlainFor2DegCorrelated };

    // `serial` names the back end's sensor; `hid` is null for an external sensor.
    OpenDevice(std::string serial, std::int32_t deviceId, std::string name, void* hid, std::int32_t options,
               bool darkOffset);

    const std::string& serial() const { return serial_; }
    std::int32_t deviceId() const { return deviceId_; }
    const char* name() const { return name_.c_str(); }
    void* hid() const { return hid_; }
    const DeviceKind& kind() const { return kind_; }

    bool calibrationNecessary();
    void setMode(std::int32_t mode, std::int32_t observer);
    void calibrate(SensorBackend& backend);
    void updateBlackCancel(SensorBackend& backend);
    void setArm(bool out);
    std::int32_t position();
    void setTargetMarker(std::uint32_t status);
    void setOption(const std::string& option, std::int32_t value);

    // One reading (X, Y, Z) through the sensor, the correlation data and matrix in force and the
    // timing. Correlation data replaces the sensor's own user-proof calibration by the stored one.
    std::array<double, 3> measure(SensorBackend& backend);

    static const std::vector<std::string>& exCorrectionNames();
    std::int32_t exCorrectionIndex();
    void setExCorrectionIndex(std::uint32_t index);

    void applyCorrection(Correction c, std::int32_t kind = 0, const std::string& text = "", std::uint16_t number = 0);
    // id 0 switches off; otherwise the store entry must belong to this sensor.
    void applyCorrelation(std::uint32_t id, const colour* recalcWhite);
    void clear9Points();
    void applyMatrix(std::uint32_t id);

    Correction correction();
    std::uint32_t correlationId();
    std::uint32_t matrixId();

private:
    std::string serial_;
    std::int32_t deviceId_;
    std::string name_;
    void* hid_;
    std::int32_t options_;
    const DeviceKind& kind_;
    bool darkOffset_;

    std::mutex mutex_;
    std::int32_t mode_ = 0;
    std::int32_t observer_ = 0;
    bool calibrated_ = false;
    bool armOut_ = false;
    std::uint32_t targetMarker_ = 0;
    std::map<std::string, std::int32_t> optionValues_;
    std::uint32_t exIndex_ = 0;
    Correction correction_ = Correction::Plain;
    std::int32_t emissionKind_ = 0;
    std::string emissionText_;
    std::uint16_t emissionNumber_ = 0;
    std::uint32_t correlationId_ = 0;
    std::array<double, 9> correlationMap_{1, 0, 0, 0, 1, 0, 0, 0, 1}; // counts to XYZ of that data
    bool ninePoints_ = false;
    bool recalcLuminance_ = false;
    colour recalcWhite_{};
    std::uint32_t matrixId_ = 0;
    std::array<double, 9> matrix_{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

} // namespace twqz::meterhub
