/*
 * Puts one simulated monitor behind the Monitor interface by forwarding every call to shared
 * simulation objects. Stored values are read and written through the monitor's state, while
 * questions about capabilities, presets and luminance steps go to that state's model. Displayed
 * colour and sensor readings come from the world, which finds the panel pipeline by the monitor's
 * serial. Self-calibration is handed to static functions that work on the same state. Nothing is
 * cached and no lock is taken here, so an answer reflects the shared state at the time of the
 * call.
 */
#include "SimMonitor.h"

#include "SimMonitorBackend.h"
#include "sim/MonitorState.h"
#include "sim/Pipeline.h"
#include "sim/SelfCalibration.h"
#include "sim/Sensor.h"
#include "sim/World.h"

namespace twqz::dxc {

SimMonitor::SimMonitor(std::shared_ptr<sim::World> world, std::shared_ptr<sim::MonitorState> state)
    : world_(std::move(world)), state_(std::move(state))
{
}

std::string SimMonitor::serial() { return state_->serial(); }

bool SimMonitor::has(const std::string& family) { return state_->has(family); }

// Answers for two kinds of name through one key: value families first, then listed features.
bool SimMonitor::knows(const std::string& key)
{
    // Once the model recognises the key as a family, has() settles the answer. A family that has()
    // denies therefore yields false, without a second try in the feature list.
    if (state_->model().family(key))
        return state_->has(key);
    return state_->model().supports(key);
}

ValueShape SimMonitor::family(const std::string& name) { return SimMonitorBackend::shapeOf(state_->family(name)); }

// Gives the model's defaults for the family, not what is stored now; get() reads the stored
// values.
std::vector<double> SimMonitor::defaultNumbers(const std::string& family)
{
    return state_->model().defaultNumbers(state_->family(family));
}

std::vector<double> SimMonitor::get(const std::string& family, long index) { return state_->get(family, index); }

double SimMonitor::getNumber(const std::string& family, std::size_t element, long index)
{
    return state_->getNumber(family, element, index);
}

std::vector<std::uint8_t> SimMonitor::getBytes(const std::string& family, long index)
{
    return state_->getBytes(family, index);
}

void SimMonitor::set(const std::string& family, const std::vector<double>& values, long index)
{
    state_->set(family, values, index);
}

void SimMonitor::setNumber(const std::string& family, double value, std::size_t element, long index)
{
    state_->setNumber(family, value, element, index);
}

void SimMonitor::setBytes(const std::string& family, const std::vector<std::uint8_t>& bytes, long index)
{
    state_->setBytes(family, bytes, index);
}

void SimMonitor::reset(const std::string& family, long index) { state_->reset(family, index); }

void SimMonitor::resetGroup(int group) { state_->resetGroup(group); }

void SimMonitor::edit(const std::function<void()>& body) { state_->edit(body); }

std::vector<std::string> SimMonitor::slotKeys() { return state_->slotKeys(); }

// Depends on the index alone: the key is built by a static function, so no state of this monitor
// enters into it.
std::string SimMonitor::slotKeyForTarget(long index) { return sim::MonitorState::slotKeyForTarget(index); }

std::string SimMonitor::slotKeyForPreset(long preset, long sub)
{
    return sim::MonitorState::slotKeyForPreset(preset, sub);
}

long SimMonitor::fact(const std::string& key) { return state_->model().fact(key); }

bool SimMonitor::supports(const std::string& feature) { return state_->model().supports(feature); }

bool SimMonitor::hasSensor() { return state_->model().hasSensor(); }

bool SimMonitor::colourModes() { return state_->model().colourModes(); }

std::vector<int> SimMonitor::presets() { return state_->model().presets(); }

double SimMonitor::whiteLuminance(double step) { return state_->model().whiteLuminance(step); }

// The way back from whiteLuminance(), but in whole steps. A luminance between two steps cannot be
// hit exactly, so converting there and back may return a slightly different value.
long SimMonitor::stepForLuminance(double cd) { return state_->model().stepForLuminance(cd); }

double SimMonitor::maxWhiteLuminance() { return state_->model().maxWhiteLuminance(); }

std::array<long, 4> SimMonitor::sensorRect() { return state_->model().sensorRect(); }

// The pipeline is fetched by serial for each evaluation instead of being held as a member.
std::array<double, 3> SimMonitor::displayedXYZ(const std::array<double, 3>& signal)
{
    return world_->pipeline(state_->serial())->evaluate(signal);
}

std::array<double, 3> SimMonitor::builtInSensorReadingOfBlack()
{
    // The built-in sensor is registered under the monitor's serial with a leading "B": monitor
    // 10000001 has sensor B10000001.
    auto sensor = world_->sensor("B" + state_->serial());
    // The sensor is given the pipeline's black, so the reading does not depend on a signal passed
    // by the caller.
    return sensor->read(world_->pipeline(state_->serial())->blackXYZ());
}

std::vector<std::uint8_t> SimMonitor::selfCalibrationSchedule()
{
    return sim::SelfCalibration::scheduleWithNextRun(*world_, *state_);
}

void SimMonitor::startSelfCalibration() { sim::SelfCalibration::start(*world_, *state_); }

void SimMonitor::stopSelfCalibration() { sim::SelfCalibration::stop(*state_); }

// Works in two steps: the monitor's clock is taken in milliseconds, then packed into the six-byte
// record. setSelfCalibrationClock() runs the same two steps backwards, so both must keep using the
// matching pair of conversions.
std::array<std::uint8_t, 6> SimMonitor::selfCalibrationClock()
{
    return sim::SelfCalibration::clockRecord(sim::SelfCalibration::monitorClockMs(*world_, *state_));
}

void SimMonitor::setSelfCalibrationClock(const std::vector<std::uint8_t>& record)
{
    sim::SelfCalibration::setMonitorClockMs(*world_, *state_, sim::SelfCalibration::clockFromRecord(record));
}

} // namespace twqz::dxc
