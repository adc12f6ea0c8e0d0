/*
 * Turns a HID handle into a monitor and its built-in sensor, then moves calibration data between
 * callers and the monitor's store. Writing takes two steps: a write call parks a copy in a map
 * shared by the whole process, and the send call stores it in the set selected at that moment. The
 * map is keyed by monitor serial, so the two steps may come from different BuiltinSensor objects.
 * Measuring undoes the active correction matrix to get counts, and the RGB values are computed
 * from those counts.
 */
#include "BuiltinSensor.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "clock/Clock.h"
#include "meterfix/MeterCall.h"
#include "sensorio/HidHandle.h"
#include "sensorio/UserProofCalibration.h"
#include "sim/Mat3.h"
#include "sim/MonitorState.h"
#include "sim/Sensor.h"
#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::sensorio {

using meterfix::MeterCall;
using meterfix::MeterError;

namespace {

// Data written but not yet sent, per monitor serial.
struct Pending {
    // Empty means nothing is waiting, which a written block of zeros could not express. The two
    // parts are independent: sending one leaves the other pending.
    std::optional<BuiltinSensor::Calibration> calibration;
    std::optional<BuiltinSensor::Correction> correction;
};

std::mutex pendingMutex;
std::map<std::string, Pending>& pending()
{
    // Built on first use. The returned reference may only be used while pendingMutex is held.
    static std::map<std::string, Pending> p;
    return p;
}

// The sensor's three raw channels against its counts: a fixed linear-RGB basis.
constexpr std::array<double, 9> kCountsToRGB = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758,
                                                0.0415, 0.0557,  -0.2040, 1.0570};

} // namespace

BuiltinSensor::BuiltinSensor(sim::World& world, void* hid)
{
    MeterCall::require(hid != nullptr, "no HID handle");
    auto cfg = world.config();
    const sim::SensorSpec* s = cfg->sensor(HidHandle::sensorSerial(hid));
    // The text must name a sensor that is built into a known monitor. The serial of an external
    // sensor is refused here because its builtinOf is empty.
    if (!s || s->builtinOf.empty() || !cfg->monitor(s->builtinOf))
        throw MeterError(MD_ERR_FAILURE, "the HID handle names no monitor with a built-in sensor");
    serial_ = s->builtinOf;
    const sim::MonitorEntry* m = cfg->monitor(serial_);
    if (!m->plugged)
        throw MeterError(MD_ERR_FAILURE, "monitor " + serial_ + " is not connected");
    monitor_ = world.monitor(serial_);
    // Same naming as HidHandle::forMonitor: "B" plus the monitor's serial.
    sensor_ = world.sensor("B" + serial_);
}

void BuiltinSensor::selectSet(std::int32_t set)
{
    MeterCall::require(set >= 0 && set <= 7, "data sets are 0 to 7");
    // The index is stored as two numbers that set() adds up, so the second is cleared here to make
    // the sum equal the requested set.
    monitor_->set("SensorDataIndex", {double(set), 0});
}

std::int32_t BuiltinSensor::set()
{
    auto v = monitor_->get("SensorDataIndex");
    return static_cast<std::int32_t>(v[0] + v[1]);
}

// Unpacks a 40-byte record: 6 bytes of date, a 16-bit kind, then 32 bytes of description. It is
// read without a set index, so it does not depend on the selected set. The description is copied
// raw, with no terminator added.
BuiltinSensor::Criterion BuiltinSensor::criterion()
{
    auto b = monitor_->getBytes("SensorCriterion");
    Criterion c;
    std::memcpy(&c.date, b.data(), sizeof c.date);
    std::uint16_t kind;
    std::memcpy(&kind, b.data() + 6, 2);
    c.kind = kind;
    std::memcpy(c.description.data(), b.data() + 8, 32);
    return c;
}

BuiltinSensor::Calibration BuiltinSensor::calibration()
{
    // Read once, so that all parts come from the same set.
    long s = set();
    Calibration c;
    auto white = monitor_->get("SensorReferenceWhite", s);
    c.whiteY = white[0];
    c.cct = white[1];
    c.calib = monitor_->getBytes("SensorUserProofCal", s);
    c.measurements = monitor_->getBytes("SensorUserProofMeas", s);
    // Derived from the stored white: 118.5 gives 1, an empty set with white 0 gives 0.
    c.flag = c.whiteY > 0 ? 1 : 0;
    return c;
}

void BuiltinSensor::writeCalibration(const Calibration& c)
{
    // NaN fails these comparisons too. The matrix inside the calibration is not checked until it
    // is sent.
    MeterCall::require(c.whiteY >= 0 && c.cct >= 0, "white luminance and temperature are not negative");
    std::lock_guard<std::mutex> g(pendingMutex);
    pending()[serial_].calibration = c;
}

void BuiltinSensor::sendCalibration()
{
    std::optional<Calibration> c;
    {
        std::lock_guard<std::mutex> g(pendingMutex);
        c = pending()[serial_].calibration;
    }
    if (!c)
        throw MeterError(MD_ERR_FAILURE, "no calibration written to send");
    // A calibration whose first 72 bytes are zero yields the identity, so sending one switches the
    // sensor's correction off.
    auto m = UserProofCalibration::matrix(c->calib.data());
    // Checked before the store is touched: a refused calibration changes nothing there and stays
    // pending.
    for (double v : m)
        if (!std::isfinite(v))
            throw MeterError(MD_ERR_BAD_ARGUMENT, "the calibration's matrix is not finite");
    // The set selected now counts, not the one selected when the data was written.
    long s = set();
    monitor_->edit([&] {
        monitor_->set("SensorReferenceWhite", {c->whiteY, c->cct}, s);
        monitor_->setBytes("SensorUserProofCal", c->calib, s);
        monitor_->setBytes("SensorUserProofMeas", c->measurements, s);
        // Stored without a set index: there is one active matrix per monitor, and selecting
        // another set later does not change it.
        monitor_->set("SensorCorrectionMatrix", std::vector<double>(m.begin(), m.end()));
    });
    std::lock_guard<std::mutex> g(pendingMutex);
    // Reached only when the store accepted the data; after a failure the same data can be sent
    // again. A second send without a new write fails.
    pending()[serial_].calibration.reset();
}

BuiltinSensor::Correction BuiltinSensor::correction()
{
    long s = set();
    Correction c;
    c.correction = monitor_->getBytes("SensorCorrectionData", s);
    c.greyData = monitor_->getBytes("SensorGreyData", s);
    auto levels = monitor_->get("SensorCorrectionLevels", s);
    // The store may hold at most nine levels; missing ones would stay 0.
    std::copy(levels.begin(), levels.end(), c.levels.begin());
    c.gamma = monitor_->getNumber("SensorGamma", 0, s);
    return c;
}

void BuiltinSensor::writeCorrection(const Correction& c)
{
    std::lock_guard<std::mutex> g(pendingMutex);
    pending()[serial_].correction = c;
}

// Follows the steps of sendCalibration but leaves SensorCorrectionMatrix alone, so the
// counts-to-XYZ conversion is unchanged.
void BuiltinSensor::sendCorrection()
{
    std::optional<Correction> c;
    {
        std::lock_guard<std::mutex> g(pendingMutex);
        c = pending()[serial_].correction;
    }
    if (!c)
        throw MeterError(MD_ERR_FAILURE, "no correction written to send");
    long s = set();
    monitor_->edit([&] {
        monitor_->setBytes("SensorCorrectionData", c->correction, s);
        monitor_->setBytes("SensorGreyData", c->greyData, s);
        monitor_->set("SensorCorrectionLevels", std::vector<double>(c->levels.begin(), c->levels.end()), s);
        monitor_->setNumber("SensorGamma", c->gamma, 0, s);
    });
    std::lock_guard<std::mutex> g(pendingMutex);
    pending()[serial_].correction.reset();
}

std::vector<std::uint8_t> BuiltinSensor::makerCalibration() { return monitor_->getBytes("SensorMakerCalib"); }

std::array<double, 3> BuiltinSensor::measureCounts()
{
    auto c = monitor_->get("SensorCorrectionMatrix");
    sim::Mat3 m;
    std::copy(c.begin(), c.end(), m.m.begin());
    // The reading is matrix times counts, so the inverse gives the counts back: with a matrix that
    // doubles X, a reading of 100 becomes 50. Counts therefore stay comparable before and after a
    // calibration is sent. The matrix must be invertible. The callback routes the measurement's
    // waiting time through clock::wait.
    sim::Vec3 r = m.inverse() * sensor_->measure([](double ms) { clock::wait(ms); });
    return {r[0], r[1], r[2]};
}

std::array<double, 3> BuiltinSensor::measureRGB()
{
    auto counts = measureCounts();
    std::array<double, 3> out{};
    // Row-major product without clamping: counts (1, 1, 1) give a first channel of 3.2406 - 1.5372
    // - 0.4986 = 1.2048, while (0, 1, 0) gives -1.5372.
    for (int i = 0; i < 3; ++i)
        out[i] =
            kCountsToRGB[3 * i] * counts[0] + kCountsToRGB[3 * i + 1] * counts[1] + kCountsToRGB[3 * i + 2] * counts[2];
    return out;
}

bool BuiltinSensor::luminanceLevelSupported() { return monitor_->model().supports("FlatfieldPriority"); }

std::array<double, 9> BuiltinSensor::correctionMatrix()
{
    auto c = monitor_->get("SensorCorrectionMatrix");
    std::array<double, 9> m{};
    std::copy(c.begin(), c.end(), m.begin());
    return m;
}

} // namespace twqz::sensorio
