// The connection record: the management server's address and the codes that tie this PC to it.
#pragma once

#include <string>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace config {

class Connection {
public:
    static Connection& Inst();

    Connection();

    void reset();
    // Needs a non-empty URL and ConnectionCode; on success `loaded` becomes true.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

    static std::string DefaultFilePath(bool create);

    bool loaded;
    tw::property<unsigned int> Version;
    tw::property<std::string> URL;
    tw::property<std::string> ConnectionCode;
    tw::property<std::string> GroupName;
    tw::property<unsigned int> GroupID;
};

} // namespace config
} // namespace rizazoru
} // namespace tw
