// The platform's script service: compiles and runs script text, lists running applications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "osa/ScriptTypes.h"

namespace twqz::osa {

// Runs on the calling thread; callers that need the main thread hand the work over themselves.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // True when the text is a script the host understands (nothing runs).
    virtual bool compile(const std::string& source) = 0;
    // Compiles and runs; ok is false on a compile or run error, with no result then.
    virtual RunResult run(const std::string& source) = 0;
    // The running applications in the order they started.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The folder that holds the installed applications.
    virtual std::string applicationsFolder() = 0;

    // The process's host: the simulated one unless a test installed another (nullptr brings it back).
    static std::shared_ptr<ScriptHost> current();
    static void install(std::shared_ptr<ScriptHost> host);
};

} // namespace twqz::osa
