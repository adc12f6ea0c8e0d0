// One device as the USB registry lists it: its class, registry path and numeric properties.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace twqz::appkit {

struct UsbDevice {
    std::string className;                       // "IOUSBDevice" or "IOHIDDevice"
    std::string path;                            // registry path in the service plane
    std::map<std::string, std::int64_t> numbers; // "idVendor", "idProduct" (or "VendorID", "ProductID")

    bool operator==(const UsbDevice& other) const
    {
        return className == other.className && path == other.path && numbers == other.numbers;
    }
};

} // namespace twqz::appkit
