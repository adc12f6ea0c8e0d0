// The registration record: the code the server gave this PC and the connection code it was given under.
#pragma once

#include <string>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace config {

class Config {
public:
    static Config& Inst();

    Config();

    void reset();
    // Compares against Connection::Inst(), so the connection file is loaded first. A file of
    // another connection code is deleted; the values read stay for the next registration.
    bool load(const std::string& path);
    // The file holds what identifies this PC, so only its owner may read it; it is replaced whole
    // or not at all.
    bool save(const std::string& path) const;

    static std::string DefaultFilePath(bool create);

    tw::property<unsigned int> Version;
    tw::property<std::string> PCCode;
    tw::property<std::string> ConnectionCode;
};

} // namespace config
} // namespace rizazoru
} // namespace tw
