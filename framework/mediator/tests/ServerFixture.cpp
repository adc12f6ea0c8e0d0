/*
 * Runs a FlexMediatorManager inside the test process with its settings redirected to a temporary
 * folder. start() launches it and polls until the bound port and the port file agree, and stop()
 * ends and destroys it. TearDown() calls stop() too, so a test may stop early or not at all.
 */
#include "ServerFixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "vora/FlexHandshake.h"

namespace server_test {

const char* const ServerTest::kModule = "flexservertest";

PrivateFolders::PrivateFolders()
{
    // dir_ is declared before env_, so the folder exists before the variables name it and outlives
    // them.
    const std::pair<const char*, std::string> settings[] = {
        {"TWQZ_HOME", dir_.path()},
        {"TMPDIR", dir_.path()},
        {"XDG_CONFIG_HOME", ""},
        {"XDG_DATA_HOME", ""},
        {"XDG_DESKTOP_DIR", ""},
        {"TWQZ_USER_ICC_DIR", ""},
        {"TWQZ_COMMON_ICC_DIR", dir_.file("common-icc")},
        {"TWQZ_COMMON_DATA_DIR", dir_.file("common-data")},
        {"TWQZ_LISTEN_ADDRESS", ""},
    };
    for (const auto& setting : settings)
        env_.emplace_back(new twqz_test::ScopedEnv(setting.first, setting.second));
}

unsigned short ServerTest::start(unsigned short startPort, vora::FlexMediatorParamsFactory* factory)
{
    manager_.reset(
        new vora::FlexMediatorManager(factory ? factory : vora::FlexMediatorParamsFactory::DefaultFactory()));
    if (!manager_->run(true, startPort, kModule))
        return 0;
    // The port file appears right before the first accept.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        unsigned short bound = manager_->getBoundPort();
        // Both must match: a bound port alone may not be published yet, and a file with other text
        // is not this server's.
        if (bound && portFileText() == std::to_string(bound))
            return bound;
        if (std::chrono::steady_clock::now() > deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServerTest::stop()
{
    // Null when a test never started a server or has already stopped it.
    if (manager_)
        manager_->exit();
    manager_.reset();
}

std::string ServerTest::portFile() const
{
    return folders_.dir().path() + "/." + vora::kFlexPortFilePrefix + "." + kModule;
}

std::string ServerTest::portFileText() const
{
    std::ifstream in(portFile());
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

} // namespace server_test
