// The monitor-settings helpers' tests: a colour-mode and a preset-mode monitor, model-rule monitors, a built-in sensor.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TempDir.h"

class HelperWorld : public ::testing::Test {
protected:
    // Colour modes (four, with flavours and names), three input ports, media emulation, the six
    // colours with lightness, gamut and clipping; a step brightness range of 255.
    static constexpr const char* kColourS = "81000001";
    static constexpr const char* kColourP = "RK301";
    // Preset modes 4 7 10 28 29 30 34 with names, clipping and the preset parameters.
    static constexpr const char* kPresetS = "82000001";
    static constexpr const char* kPresetP = "RK302";
    // Model rules by product: gamma on the paper preset, firmware checks, normalised gains.
    static constexpr const char* kPaperS = "83000001";
    static constexpr const char* kPaperP = "RK121";
    static constexpr const char* kFirmware112S = "84000001";
    static constexpr const char* kFirmware112P = "RK112";
    static constexpr const char* kFirmware115S = "85000001";
    static constexpr const char* kFirmware115P = "RK115";
    static constexpr const char* kGainS = "86000001";
    static constexpr const char* kGainP = "RK111";
    // A built-in sensor (device 304, serial "B" + the monitor's serial).
    static constexpr const char* kSensorS = "87000001";
    static constexpr const char* kSensorP = "RK303";
    static constexpr const char* kSensorSerial = "B87000001";
    static constexpr int kSensorDevice = 304;
    // A candela monitor.
    static constexpr const char* kCandelaS = "88000001";
    static constexpr const char* kCandelaP = "RK304";
    // Ten colour modes, older self-calibration (V3 targets, V4 results) on the first schedule interface.
    static constexpr const char* kTenS = "89000001";
    static constexpr const char* kTenP = "RK305";
    // Four colour modes, three fifth-generation targets, the second schedule interface.
    static constexpr const char* kV5S = "90000001";
    static constexpr const char* kV5P = "RK306";
    // Preset modes 1 to 7, 28, 29, 30 with self-calibration on the first schedule interface.
    static constexpr const char* kNetS = "91000001";
    static constexpr const char* kNetP = "RK307";

    HelperWorld();

    static twqz_test::WorldBuilder worldBuilder();
    // A fresh world; the journal starts empty.
    void installWorld(const twqz_test::WorldBuilder& world);
    std::shared_ptr<twqz::sim::World> world() const { return sim_.world(); }
    void fault(const std::string& function, std::int32_t code, long call = 1);
    void startJournal() { sim_.journal().start(); }
    twqz_test::SimJournal journal() const { return sim_.journal(); }
    int calls(const std::string& function) const { return sim_.journal().count(function); }
    // Arguments of each call after the monitor's serial and product.
    std::vector<std::string> argsOf(const std::string& function) const { return sim_.journal().argsOf(function, 2); }
    std::vector<double> waits() { return sim_.takeWaits(); }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
};
