// The installation's own key of the CAL-data record files: made on first use, kept owner-only in the data folder.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru {

class InstallationKey {
public:
    // The file that keeps the key in the agent's data folder.
    static constexpr const char* kFileName = "record.key";

    // The 32 hexadecimal digits of the key kept in folder/kFileName, made (with the folder) when there
    // is none or what is there is no key. Throws Poco::Exception when it can be neither read nor made.
    static std::string get(const std::string& folder);
};

} // namespace tw::rizazoru
