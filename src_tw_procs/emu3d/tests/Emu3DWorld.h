// A private simulated world in virtual time for the emulation 3D-LUT tests, and the front end's side of the commands.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock/ClockBackend.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

// RK122 (preset modes, 17-point grid, emulation slots) on display 2 and RK111 (colour modes, 9 points, no slots) on
// display 1, as a new user has them; RK119, an RK122 without emulation slots, on display 3. Journal on.
class Emu3DWorld : public ::testing::Test {
protected:
    struct Monitor {
        const char* serial;
        const char* product;
    };
    static const Monitor kSlots, kColour, kPlain;
    static void* const kMediator;
    static void* const kOtherMediator;

    // Holds the job's settle wait until released, so a test can act while the worker is inside its run.
    class HeldClock : public twqz::clock::ClockBackend {
    public:
        void wait(double ms) override;
        double nowMs() override { return 0; }
        // Waits until a worker is held (60 s at most, a safety net).
        bool awaitHeld();
        void release();

    private:
        std::mutex lock_;
        std::condition_variable changed_;
        bool held_ = false;
        bool released_ = false;
    };

    Emu3DWorld();
    ~Emu3DWorld() override;

    // The arguments of the profile and device jobs.
    static vora::FlexByteArray textArgs(const Monitor& m, const std::string& source, const std::string& destination,
                                        int32_t intent = 0, int32_t flags = 0);
    // The film job's.
    static vora::FlexByteArray filmArgs(const Monitor& m, const std::string& film, int32_t parameter = 0,
                                        int32_t int1 = 0, int32_t int2 = 0);

    // The BeginCreation command of that kind ("Profile", "Device", "Film"); the handle it answered.
    int32_t begin(const std::string& kind, const vora::FlexByteArray& args, void* mediator = kMediator);
    void cleanup(int32_t handle, void* mediator = kMediator);
    void cleanupBytes(const vora::FlexByteArray& args, void* mediator = kMediator);

    struct Complete {
        int32_t result = 0;
        int32_t count = 0;
        std::vector<uint16_t> values; // R, G, B per entry
        std::vector<double> tables;   // 768
        std::size_t bodySize = 0;
        std::size_t left = 0; // bytes after the tables
    };
    // The completions sent to the connection, oldest first.
    std::vector<Complete> completions(void* mediator = kMediator) const;
    // Names of the messages sent to the connection, oldest first.
    std::vector<std::string> names(void* mediator = kMediator) const;

    // An sRGB profile in the test's folder.
    std::string srgb();
    // A film LUT on a 2-point grid from its eight nodes, red fastest.
    static std::string film(const std::vector<std::string>& nodes);

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
};
