// What feeds the run loop's system events: USB devices, screen changes and posted notifications.
#pragma once
#include <string>
#include <vector>

#include "appkit/UsbDevice.h"

namespace twqz::appkit {

struct SystemEvent {
    enum class Kind { UsbDevicesChanged, ScreensChanged, Notification };
    Kind kind = Kind::Notification;
    std::vector<UsbDevice> devices; // UsbDevicesChanged: the whole present list
    std::string center, name;       // Notification
};

class EventBackend {
public:
    virtual ~EventBackend() = default;
    // Readable when readEvents() has something.
    virtual int descriptor() const = 0;
    virtual std::vector<SystemEvent> readEvents() = 0;
    // The devices present now.
    virtual std::vector<UsbDevice> usbDevices() = 0;
};

} // namespace twqz::appkit
