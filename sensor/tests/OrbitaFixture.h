// The colorimeter tests' world: one colorimeter on display 1 of a lit monitor, under the D2XX calls straight or
// (ORBITA_OVER_USB) on the USB testbed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ftd2xx/D2xxBackend.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#ifdef ORBITA_OVER_USB
#include "UsbTestbed.h"
#endif

class OrbitaFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        twqz::ftd2xx::D2xxBackend::install(nullptr);
#ifdef ORBITA_OVER_USB
        bed_.reset();
#endif
    }

    // Display 1 of a lit monitor with the colorimeter on it; attributes change its device model. Without
    // keepReference the panels' reference sensor is left out.
    static twqz_test::WorldBuilder colorimeterWorld(const twqz_test::Attributes& device, const std::string& serial,
                                                    bool keepReference)
    {
        auto b = twqz_test::WorldBuilder::calibrationPanels();
        b.journal(true);
        if (!keepReference)
            b.withoutSensors();
        b.monitor("10000001", "RK101", 1);
        twqz_test::Attributes a = twqz_test::kExactSensor;
        a.push_back({"link", "ftdi"});
        a.insert(a.end(), device.begin(), device.end());
        b.sensor(serial, "ORBITA", 40, 1, a);
        return b;
    }
    std::shared_ptr<twqz::sim::World> use(const twqz_test::WorldBuilder& b, const std::string& serial = "ORB00001")
    {
        world_ = tw_.install(b);
        serial_ = serial;
#ifdef ORBITA_OVER_USB
        // The converters of the new world appear on the testbed's bus.
        twqz::ftd2xx::D2xxBackend::install(nullptr);
        bed_.reset();
        bed_ = std::make_unique<twqz_test::UsbTestbed>();
        twqz::ftd2xx::D2xxBackend::install(twqz_test::UsbTestbed::backend());
#endif
        return world_;
    }

    std::shared_ptr<twqz::sim::UsbColorimeter> device() { return world_->colorimeter(serial_); }
    twqz_test::SimJournal journal() { return twqz_test::SimJournal(world_); }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    std::string serial_;
#ifdef ORBITA_OVER_USB
    std::unique_ptr<twqz_test::UsbTestbed> bed_;
#endif
};
