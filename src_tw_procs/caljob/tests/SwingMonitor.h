// A monitor whose built-in sensor swings out in front of its screen, for the calibration job's tests.
#pragma once

#include "testworld/WorldBuilder.h"

namespace caljob_test {

inline constexpr const char* kSwingS = "30000009";
inline constexpr const char* kSwingP = "RK108";

// Adds that monitor on `display` (already in the world): the calibration job's front-sensor model under another
// name, with black insertion and a swing sensor (device 9) that reads the light as it is.
void addSwingMonitor(twqz_test::WorldBuilder& world, int display);

} // namespace caljob_test
