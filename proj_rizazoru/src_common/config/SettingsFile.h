// Reading and writing one settings file whole, with the failure's text for the log.
#pragma once

#include <sys/types.h>

#include <string>

#include "tw/XMLDocument.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace config {

class SettingsFile {
public:
    // Reads the file and parses it; false with the message in `error` (parseError when the text is
    // not XML).
    static bool read(const std::string& path, tw::XMLDocument& document, const char* parseError, std::string& error);
    // Writes the document with declaration and indentation, truncating; a new file is created with
    // `mode` and an existing one gets it before the text goes in. False with the message in `error`.
    static bool write(const std::string& path, const tw::XMLDocument& document, mode_t mode, std::string& error);
};

} // namespace config
} // namespace rizazoru
} // namespace tw
