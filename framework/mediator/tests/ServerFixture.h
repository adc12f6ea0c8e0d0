// A real server for one test: the mediator manager on a private port file and
// private folders, with helpers to find its port.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexMediatorManager.h"

namespace server_test {

// Every folder the server may touch points into one private folder.
class PrivateFolders {
public:
    PrivateFolders();
    const twqz_test::TempDir& dir() const { return dir_; }

private:
    twqz_test::TempDir dir_;
    std::vector<std::unique_ptr<twqz_test::ScopedEnv>> env_;
};

class ServerTest : public ::testing::Test {
protected:
    static const char* const kModule;

    void TearDown() override { stop(); }
    // Starts the manager with the factory (the default one when null) and
    // waits for the port file; returns the published port (0 when none came).
    unsigned short start(unsigned short startPort = 0, vora::FlexMediatorParamsFactory* factory = nullptr);
    void stop();
    std::string portFile() const;
    // The port file's whole text, "" while it does not exist.
    std::string portFileText() const;

    PrivateFolders folders_;
    std::unique_ptr<vora::FlexMediatorManager> manager_;
};

} // namespace server_test
