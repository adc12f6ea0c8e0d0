// A private simulated world with extra sensors for one test, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "meterhub/MeterHub.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

// SetUp() builds the world from the standard one plus the extra sensors, and TearDown() closes the
// handles the test listed. The test framework creates a new fixture object for each test, so open_
// starts empty.
class MeterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nine entries of a 3 by 3 identity matrix: a sensor with it adds no colour error, so its
        // reading can be compared with the true XYZ directly.
        const std::pair<std::string, std::string> identity{"mismatch", "1 0 0 0 1 0 0 0 1"};
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        // The third argument is the kind number that tests hand to open(), such as 9 or 155.
        b.sensor("SW000009", "Swing", 9, 1, {identity, {"darkOffset", "0.4 0.5 0.6"}})
            .sensor("SP000155", "Spectro", 155, 1, {identity, {"noiseRelative", "0.001"}})
            .sensor("TM000005", "Timed", 5, 1)
            .sensor("SS000301", "Swing 301", 301, 2);
        b.sensorOf("SS000301").set("plugged", "0");
        world_ = sim_.install(b);
    }

    void TearDown() override
    {
        // Entries may be null, since open() lists its handle even when opening failed.
        for (void*& h : open_)
            if (h)
                MDClose(&h);
    }

    // A failed open is reported but does not end the test, so a caller that cannot go on without
    // the handle has to assert that it is not null.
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

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<void*> open_;
};
