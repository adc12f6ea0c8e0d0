/*
 * Sets up a simulated set of monitors for tests that send commands and read the replies.
 * Construction creates the procs handle, installs the base world's models with two monitors added,
 * and empties the frame recorder. A test then packs serial and product with monitorArgs and passes
 * them to offer. Destruction deletes the handle and empties the recorder again, so frames do not
 * carry over to the next test.
 */
#include "caldata/tests/SelfCalDetailWorld.h"

#include <gtest/gtest.h>

#include "tests/ProcsRequests.h"

namespace {

// Only the address is used, as the connection identity handed over with a request.
int g_connection;

// Two self-calibrating preset-mode monitors more, on displays 5 and 6.
twqz_test::WorldBuilder withExtraMonitors(twqz_test::WorldBuilder b)
{
    const char* const attributes = R"(modes="preset" presets="7 28 29 30" width="1920" height="1200" lut8="256" )"
                                   R"(lut10="1024" frontLUT="1024" matrices="1" grid="9" calRecordSize="1024" )"
                                   R"(calRecords="1" selfCalDurationMs="60000")";
    const char* const features = "Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 6ColorsHue "
                                 "6ColorsSaturation SelfCalibration CalibrationExecutionTime";
    b.model(twqz_test::ModelSpec("RK114", attributes)
                .set("selfIndexCount", "4")
                .luminance("0 100", "25 360")
                .features(features)
                .addFeatures("TargetSelection SignalInfoFrame"));
    b.model(twqz_test::ModelSpec("RK111", attributes)
                .set("selfIndexCount", "1")
                .luminance("0 100", "25 360")
                .features(features));
    // The second display starts where the first ends: 9600 + 1920 = 11520.
    b.display(5, 9600, 1920, 1200).display(6, 11520, 1920, 1200);
    b.monitor("50000001", "RK114", 5).monitor("60000001", "RK111", 6);
    return b;
}

} // namespace

SelfCalDetailWorld::SelfCalDetailWorld() : procs_(CreateProcs())
{
    installWorld(withExtraMonitors(worldBuilder()));
    FrameRecorder::clear();
}

SelfCalDetailWorld::~SelfCalDetailWorld()
{
    // This body runs before the base class destructor, so the handle goes while the base world
    // still exists.
    DeleteProcs(procs_);
    FrameRecorder::clear();
}

FrameRecorder::Message SelfCalDetailWorld::offer(const char* name, const vora::FlexByteArray& args)
{
    return procs_test::ProcsRequests::offer(procs_, &g_connection, name, args);
}

vora::FlexByteArray SelfCalDetailWorld::monitorArgs(const std::string& serial, const std::string& product)
{
    return procs_test::ProcsRequests::strings({serial, product});
}
