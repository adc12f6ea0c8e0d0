// A private simulated world with three monitors for the monitor-control library's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dxc/DxCtrl.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

class DxcFixture : public ::testing::Test {
protected:
    // A preset-mode monitor with every feature, a colour-mode monitor with the older self-calibration
    // records and 11 CAL records, and a monitor with no features at all.
    static constexpr const char* kFullS = "10000001";
    static constexpr const char* kFullP = "RK122";
    static constexpr const char* kColourS = "20000001";
    static constexpr const char* kColourP = "RK119";
    static constexpr const char* kBareS = "30000001";
    static constexpr const char* kBareP = "RK101";

    DxcFixture();
    ~DxcFixture() override;

    std::string folder() const { return sim_.root() + "/sim"; }
    // Opens the same world folder under another name, so the next calls read every file afresh
    // as a new process would.
    void reloadWorld();

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    int reloads_ = 0;
};
