// Plain values of the script host: a run's outcome and one running application.
#pragma once

#include <string>

#include "osa/Descriptor.h"

namespace twqz::osa {

struct RunResult {
    bool ok = false;
    Descriptor result;
};

// A running application as the workspace lists it.
struct RunningApplication {
    std::string name;       // the name scripts address
    std::string bundlePath; // "<folder>/<name>.app"
};

} // namespace twqz::osa
