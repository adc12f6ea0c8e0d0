// The one network agent of the process, run, paused, resumed and stopped on behalf of a front end.
#pragma once

#include <string>

#include "config/Application.h"

// The running agent's facade, null when none runs. Read and written only under the bridge's lock,
// by the four functions below.
extern tw::netagent::Application* g_rizAzoru;

// Starts the agent for the connection of `mediator`, which gets its events: 0, also when one
// already runs (that one is kept as it is); kErrorGeneral when it could not start.
int RunRizAzoru(void* mediator, const std::string& configFile, const std::string& connectionFile,
                const std::string& proxyFile, const std::string& logFile, const std::string& version,
                const std::string& profileFolder, const std::string& adjustmentFolder);
// 0, or kErrorGeneral when no agent runs. Pause waits for the tick under way.
int PauseRizAzoru();
int ResumeRizAzoru();
// Stops the agent, waits for its loop and deletes it with its observer: 0, or kErrorGeneral when none ran.
int ExitRizAzoru();
