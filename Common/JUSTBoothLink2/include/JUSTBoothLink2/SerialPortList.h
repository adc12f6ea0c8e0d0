// The serial ports a light box may sit on: the USB serial device nodes, or a list a test sets.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jbl {

class SerialPortList {
public:
    // The callout paths in enumeration order: the override when one is set, else /dev's ttyUSB*, ttyACM* and
    // rfcomm* nodes (numbered order within each kind). Paths of more than 255 bytes are left out.
    static std::vector<std::string> paths();
    // Replaces the device nodes by a list of the caller's own; nullopt brings the device nodes back.
    static void setOverride(std::optional<std::vector<std::string>> paths);
    // A Bluetooth port ("cu.Bluetooth" in the path, or an rfcomm node here or behind a link): counted, never opened.
    static bool isBluetooth(const std::string& path);
    // The text after the last "-" (at most 15 characters); without "-" the path's first 15 characters.
    static std::string serialOf(const std::string& path);
};

} // namespace jbl
