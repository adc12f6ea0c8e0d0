#include "netagent/RizAzoruBridge.h"

#include <mutex>

#include "netagent/RizAzoruObserver.h"
#include "session/SessionLocks.h"
#include "vora/ErrorCode.h"

tw::netagent::Application* g_rizAzoru = nullptr;

namespace {

const int kFailed = static_cast<int>(vora::kErrorGeneral);

// One lock over the agent and the four functions: two runs start one agent, and an exit never
// deletes the agent under a pause or resume.
std::mutex g_rizAzoruLock;
// Whether the running agent holds its own reference on the lock library.
bool g_agentHoldsLocks = false;

// No agent thread may outlive the plug-in's code: unloading stops a running agent first.
struct ExitAtUnload {
    ~ExitAtUnload() { ExitRizAzoru(); }
};

void releaseAgentLocks()
{
    if (g_agentHoldsLocks)
        SessionLocks::instance().release();
    g_agentHoldsLocks = false;
}

} // namespace

int RunRizAzoru(void* mediator, const std::string& configFile, const std::string& connectionFile,
                const std::string& proxyFile, const std::string& logFile, const std::string& version,
                const std::string& profileFolder, const std::string& adjustmentFolder)
{
    // Made after the lock library's record, so it goes first at unload, while the library is still up.
    SessionLocks::instance();
    static ExitAtUnload exitAtUnload;

    std::lock_guard<std::mutex> guard(g_rizAzoruLock);
    if (g_rizAzoru)
        return 0;
    auto* agent = new tw::netagent::Application;
    agent->init();
    // Hosted here the agent neither looks for monitors nor sets the lock library up itself, and
    // keeps running until a connection file is saved.
    agent->setOption("EnableMonitorManagement", "false");
    agent->setOption("ConfigFile", configFile.c_str());
    agent->setOption("ConnectionFile", connectionFile.c_str());
    agent->setOption("ProxyFile", proxyFile.c_str());
    agent->setOption("LogFile", logFile.c_str());
    agent->setOption("Application", "2");
    agent->setOption("ApplicationVersion", version.c_str());
    agent->setOption("ProfileDirectory", profileFolder.c_str());
    agent->setOption("RunWithoutConnectionFile", "true");
    agent->setOption("AdjustmentDataPath", adjustmentFolder.c_str());
    agent->addObserver(new RizAzoruObserver(mediator));
    // Its own reference: a connection's clean-up cannot take the library from under it.
    g_agentHoldsLocks = SessionLocks::instance().acquire();
    if (agent->run(true) <= 0) {
        g_rizAzoru = agent;
        return 0;
    }
    delete agent;
    releaseAgentLocks();
    return kFailed;
}

int PauseRizAzoru()
{
    std::lock_guard<std::mutex> guard(g_rizAzoruLock);
    if (!g_rizAzoru)
        return kFailed;
    g_rizAzoru->pause();
    return 0;
}

int ResumeRizAzoru()
{
    std::lock_guard<std::mutex> guard(g_rizAzoruLock);
    if (!g_rizAzoru)
        return kFailed;
    g_rizAzoru->resume();
    return 0;
}

int ExitRizAzoru()
{
    std::lock_guard<std::mutex> guard(g_rizAzoruLock);
    if (!g_rizAzoru)
        return kFailed;
    g_rizAzoru->exit();
    delete g_rizAzoru;
    g_rizAzoru = nullptr;
    releaseAgentLocks();
    return 0;
}
