// The agent's facade for its host: options, observer, run, pause, resume and exit of the one agent.
#pragma once

#include <string>

#include "data/ApplicationObserver.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// Every facade object drives the one agent of the process; deleting any of them deletes that
// agent, after which the others do nothing. No call lets an exception out into the host.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Options back to their defaults, then the option file and the kept arguments.
    void init();
    // Keeps the arguments (program path first, null entries skipped), then init(). 1; 0 without an agent.
    int initWithArgs(int argc, const char* const* argv);
    // One option (see DetailConfig::setOption); set after init(), which resets them.
    void setOption(const char* key, const char* value);
    // The agent takes the observer over; removeObserver() deletes it.
    void addObserver(ApplicationObserver* observer);
    void removeObserver(ApplicationObserver* observer);
    // Starts the loop, on the agent's own thread when async. 0 started or ended normally; 1 refused.
    int run(bool async);
    // Ends the loop and waits for its end; at once when it does not run.
    void exit();
    // No work from the next tick on; waits for the tick under way, ending its exchange.
    void pause();
    void resume();

    // "1.0.13.0": the client version default, and the agent version of every report.
    static std::string Version();
};

} // namespace rizazoru
} // namespace tw
