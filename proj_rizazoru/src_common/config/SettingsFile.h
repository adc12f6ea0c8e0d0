// Reading one settings file and replacing it whole, with the failure's text for the log.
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
    // Replaces the file whole with the document, with declaration and indentation, and gives it `mode`. False
    // with the message in `error`; the old file is then as it was.
    static bool write(const std::string& path, const tw::XMLDocument& document, mode_t mode, std::string& error);
    // The same for a file that holds a secret: owner-only (0600), or 0660 with the folder's group where the
    // folder is shared with its group (its group may write it).
    static bool writeOwnerOnly(const std::string& path, const tw::XMLDocument& document, std::string& error);
};

} // namespace config
} // namespace rizazoru
} // namespace tw
