// One colour sensor the framework knows: enumerated, a monitor's built-in one, or opened by kind.
#pragma once
#include <mutex>
#include <string>

#include "meterhub/MeterHub.h"
#include "vora/Uncopyable.h"

namespace vora {

class ColorSensorManager;

class ColorSensor : Uncopyable {
public:
    // Kind only; the name stays empty.
    explicit ColorSensor(MDDeviceID kind);
    // A monitor's built-in sensor: its kind is read by opening it once.
    explicit ColorSensor(void* hidHandle);
    // An enumerated sensor; named from the device (kind 9) or from its kind.
    ColorSensor(MDDeviceID kind, void* enumerationHandle);
    // The device is not closed here: closing is the owner's command (and at process exit
    // the measurement-device library may already be gone).
    ~ColorSensor() = default;

    // 0 at once when open; else opens by HID handle, enumeration handle or kind.
    int open();
    // Opens by kind, also when already open.
    int openWithDeviceID(MDDeviceID kind);
    // Closes the device (MDClose); the sensor stays as it is otherwise.
    int close();
    int setTargetMarker(MDTargetMarkerStatus status);
    // "" when the library knows none.
    std::string getSerial();

    MDDeviceID getDeviceID() const { return kind_; }
    void* getEnumerationHandle() const { return enumerationHandle_; }
    void* getHIDHandle() const { return hidHandle_; }
    // The open measurement-device handle, null while closed.
    void* getDeviceHandle();
    const std::string& getName() const { return name_; }
    // The sensor handle clients name this sensor by; 0 until the manager lists it.
    unsigned long getHandle() const { return handle_; }

private:
    friend class ColorSensorManager;
    int openByKind(MDDeviceID kind);

    MDDeviceID kind_ = 0;
    void* enumerationHandle_ = nullptr;
    void* hidHandle_ = nullptr;
    std::string name_;
    unsigned long handle_ = 0;

    std::mutex deviceLock_;
    void* device_ = nullptr;
};

} // namespace vora
