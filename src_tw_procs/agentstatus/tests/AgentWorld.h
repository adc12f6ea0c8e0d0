// A private default simulated world for the agent status checks, with the commands offered through the registry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

class TWProcs;

class AgentWorld : public ::testing::Test {
protected:
    // Preset-mode monitor with a built-in sensor, fifth-generation self-calibration, signal info
    // frame and range extension, on display 2.
    static constexpr const char* kS = "10000001";
    static constexpr const char* kP = "RK122";
    // Colour-mode monitor without sensor or signal information, on display 1.
    static constexpr const char* kPlainS = "20000001";
    static constexpr const char* kPlainP = "RK111";

    AgentWorld();
    // A world of its own, given as XML, instead of the default one.
    explicit AgentWorld(const std::string& worldXml);
    ~AgentWorld() override;

    // Offers a bytes command and returns its one reply.
    FrameRecorder::Message offer(const char* name, const vora::FlexByteArray& args);
    // The request of the single-monitor commands.
    static vora::FlexByteArray monitorArgs(const std::string& serial, const std::string& product);

    // Shows the monitor's target preset mode (the current calibration preset mode).
    void showTarget(const std::string& serial);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    TWProcs* procs_ = nullptr;
};

extern void* const kMediator;
