/*
 * Wraps one measuring device of the MD library, known by its kind, a HID handle or an enumeration
 * handle. A constructor may open the device briefly to read its kind or name; the lasting
 * connection is made by open or openWithDeviceID and kept in device_ under deviceLock_.
 */
#include "vora/ColorSensor.h"
#include "vora/ErrorCode.h"

namespace vora {

namespace {

const MDDeviceID kHIDSwingSensor = 9;
const MDDeviceID kOptionSensor = 102;
const char* const kUnnamedHIDSensor = "VORA HID Sensor";

// Turns a null from the library into an empty string, since std::string cannot be built from null.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

ColorSensor::ColorSensor(MDDeviceID kind) : kind_(kind) {}

ColorSensor::ColorSensor(void* hidHandle) : hidHandle_(hidHandle)
{
    void* h = nullptr;
    if (MDOpenWithHIDHandle(hidHandle, &h) >= 0 && h) {
        kind_ = MDGetDeviceID(h);
        MDClose(&h);
    }
}

ColorSensor::ColorSensor(MDDeviceID kind, void* enumerationHandle) : kind_(kind), enumerationHandle_(enumerationHandle)
{
    // Other kinds are named without opening anything. This kind is opened for its own name and
    // serial, so "X" and "12" become "X (12)".
    if (kind != kHIDSwingSensor) {
        name_ = text(MDGetNameFromDeviceID(kind));
        return;
    }
    void* h = nullptr;
    if (MDOpenWithIndividualID(enumerationHandle, &h) >= 0 && h) {
        name_ = text(MDGetName(h)) + " (" + text(MDGetSerialNumber(h)) + ")";
        MDClose(&h);
    } else {
        name_ = kUnnamedHIDSensor;
    }
}

// The caller must hold deviceLock_; locking it again here would deadlock.
int ColorSensor::openByKind(MDDeviceID kind)
{
    void* h = nullptr;
    int result = kind == kOptionSensor ? MDOpenWithOptions(kind, &h, 1) : MDOpen(kind, &h);
    // Opening again by kind replaces the stored handle; one opened before stays open for
    // whoever still uses it.
    if (result >= 0)
        device_ = h;
    return result;
}

// An open device counts as success and is not opened again. The HID handle is preferred, then the
// enumeration handle, and the kind serves when there is neither. A negative result leaves device_
// unchanged.
int ColorSensor::open()
{
    std::lock_guard<std::mutex> hold(deviceLock_);
    if (device_)
        return 0;
    void* h = nullptr;
    int result;
    if (hidHandle_)
        result = MDOpenWithHIDHandle(hidHandle_, &h);
    else if (enumerationHandle_)
        result = MDOpenWithIndividualID(enumerationHandle_, &h);
    else
        return openByKind(kind_);
    if (result >= 0)
        device_ = h;
    return result;
}

int ColorSensor::openWithDeviceID(MDDeviceID kind)
{
    std::lock_guard<std::mutex> hold(deviceLock_);
    return openByKind(kind);
}

int ColorSensor::close()
{
    std::lock_guard<std::mutex> hold(deviceLock_);
    return MDClose(&device_);
}

void* ColorSensor::getDeviceHandle()
{
    std::lock_guard<std::mutex> hold(deviceLock_);
    return device_;
}

int ColorSensor::setTargetMarker(MDTargetMarkerStatus status)
{
    // Works on a copy of the handle, so the lock is not held during the library calls.
    void* h = getDeviceHandle();
    if (!MDHasTargetMarker(h))
        return static_cast<int>(vora::kErrorInvalidConnection);
    return MDSetTargetMarker(h, status);
}

std::string ColorSensor::getSerial() { return text(MDGetSerialNumber(getDeviceHandle())); }

} // namespace vora
