// A private simulated world for the patch-display tests: six screen sizes, monitors with each kind of hardware patch.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/WindowServer.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

class PatchWorld : public ::testing::Test {
protected:
    // Built-in sensor 304 centred at (1700, 100), no measurement rectangle; preset 3; luminance warning, flavour.
    static constexpr const char* kPositionS = "50000001";
    static constexpr const char* kPositionP = "RK200";
    // Built-in sensor 304 with a measurement rectangle (1800, 0, 120, 120); presets 7 and 10, flavour.
    static constexpr const char* kRectS = "50000002";
    static constexpr const char* kRectP = "RK201";
    // Colour-mode monitor with the second-generation swing sensor 305 and its fixed patch.
    static constexpr const char* kFixedS = "50000003";
    static constexpr const char* kFixedP = "RK202";
    // No hardware patch, on the main display 1 under the reference sensor.
    static constexpr const char* kPlainS = "50000004";
    static constexpr const char* kPlainP = "RK203";

    PatchWorld();
    ~PatchWorld() override;

    // Open handles of the reference sensor and of a monitor's built-in sensor (closed at the end).
    void* referenceSensor();
    void* builtInSensor(const char* serial, const char* product);
    // Writes the plug-in's configuration and loads it.
    void configure(bool useSoftwarePatch);
    // The measure log's lines so far.
    std::vector<std::string> measureLog();

    void startJournal();
    // The monitor-control functions called since startJournal(), with their arguments: "name\targs".
    std::vector<std::string> calls(const std::string& prefix = "DxCtrl");

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::shared_ptr<twqz::appkit::WindowServer> windows_;
    std::vector<void*> handles_;
};
