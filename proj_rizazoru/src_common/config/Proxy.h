// The proxy record: host and port of the proxy the server exchange goes through, if any.
#pragma once

#include <string>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace config {

class Proxy {
public:
    static Proxy& Inst();

    Proxy();

    void reset();
    // True once the file parsed, with or without a proxy in it; every outcome is logged.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

    static std::string DefaultFilePath(bool create);

    tw::property<unsigned int> Version;
    tw::property<std::string> Host;
    tw::property<unsigned int> Port;
};

} // namespace config
} // namespace rizazoru
} // namespace tw
