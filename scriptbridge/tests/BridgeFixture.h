// A bridge test's world: one display with a sensor, a private applications folder, the stand-in script host, a running
// main loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "osa/SimScriptHost.h"
#include "testworld/TestWorld.h"
#include "twqz_test/TempDir.h"

namespace twqz::sim {
class World;
}

class BridgeFixture : public ::testing::Test {
protected:
    BridgeFixture();
    ~BridgeFixture() override;

    // Puts "<folder>/<name>.app" (with that version) into the applications folder.
    void installApplication(const std::string& folder, const std::string& name, const std::string& version = "1.0");
    // A document file in the test's folder; its path.
    std::string documentFile(const std::string& name);
    std::thread::id loopThread() const { return loop_.get_id(); }
    // The scripts run since the last call.
    std::vector<std::string> takeScripts();

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::string apps_;
    std::shared_ptr<twqz::osa::SimScriptHost> host_;

private:
    std::thread loop_;
};
