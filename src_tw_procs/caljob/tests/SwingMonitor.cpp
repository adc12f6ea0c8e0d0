/*
 * Builds the swing-sensor monitor in two steps, since the monitor refers to its model by name: the
 * model kSwingP is set up first, then the monitor kSwingS on the display.
 */
#include "caljob/tests/SwingMonitor.h"

namespace caljob_test {

void addSwingMonitor(twqz_test::WorldBuilder& world, int display)
{
    twqz_test::Attributes swing = {{"device", "9"}, {"x", "1800"}, {"y", "0"}, {"width", "120"}, {"height", "120"}};
    swing.insert(swing.end(), twqz_test::kExactSensor.begin(), twqz_test::kExactSensor.end());
    world.model(twqz_test::WorldBuilder::calibrationJob().modelOf("RK122").renamed(kSwingP).sensor(swing).addFeatures(
        "BlackInsertion"));
    world.monitor(kSwingS, kSwingP, display);
}

} // namespace caljob_test
