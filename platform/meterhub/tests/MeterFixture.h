// A private simulated world with extra sensors for one test, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "meterhub/MeterHub.h"
#include "sim/DefaultWorld.h"
#include "sim/MonitorState.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

class MeterFixture : public ::testing::Test {
protected:
    MeterFixture() : env_("TWQZ_SIM_DIR", dir_.path() + "/sim") {}

    void SetUp() override
    {
        std::string xml = twqz::sim::DefaultWorld::xml();
        std::size_t at = xml.find("  </sensors>");
        xml.insert(at, kExtraSensors);
        ::mkdir((dir_.path() + "/sim").c_str(), 0755);
        std::ofstream(dir_.path() + "/sim/world.xml") << xml;
        // A world file written by hand brings no monitor stores; give the default monitors theirs.
        twqz::sim::MonitorState::create(dir_.path() + "/sim/monitor-" + kBuiltinMonitor + ".xml", kBuiltinMonitor,
                                        "RK122");
        twqz::sim::MonitorState::create(dir_.path() + "/sim/monitor-" + kPlainMonitor + ".xml", kPlainMonitor, "RK111");
        world_ = twqz::sim::World::current();
        world_->setTimeScale(0);
    }

    void TearDown() override
    {
        for (void*& h : open_)
            if (h)
                MDClose(&h);
    }

    void* open(MDDeviceID id)
    {
        void* h = nullptr;
        EXPECT_EQ(MDOpen(id, &h), 0) << "kind " << id;
        open_.push_back(h);
        return h;
    }

    // Fills a display with one colour.
    void show(int display, double r, double g, double b) { world_->display(display)->setBackground({r, g, b}); }

    static constexpr const char* kBuiltinMonitor = "10000001"; // RK122 on display 2, sensor 304
    static constexpr const char* kPlainMonitor = "20000001";   // RK111 on display 1, no sensor
    static constexpr const char* kExtraSensors =
        R"(    <sensor serial="SW000009" name="Swing" device="9" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" darkOffset="0.4 0.5 0.6"/>
    <sensor serial="SP000155" name="Spectro" device="155" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0.001"/>
    <sensor serial="TM000005" name="Timed" device="5" display="1" plugged="1"/>
    <sensor serial="SS000301" name="Swing 301" device="301" display="2" plugged="0"/>
)";

    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv env_;
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<void*> open_;
};
