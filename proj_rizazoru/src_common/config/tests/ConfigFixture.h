// A private data folder for the settings tests, with the agent's log captured in a file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testworld/TestWorld.h"

class ConfigFixture : public ::testing::Test {
protected:
    ConfigFixture();
    ~ConfigFixture() override;

    // The agent data folder under the private common folder.
    std::string dataFolder() const;
    std::string file(const std::string& name) const;
    void write(const std::string& path, const std::string& text) const;
    std::string read(const std::string& path) const;
    bool exists(const std::string& path) const;
    // Permission bits, 0 when the path is missing.
    unsigned modeOf(const std::string& path) const;
    // The captured log lines, each from its level tag on ("[Warning]\t<Config> ...").
    std::vector<std::string> logLines() const;

    twqz_test::TestWorld world_;
    std::string common_;
    std::string log_;
};
