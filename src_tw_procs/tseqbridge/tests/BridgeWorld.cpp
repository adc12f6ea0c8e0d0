/*
 * Builds the simulated monitors and sensors, then opens the sensors the tests share. The world has
 * to be installed before any device is opened, and the sensors are closed before the simulation
 * goes away.
 */
#include "tseqbridge/tests/BridgeWorld.h"

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"

namespace {

// The calibration job's sequence-library models on larger panels, a plain colour-mode monitor, and two exact sensors
// on display 1.
twqz_test::WorldBuilder world()
{
    // The journal starts switched off; a test that reads it must start it first. The fixed seed
    // keeps runs repeatable.
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::calibrationJob().journal(false).seed(7);
    b.modelOf("RK120").set(R"(width="3840" height="2160")").removeFeatures("6ColorsSaturation");
    b.modelOf("RK119")
        .set(R"(width="2560" height="1440")")
        .sensorSet(R"(device="301" x="1180" mismatch="1.02 0.01 0  0 0.99 0.01  0 0.01 1.03")")
        .removeFeatures("6ColorsHue 6ColorsSaturation");
    b.withoutModel("RK122").model(
        twqz_test::ModelSpec("RK111",
                             R"(modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1" )"
                             R"(grid="9")")
            .primaries("0.6400 0.3300", "0.2950 0.6150", "0.1500 0.0600", "0.3127 0.3290")
            .luminance("0 100", "25 360")
            .features("Brightness Contrast Gain ColorMatrix LUT Flavor ColorPatch"));
    // The displays stand side by side: 3840 + 2560 = 6400 is where the third begins. Their sizes
    // match the models above.
    b.withoutDisplays().display(1, 0, 3840, 2160, true).display(2, 3840, 2560, 1440).display(3, 6400, 1920, 1200);
    b.withoutMonitors().monitor("40000003", "RK120", 1).monitor("30000002", "RK119", 2).monitor("20000005", "RK111", 3);
    b.withoutSensors()
        .referenceSensor(1, "Reference Colorimeter", twqz_test::kExactSensor)
        .sensor("SIM000158", "Spectroradiometer", 158, 1, twqz_test::kExactSensor);
    return b;
}

} // namespace

BridgeWorld::BridgeWorld()
{
    world_ = sim_.install(world());
    // Expectations, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_EQ(MDOpen(1, &colorimeter_), MD_OK);
    EXPECT_EQ(MDOpen(158, &spectro_), MD_OK);
}

BridgeWorld::~BridgeWorld()
{
    // Closed here because members, the simulation among them, are destroyed only after this body
    // ends.
    if (swing_)
        MDClose(&swing_);
    MDClose(&spectro_);
    MDClose(&colorimeter_);
}

void* BridgeWorld::swingSensor()
{
    // Opened on first use and then kept, so repeated calls share one handle and other tests never
    // open it.
    if (!swing_) {
        void* hid = nullptr;
        EXPECT_GE(DxCtrlGetHIDHandle(kSwingSerial, kSwingProduct, &hid), 0);
        EXPECT_EQ(MDOpenWithHIDHandle(hid, &swing_), MD_OK);
    }
    return swing_;
}
