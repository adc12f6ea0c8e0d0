// The agent application's identity: its version text.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

class Application {
public:
    // "1.0.13.0": the client version default, and the agent version of every report.
    static std::string Version();
};

} // namespace rizazoru
} // namespace tw
