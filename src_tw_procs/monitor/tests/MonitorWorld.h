// A private simulated world for the monitor utilities' tests: four monitor models, the call journal, virtual time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TempDir.h"

class MonitorWorld : public ::testing::Test {
protected:
    // Preset-mode monitor with every feature (timed key lock, ambient sensing, V5 self-calibration,
    // 10-bit tables, one CAL record of 4096 bytes).
    static constexpr const char* kFullS = "10000001";
    static constexpr const char* kFullP = "RK122";
    // Colour-mode monitor with older self-calibration, no timed key lock, 8-bit tables, eleven CAL
    // records of 1024 bytes.
    static constexpr const char* kColourS = "20000001";
    static constexpr const char* kColourP = "RK119";
    // Needs uniformity compensation off at launch; ambient sensing, permanent key lock, no
    // self-calibration, CAL records of 102 bytes.
    static constexpr const char* kFlatS = "30000001";
    static constexpr const char* kFlatP = "RK112";
    // Nothing but CAL records of 100 bytes.
    static constexpr const char* kBareS = "40000001";
    static constexpr const char* kBareP = "RK101";

    MonitorWorld();
    ~MonitorWorld() override;

    // The world every test starts with, to start other worlds from.
    static twqz_test::WorldBuilder worldBuilder();
    // Moves to a fresh world folder holding that world.
    void installWorld(const twqz_test::WorldBuilder& world);

    // Journal on and empty from here.
    void startJournal();
    // The functions called since startJournal(), oldest first.
    std::vector<std::string> calls();
    // The journal's lines for one function: "args\tresult".
    std::vector<std::string> callsOf(const std::string& function);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
};
