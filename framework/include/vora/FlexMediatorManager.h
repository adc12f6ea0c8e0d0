// The Flex server: binds the first free port from the start port up, publishes
// it, and gives every accepted client its own mediator.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "vora/FlexMediatorParamsFactory.h"
#include "vora/StandbySignal.h"
#include "vora/Thread.h"
#include "vora/Uncopyable.h"

namespace vora {

class FlexMediator;

class FlexMediatorManager : public ThreadDelegateInterface, Uncopyable {
public:
    // The listening address unless the environment names another: the
    // loopback interface only, so that no other machine reaches the commands.
    static const char* const kDefaultListenAddress;
    static const char* const kListenAddressVariable;

    // The factory is not owned and must outlive the manager.
    explicit FlexMediatorManager(FlexMediatorParamsFactory* factory);
    // Removes the port file.
    ~FlexMediatorManager() override;

    // threaded: starts the accept thread and returns whether it started;
    // otherwise runs the loop here and returns false when it has ended.
    // A null module name means GetModuleName().
    bool run(bool threaded, unsigned short startPort, const char* moduleName);
    // Stops the loop, frees every connection and joins the accept thread.
    void exit();

    int proc() override;

    std::string getConfigFilePath() const;
    // Removes the port file now, when this manager has run: a stop that cannot wait for its
    // connections still tells front ends that the server is gone.
    void unpublish() const;
    // Writes the port file (owner-only, replaced atomically) and prints the port line.
    void writeToConfig(unsigned short port);
    // 0 until a bind has succeeded.
    unsigned short getBoundPort() const { return boundPort_; }

    // <home>/.<prefix>.<module>, where front ends look for the port.
    static std::string PortFilePath(const std::string& moduleName);
    // The address that the manager listens on (see kListenAddressVariable).
    static std::string ListenAddress();

private:
    void removeConfigFile() const;

    std::atomic<bool> exit_{false};
    Thread thread_;
    FlexMediatorParamsFactory* factory_;
    unsigned short startPort_ = 0;
    std::string moduleName_;
    std::string listenAddress_;
    std::atomic<unsigned short> boundPort_{0};
    // Set by exit(): cuts short the pause after a failed accept.
    StandbySignal exitSignal_{false};
};

} // namespace vora
