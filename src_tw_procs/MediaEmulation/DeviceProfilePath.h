// Where a device profile named by the front end may be written: inside the user's or the system's profile folder.
#pragma once

#include <string>

class DeviceProfilePath {
public:
    // A plain file name goes into the user's profile folder; a whole path must name a file directly
    // inside, or below, the user's or the system's profile folder, with no ".." and no symbolic link
    // on the way, and the file itself must not be anything but a regular file. The path to write,
    // or empty when the request is refused.
    static std::string resolve(const std::string& requested);
};
