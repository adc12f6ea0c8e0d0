// A private simulated world for one test, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sim/World.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

class SimFixture : public ::testing::Test {
protected:
    SimFixture() : env_("TWQZ_SIM_DIR", dir_.path() + "/sim") {}

    void SetUp() override
    {
        world_ = twqz::sim::World::current();
        world_->setTimeScale(0);
    }

    std::string folder() const { return dir_.path() + "/sim"; }

    // The default world's monitors.
    static constexpr const char* kPlain = "20000001";   // RK111, colour modes, display 1
    static constexpr const char* kBuiltin = "10000001"; // RK122, preset modes, built-in sensor, display 2

    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv env_;
    std::shared_ptr<twqz::sim::World> world_;
};
