// What the PC information reports about this machine, with each source replaceable for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace data {

class PlatformValues {
public:
    static std::string nodeName();
    // "<ProductName> <ProductVersion>" from the system-version property list when it has both,
    // else "<os name> <os version>" of the running system. Worked out once, then cached.
    static std::string osVersion();
    // The first IPv4 address in the system's order that is neither loopback nor wildcard;
    // "Unknown" when none is left.
    static std::string ipAddress();
    // LC_ALL, else LC_MESSAGES, else LANG, cut before "@" and before the codeset (".UTF-8"), so
    // "ja_JP.UTF-8@x" gives "ja_JP"; empty when longer than 255 bytes or unset.
    static std::string language();

    // Test hooks: a value replaces the system's source until reset() (or a call with nullopt).
    static void setNodeName(std::optional<std::string> name);
    // Addresses as text, in the order the system would list its interfaces.
    static void setAddresses(std::optional<std::vector<std::string>> addresses);
    static void setSystemVersionPlist(std::optional<std::string> path);
    static void reset();
};

} // namespace data
} // namespace rizazoru
} // namespace tw
