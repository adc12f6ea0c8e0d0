/*
 * Builds the simulated world for the correlator tests: two 3840 x 2160 displays side by side, each
 * with one monitor and one reference sensor. One panel description serves both monitors under
 * different product names. Nothing is installed here; the builder goes back to the caller.
 */
#include "correlation/tests/CorrelationWorld.h"

namespace correlation_test {

twqz_test::WorldBuilder twoScreens()
{
    // Only a source for the RK122 description. The swing sensor added to it is a 120 wide square
    // at x 3720, y 0, so its middle is (3780, 60).
    twqz_test::WorldBuilder standard = twqz_test::WorldBuilder::standard();
    // The preset-mode panel of the standard world with a swing sensor of its own.
    const twqz_test::ModelSpec panel = standard.modelOf("RK122")
                                           .renamed(kMain.product)
                                           .sensor({{"device", "9"},
                                                    {"x", "3720"},
                                                    {"y", "0"},
                                                    {"width", "120"},
                                                    {"height", "120"},
                                                    {"mismatch", kBuiltinMismatch},
                                                    {"noiseRelative", "0.0008"},
                                                    {"noiseAbsolute", "0.0015"},
                                                    {"darkOffset", "0.3 0.35 0.4"}})
                                           .tone("2.2", "2.2", "2.2");
    twqz_test::WorldBuilder b;
    b.journal();
    b.model(panel).model(panel.renamed(kPausing.product));
    b.display(1, 0, 3840, 2160, true).display(2, 3840, 3840, 2160);
    b.monitor(kMain.serial, kMain.product, kMain.display).monitor(kPausing.serial, kPausing.product, kPausing.display);
    // Close to the identity matrix: the references are off by thousandths, against percents for
    // kBuiltinMismatch.
    const twqz_test::Attributes optics = {{"mismatch", "1.002 0.001 0 0 0.999 0.001 0 0.002 1.003"},
                                          {"noiseRelative", "0.0005"},
                                          {"noiseAbsolute", "0.0005"}};
    b.sensor(kMain.reference, "Reference Colorimeter", 1, kMain.display, optics);
    b.sensor(kPausing.reference, "Reference Spectrophotometer", 15, kPausing.display, optics);
    return b;
}

} // namespace correlation_test
