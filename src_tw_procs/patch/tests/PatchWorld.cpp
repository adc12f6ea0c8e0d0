/*
 * Builds a simulated system of six displays and four monitors for a test fixture. The constructor
 * installs the description from world(), points the environment at the temporary folder and only
 * then writes the first configuration. Sensor handles opened for a test collect in handles_, and
 * the destructor closes them before it releases the configuration singleton. configure() and
 * measureLog() must name the same log file, because one sets where measurements are written and
 * the other reads them back.
 */
#include "patch/tests/PatchWorld.h"

#include "TWProcsConfig.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sim/SimClock.h"
#include "tests/ProcsTestConfig.h"

namespace {

// Patch models with the front sensor in three places, and one with none; only the last is on a display.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    auto model = [](const char* product, const twqz_test::Attributes& modes) {
        return ModelSpec(product, modes).set(R"(width="1920" height="1200" lut8="256")");
    };
    twqz_test::WorldBuilder b;
    b.model(model("RK200", {{"modes", "preset"}, {"presets", "3 7 10"}})
                .sensor(R"(device="304" x="1650" y="50" width="100" height="100")")
                .features("Brightness ColorPatch LuminanceWarning Flavor"));
    b.model(model("RK201", {{"modes", "preset"}, {"presets", "7 10"}})
                .sensor(R"(device="304" x="1800" y="0" width="120" height="120")")
                .features("Brightness ColorPatch SensorMeasurementRect Flavor MaxCandela"));
    b.model(model("RK202", {{"modes", "colour"}, {"modeCount", "4"}})
                .sensor(R"(device="305" x="1800" y="0" width="100" height="100")")
                .features("Brightness ColorPatch ColorPatchFixed"));
    b.model(model("RK203", {{"modes", "preset"}, {"presets", "7"}}).features("Brightness"));
    // The displays stand side by side, each x being the previous x plus its width: 1920 + 2560 =
    // 4480, then 4480 + 1600 = 6080. Changing one width means moving every display after it.
    b.display(1, 0, 1920, 1200, true)
        .display(2, 1920, 2560, 1440)
        .display(3, 4480, 1600, 1200)
        .display(4, 6080, 1280, 1024)
        .display(5, 7360, 1024, 768)
        .display(6, 8384, 1200, 1920);
    b.monitor("50000004", "RK203", 1)
        .monitor("50000001", "RK200", 0)
        .monitor("50000002", "RK201", 0)
        .monitor("50000003", "RK202", 0);
    b.referenceSensor(1);
    return b;
}

} // namespace

// The class declares dir_ before sim_ because the initialiser of sim_ already uses the folder's
// path.
PatchWorld::PatchWorld()
{
    world_ = sim_.install(world());
    sim_.setEnv("TWQZ_COMMON_DATA_DIR", dir_.path() + "/data");
    sim_.setEnv("TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES);
    windows_ = twqz::appkit::WindowServer::current();
    configure(false);
}

PatchWorld::~PatchWorld()
{
    for (void* h : handles_)
        MDClose(&h);
    TWProcsConfig::Inst()->release();
}

void* PatchWorld::referenceSensor()
{
    void* handle = nullptr;
    // EXPECT_EQ records a failure without ending the test, so the lines below run either way.
    EXPECT_EQ(MDOpen(1, &handle), MD_OK);
    handles_.push_back(handle);
    return handle;
}

void* PatchWorld::builtInSensor(const char* serial, const char* product)
{
    void* hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(serial, product, &hid), DXC_OK);
    void* handle = nullptr;
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &handle), MD_OK);
    handles_.push_back(handle);
    return handle;
}

void PatchWorld::configure(bool useSoftwarePatch)
{
    procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", useSoftwarePatch);
}

std::vector<std::string> PatchWorld::measureLog()
{
    return procs_test::ProcsTestConfig::lines(dir_.path() + "/measure.log");
}

void PatchWorld::startJournal()
{
    // The recorded waits are cleared together with the journal's start, so calls and waits are
    // both counted from this point.
    sim_.journal().start();
    world_->clock().clearWaits();
}

std::vector<std::string> PatchWorld::calls(const std::string& prefix) { return sim_.journal().withArgs(prefix); }
