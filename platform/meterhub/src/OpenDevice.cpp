/*
 * Holds the set-up of one opened sensor and turns its raw readings into corrected XYZ values.
 * Set-up calls check their arguments first and then store them under mutex_, so a refused call
 * changes nothing. A reading goes from the back end through the correlation map, if one is in
 * force, then through the matrix and last through a clamp. It holds mutex_ throughout, waits
 * included, so set-up from another thread takes effect only between readings. Refusals are thrown
 * and become result codes in the exported functions.
 */
#include "OpenDevice.h"

#include <algorithm>

#include "clock/Clock.h"
#include "meterfix/CorrectionStore.h"
#include "meterfix/MeterCall.h"
#include "meterhub/MeterHubResultCodes.h"
#include "sensorio/UserProofCalibration.h"

namespace twqz::meterhub {

using meterfix::MeterCall;
using meterfix::MeterError;

namespace {
// Readers take a component times 1 000 000 above 2^31 - 1 as a failed reading.
constexpr double kMaxReading = 2147.48;
} // namespace

// kind_ is a reference into what DeviceKind::find returns, so that entry has to outlive the
// device.
OpenDevice::OpenDevice(std::string serial, std::int32_t deviceId, std::string name, void* hid, std::int32_t options,
                       bool darkOffset)
    : serial_(std::move(serial)), deviceId_(deviceId), name_(std::move(name)), hid_(hid), options_(options),
      kind_(DeviceKind::find(deviceId)), darkOffset_(darkOffset)
{
}

bool OpenDevice::calibrationNecessary()
{
    std::lock_guard<std::mutex> g(mutex_);
    // Needed when either the kind or this particular sensor's dark offset asks for it. Nothing
    // resets calibrated_, so one successful calibration lasts for the life of the handle.
    return (kind_.darkCalibration || darkOffset_) && !calibrated_;
}

void OpenDevice::setMode(std::int32_t mode, std::int32_t observer)
{
    MeterCall::require(mode >= 0 && mode <= 2, "mode is 0, 1 or 2");
    MeterCall::require(observer == 0 || observer == 1, "observer is 0 or 1");
    // Mode 0 needs no capability, mode 1 needs reflectance and mode 2 needs ambient. The range
    // check comes first, so mode 3 is a bad argument, not a missing capability.
    if ((mode == 1 && !kind_.reflectance) || (mode == 2 && !kind_.ambient))
        throw MeterError(MD_ERR_FAILURE, "the sensor cannot measure in that mode");
    std::lock_guard<std::mutex> g(mutex_);
    mode_ = mode;
    observer_ = observer;
}

void OpenDevice::calibrate(SensorBackend& backend)
{
    std::lock_guard<std::mutex> g(mutex_);
    // If the back end throws, the flag below is not set and the calibration still counts as
    // necessary.
    backend.darkCalibrate(serial_);
    calibrated_ = true;
}

void OpenDevice::updateBlackCancel(SensorBackend& backend)
{
    if (!kind_.blackCancel)
        throw MeterError(MD_ERR_FAILURE, "the sensor has no black-cancel parameters");
    // mutex_ must not be held here: calibrate locks it itself, and a std::mutex cannot be locked
    // twice by one thread.
    calibrate(backend);
}

void OpenDevice::setArm(bool out)
{
    if (!kind_.arm)
        throw MeterError(MD_ERR_FAILURE, "the sensor has no arm");
    std::lock_guard<std::mutex> g(mutex_);
    armOut_ = out;
}

std::int32_t OpenDevice::position()
{
    std::lock_guard<std::mutex> g(mutex_);
    // 1 means the arm is in. Sensors without an arm always answer 0, and one with an arm answers 1
    // from opening until setArm(true).
    return kind_.arm && !armOut_ ? 1 : 0;
}

void OpenDevice::setTargetMarker(std::uint32_t status)
{
    // The capability is checked before the value, so a sensor without a marker answers
    // MD_ERR_FAILURE whatever the status is.
    if (!kind_.targetMarker)
        throw MeterError(MD_ERR_FAILURE, "the sensor has no target marker");
    MeterCall::require(status <= 1, "marker status is 0 or 1");
    std::lock_guard<std::mutex> g(mutex_);
    targetMarker_ = status;
}

void OpenDevice::setOption(const std::string& option, std::int32_t value)
{
    MeterCall::require(option == "OPT_SYNCSET" || option == "OPT_MEASUREMENT_TIME", "unknown device option");
    MeterCall::require(value >= 0, "option values are not negative");
    std::lock_guard<std::mutex> g(mutex_);
    optionValues_[option] = value;
}

std::array<double, 3> OpenDevice::measure(SensorBackend& backend)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Looked up for each reading because the sensor may have been unplugged since the handle was
    // opened.
    std::optional<SensorInfo> sensor = backend.sensor(serial_);
    if (!sensor || !sensor->plugged)
        throw MeterError(MD_ERR_FAILURE, "sensor " + serial_ + " is not connected");
    // The second argument says the sensor is parked: it has an arm and the arm is still in.
    std::array<double, 3> r = backend.read(serial_, kind_.arm && !armOut_);
    if (kind_.timed) {
        auto it = optionValues_.find("OPT_MEASUREMENT_TIME");
        double base = backend.measurementMs();
        // Only the time beyond the back end's own measuring time is waited. With a base of 200 ms
        // and an option of 1000 the extra wait is 800 ms; an option of 150 adds none.
        if (it != optionValues_.end() && it->second > base)
            twqz::clock::wait(it->second - base);
    }
    if (correlationId_ != 0) {
        // Correlation data maps the sensor's counts, without its own calibration, to XYZ.
        std::array<double, 3> counts = backend.uncalibrated(serial_, r);
        // Stored row by row: the first three numbers weigh the counts into X, the next three into
        // Y and the last three into Z.
        const auto& m = correlationMap_;
        r = {m[0] * counts[0] + m[1] * counts[1] + m[2] * counts[2],
             m[3] * counts[0] + m[4] * counts[1] + m[5] * counts[2],
             m[6] * counts[0] + m[7] * counts[1] + m[8] * counts[2]};
    }
    std::array<double, 3> out;
    for (int i = 0; i < 3; ++i) {
        // The matrix works on the result of the correlation step, so the two corrections add up.
        // With matrix id 0 it is the identity and changes nothing.
        double v = matrix_[3 * i] * r[0] + matrix_[3 * i + 1] * r[1] + matrix_[3 * i + 2] * r[2];
        out[i] = std::clamp(v, -kMaxReading, kMaxReading);
    }
    return out;
}

const std::vector<std::string>& OpenDevice::exCorrectionNames()
{
    // The position in this list is the index callers store and pass back, and 0 is the default, so
    // reordering the names would change what existing indexes select.
    static const std::vector<std::string> names = {"Standard", "CCFL", "White LED", "Wide Gamut LED", "RGB LED"};
    return names;
}

std::int32_t OpenDevice::exCorrectionIndex()
{
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<std::int32_t>(exIndex_);
}

void OpenDevice::setExCorrectionIndex(std::uint32_t index)
{
    // With five names, 0 to 4 are accepted and 5 is refused.
    MeterCall::require(index < exCorrectionNames().size(), "no such extra correction");
    std::lock_guard<std::mutex> g(mutex_);
    exIndex_ = index;
}

void OpenDevice::applyCorrection(Correction c, std::int32_t kind, const std::string& text, std::uint16_t number)
{
    // The checks depend on the correction: kind selects 0 or 1 for emission and paper white, and
    // only emission needs a panel text. They run before the lock, so a refused call leaves the
    // previous correction in force.
    if (c == Correction::Emission) {
        MeterCall::require(kind == 0 || kind == 1, "emission correction kind is 0 or 1");
        MeterCall::require(!text.empty(), "emission correction needs a panel");
    }
    if (c == Correction::PaperWhite)
        MeterCall::require(kind == 0 || kind == 1, "paper-white correction is 0 or 1");
    std::lock_guard<std::mutex> g(mutex_);
    correction_ = c;
    emissionKind_ = kind;
    emissionText_ = text;
    emissionNumber_ = number;
}

void OpenDevice::applyCorrelation(std::uint32_t id, const colour* recalcWhite)
{
    // The map is completed in a local first; a throw below therefore leaves the correlation
    // already in force untouched.
    std::array<double, 9> map{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (id != 0) {
        auto e = meterfix::CorrectionStore::current().correlation(id);
        // Both the kind and the serial number must match, since this data replaces the calibration
        // of one individual sensor.
        if (!e || e->key.builtinId != deviceId_ || e->key.builtinSerial != serial_)
            throw MeterError(MD_ERR_NO_DATA, "no correlation data " + std::to_string(id) + " for this sensor");
        MeterCall::require(!recalcWhite || recalcWhite->Y > 0, "the white for the luminance level has no luminance");
        map = sensorio::UserProofCalibration::matrix(e->data.userProofCal);
    }
    std::lock_guard<std::mutex> g(mutex_);
    correlationId_ = id;
    correlationMap_ = map;
    ninePoints_ = id != 0;
    recalcLuminance_ = id != 0 && recalcWhite;
    recalcWhite_ = recalcWhite ? *recalcWhite : colour{};
}

void OpenDevice::clear9Points()
{
    std::lock_guard<std::mutex> g(mutex_);
    ninePoints_ = false;
}

void OpenDevice::applyMatrix(std::uint32_t id)
{
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (id != 0) {
        auto e = meterfix::CorrectionStore::current().matrix(id);
        // Only the kind is compared here, not the serial number as for correlation data, so a
        // matrix applies to each sensor of its kind.
        if (!e || e->key.builtinId != deviceId_)
            throw MeterError(MD_ERR_NO_DATA, "no correlation matrix " + std::to_string(id) + " for this sensor");
        m = e->matrix;
    }
    std::lock_guard<std::mutex> g(mutex_);
    matrixId_ = id;
    matrix_ = m;
}

OpenDevice::Correction OpenDevice::correction()
{
    std::lock_guard<std::mutex> g(mutex_);
    return correction_;
}

std::uint32_t OpenDevice::correlationId()
{
    std::lock_guard<std::mutex> g(mutex_);
    return correlationId_;
}

std::uint32_t OpenDevice::matrixId()
{
    std::lock_guard<std::mutex> g(mutex_);
    return matrixId_;
}

} // namespace twqz::meterhub
