// A private simulated world in virtual time for the gamut-update tests, and the front end's side of the commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "huecalc/ColourRecords.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

// RK120 (display 1) and RK118 with a built-in swing sensor (display 2) under the plug-in's own update;
// RK122 with its front sensor (display 3) for the self-correction target; RK119 (display 4) through the
// sequence library; RK111 (display 5) with preset mode 3 and without a maximum luminance. One reference
// colorimeter, in the middle of display 1 unless a test moves it.
class GamutWorld : public ::testing::Test {
protected:
    struct Monitor {
        const char* serial;
        const char* product;
        int display;
        const char* sensor; // the text the frame resolves to the sensor's handle
    };
    static const Monitor kRK120, kRK118, kRK122, kRK119, kRK111;

    GamutWorld();
    ~GamutWorld() override;

    // The patch delegate on the monitor's own patch (default) or as requests to the front end,
    // which this fixture answers by showing the patch on the display.
    void useSoftwarePatch();

    struct Begin {
        std::string serial, product;
        double luminance = 150.0;
        std::string sensor;
        int32_t correlationID = 0;
        bool useMatrix = false;
        int32_t matrixID = 0;
        std::string screen = "1";
        int32_t correctionType = 0;
        int32_t exIndex = 0;
    };
    static Begin beginFor(const Monitor& m);

    int32_t setup(void* mediator = kMediator);
    void begin(int32_t handle, const Begin& args, void* mediator = kMediator);
    void end(int32_t handle, void* mediator = kMediator);
    void cancel(int32_t handle, void* mediator = kMediator);
    void cleanup(int32_t handle, int32_t keep, void* mediator = kMediator);
    // Setup, begin, end: one whole update.
    int32_t run(const Begin& args);

    struct Completion {
        int32_t result = 0;
        std::vector<double> values; // the 14 doubles of a success
    };
    std::vector<Completion> completions(void* mediator = kMediator);
    // (step, total) of the progress messages, in order.
    std::vector<std::pair<int32_t, int32_t>> progress();

    void startJournal();
    std::vector<std::string> argsOf(const std::string& function);
    // The last word of each, the value a setter was given.
    std::vector<double> valuesOf(const std::string& function);
    // The white the colorimeter reads now on the monitor's own patch around it.
    double whiteY(const Monitor& m);

    static void* const kMediator;
    static void* const kOtherMediator;

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<void*> sensors_;
    // Called on the worker at each patch request of the software patch, after the patch is shown.
    std::function<void(const FrameRecorder::Message&)> onPatchRequest;

private:
    void configure(bool softwarePatch);
};
