/*
 * Holds the process-wide state behind enumeration and open handles. Enumerating hands out a
 * pointer for each connected external sensor; all three ways of opening end in add, which asks the
 * back end for the sensor once more and issues the handle that later calls resolve. One mutex
 * guards both maps, and the back end is asked before it is taken.
 */
#include "DeviceTable.h"

#include "meterfix/MeterCall.h"
#include "meterhub/MeterHubResultCodes.h"
#include "sensorio/HidHandle.h"

namespace twqz::meterhub {

using meterfix::MeterCall;
using meterfix::MeterError;

namespace {
// Handles are small numbers above this base, so they are never mistaken for the null handle.
constexpr std::uintptr_t kHandleBase = 0x4D440000;
} // namespace

DeviceTable& DeviceTable::instance()
{
    static DeviceTable t;
    return t;
}

std::vector<std::pair<std::int32_t, void*>> DeviceTable::enumerate(SensorBackend& backend)
{
    std::vector<SensorInfo> sensors = backend.sensors();
    std::lock_guard<std::mutex> g(mutex_);
    std::map<std::string, std::unique_ptr<Enumerated>> now;
    std::vector<std::pair<std::int32_t, void*>> out;
    for (const auto& s : sensors) {
        if (s.builtIn || !s.plugged)
            continue;
        auto it = present_.find(s.serial);
        std::unique_ptr<Enumerated> e;
        if (it != present_.end() && it->second->deviceId == s.deviceId) {
            e = std::move(it->second);
            // Taking the reused entry out leaves in present_ just the sensors that were not seen
            // again. With A and B known and B and C connected, B keeps its pointer, C gets a new
            // one and A is retired below.
            present_.erase(it);
        } else {
            e = std::make_unique<Enumerated>();
            e->serial = s.serial;
            e->deviceId = s.deviceId;
        }
        out.emplace_back(e->deviceId, e.get());
        now.emplace(s.serial, std::move(e));
    }
    for (auto& [serial, e] : present_)
        retired_.push_back(std::move(e));
    present_ = std::move(now);
    return out;
}

void* DeviceTable::add(SensorBackend& backend, const std::string& serial, std::int32_t options, void* hid)
{
    std::optional<SensorInfo> s = backend.sensor(serial);
    // Checked here even after an enumeration, since the sensor may have been unplugged in between.
    if (!s || !s->plugged)
        throw MeterError(MD_ERR_FAILURE, "sensor " + serial + " is not connected");
    auto dev = std::make_shared<OpenDevice>(s->serial, s->deviceId, s->name, hid, options, s->darkOffset);
    std::lock_guard<std::mutex> g(mutex_);
    // The counter starts at 1 and only rises, so the first handle is 0x4D440001 and closing it
    // does not free the number.
    std::uintptr_t h = kHandleBase + nextHandle_++;
    open_.emplace(h, std::move(dev));
    return reinterpret_cast<void*>(h);
}

void* DeviceTable::openKind(SensorBackend& backend, std::int32_t deviceId, std::int32_t options)
{
    // The first match in the back end's order wins; a second sensor of the same kind has to be
    // opened by its enumeration pointer.
    for (const auto& s : backend.sensors())
        if (!s.builtIn && s.plugged && s.deviceId == deviceId)
            return add(backend, s.serial, options, nullptr);
    throw MeterError(MD_ERR_FAILURE, "no connected sensor of kind " + std::to_string(deviceId));
}

void* DeviceTable::openEnumerated(SensorBackend& backend, void* device)
{
    std::string serial;
    {
        // The lock must end with this block: add takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard<std::mutex> g(mutex_);
        // The caller's pointer is only compared, not dereferenced, so a retired or foreign one is
        // simply refused.
        for (const auto& [s, e] : present_)
            if (e.get() == device)
                serial = s;
    }
    if (serial.empty())
        throw MeterError(MD_ERR_FAILURE, "not a connected sensor of the last enumeration");
    return add(backend, serial, 0, nullptr);
}

void* DeviceTable::openBuiltin(SensorBackend& backend, void* hid)
{
    MeterCall::require(hid != nullptr, "no HID handle");
    std::optional<SensorInfo> s = backend.sensor(sensorio::HidHandle::sensorSerial(hid));
    if (s && s->builtIn)
        return add(backend, s->serial, 0, hid);
    throw MeterError(MD_ERR_FAILURE, "the HID handle names no monitor with a built-in sensor");
}

void DeviceTable::close(void* handle)
{
    std::lock_guard<std::mutex> g(mutex_);
    // This drops the table's reference only. A call that already got the device through get keeps
    // it alive until it finishes.
    if (open_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0)
        throw MeterError(MD_ERR_FAILURE, "handle is not open");
}

std::shared_ptr<OpenDevice> DeviceTable::get(void* handle)
{
    auto d = find(handle);
    if (!d)
        throw MeterError(MD_ERR_FAILURE, "handle is not open");
    return d;
}

std::shared_ptr<OpenDevice> DeviceTable::find(void* handle)
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = open_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == open_.end() ? nullptr : it->second;
}

} // namespace twqz::meterhub
