// A private simulated world in virtual time for the bridge tests: monitors with their own patch, a
// reference colorimeter and a spectroradiometer on the first, a built-in swing sensor in the second,
// colour modes instead of preset modes on the third.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "huecalc/ColourRecords.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

class BridgeWorld : public ::testing::Test {
protected:
    static constexpr const char* kSerial = "40000003"; // RK120 on display 1, 3840 x 2160
    static constexpr const char* kProduct = "RK120";
    static constexpr const char* kSwingSerial = "30000002"; // RK119 on display 2, 2560 x 1440
    static constexpr const char* kSwingProduct = "RK119";
    static constexpr const char* kColourModeSerial = "20000005"; // RK111, colour modes, on display 3
    static constexpr const char* kColourModeProduct = "RK111";

    BridgeWorld();
    ~BridgeWorld() override;

    void* colorimeter() const { return colorimeter_; }
    void* spectroradiometer() const { return spectro_; }
    // The RK119's built-in sensor, opened by its HID handle.
    void* swingSensor();

    // The journal of the world's calls.
    twqz_test::SimJournal journal() const { return sim_.journal(); }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;

private:
    void* colorimeter_ = nullptr;
    void* spectro_ = nullptr;
    void* swing_ = nullptr;
};

inline colour patchOf(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}
