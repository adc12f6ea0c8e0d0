/*
 * Builds a simulated world of two displays and several sensors inside the test process and hands
 * tests the pieces of a monitor validation. install() sets the world; sensor() opens devices in
 * it, setupFor() and validator() join them to a display that records each patch shown, and truth()
 * computes the expected readings from the same world. Screens, recorded messages and the sensor
 * backend are shared by the whole process, so the destructor resets them for the next test.
 */
#include "ValidationWorld.h"

#include <sys/stat.h>

#include <lcms2.h>

#include "TWProcsConfig.h"
#include "meterhub/MeterHub.h"
#include "sim/Pipeline.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsTestConfig.h"
#include "utility/tests/FrameScreens.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

void* const ValidationWorld::kMediator = reinterpret_cast<void*>(0x5757);

namespace {

void sensorAt(twqz_test::WorldBuilder& b, const std::string& serial, int device, int display, long x, long y)
{
    // The identity matrix and zero noise are there so that repeated readings of one colour agree.
    b.sensor(serial, serial, device, display,
             {{"x", std::to_string(x)},
              {"y", std::to_string(y)},
              {"mismatch", "1 0 0 0 1 0 0 0 1"},
              {"noiseRelative", "0"},
              {"noiseAbsolute", "0"}});
}

} // namespace

std::string profileOf(const char* deviceId)
{
    // Starts empty, so a lookup that writes nothing yields an empty path.
    char buffer[1024] = "";
    unsigned long size = sizeof buffer;
    vora::CMMGetCurrentAppliedProfilePathWithDeprecated(deviceId, buffer, &size);
    return buffer;
}

bool RecordingDisplay::showColorPatch(const colour& patch)
{
    // The hook runs first, so a test can act before the patch is recorded. The system UI state and
    // display 2's profile are noted as they stand before the base class shows the patch.
    if (onShow)
        onShow(patch);
    shown.push_back({patch, vora::IsSystemUIHidden(), profileOf("2")});
    return CommonDoerDelegate::showColorPatch(patch);
}

ScriptedSensors::ScriptedSensors(std::shared_ptr<SensorBackend> world, std::string serial)
    : world_(std::move(world)), serial_(std::move(serial))
{
}

void ScriptedSensors::queue(const std::array<double, 3>& reading)
{
    std::lock_guard<std::mutex> guard(lock_);
    readings_.push_back(reading);
}

// Queued readings go to the scripted serial in the order they were queued; other serials, and this
// one once the queue is empty, read the wrapped backend. With two queued, the third read comes
// from world_. The lock is released before that read.
std::array<double, 3> ScriptedSensors::read(const std::string& serial, bool parked)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (serial == serial_ && !readings_.empty()) {
            const auto r = readings_.front();
            readings_.pop_front();
            return r;
        }
    }
    return world_->read(serial, parked);
}

twqz_test::WorldBuilder ValidationWorld::world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.modelOf(kP).addFeatures("BlackInsertion");
    b.withoutSensors();
    b.referenceSensor(2, "Reference Colorimeter", twqz_test::kExactSensor);
    sensorAt(b, "SIM000009", 9, 2, -1, -1);
    sensorAt(b, "SIM000301", 301, 2, 3780, 60);
    sensorAt(b, "SIM000305", 305, 2, 3780, 60);
    sensorAt(b, "SIM000155", 155, 1, -1, -1);
    sensorAt(b, "SIM000158", 158, 1, -1, -1);
    return b;
}

ValidationWorld::ValidationWorld()
{
    install(world());
    sim_.setEnv("TWQZ_COMMON_DATA_DIR", dir_.path() + "/data");
    // Display profiles, the user's profile folder and temporary files of this test alone.
    sim_.setFolders({{"TWQZ_COLORSYNC_DIR", "colorsync"}, {"TWQZ_USER_ICC_DIR", "usericc"}, {"TMPDIR", "tmp"}});
    procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", false);
    FrameRecorder::clear();
    setAppliedProfile("");

    // Display 2 has a profile of its own, display 1 the one a patch borrows.
    ::mkdir((dir_.path() + "/icc").c_str(), 0755);
    const std::string mainProfile = dir_.path() + "/icc/main.icc";
    ownProfile_ = dir_.path() + "/icc/own.icc";
    // Both files hold sRGB and differ by path, which is what RecordingDisplay notes for each
    // patch.
    for (const std::string& path : {mainProfile, ownProfile_}) {
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        EXPECT_TRUE(cmsSaveProfileToFile(p, path.c_str()));
        cmsCloseProfile(p);
    }
    EXPECT_EQ(vora::CMMApplyProfile("1", mainProfile.c_str()), vora::kErrorSuccess);
    EXPECT_EQ(vora::CMMApplyProfile("2", ownProfile_.c_str()), vora::kErrorSuccess);
    display_ = std::make_unique<RecordingDisplay>(kMediator);
}

ValidationWorld::~ValidationWorld()
{
    twqz::meterhub::SensorBackend::install(nullptr);
    for (auto& s : sensors_)
        MDClose(&s.second);
    display_.reset();
    FrameScreens::clear();
    FrameRecorder::clear();
    TWProcsConfig::Inst()->release();
}

// Replaces the whole screen list; only display 2 gets the path, display 1 is given none.
void ValidationWorld::setAppliedProfile(const std::string& path)
{
    FrameScreens::Screen main;
    main.id = "1";
    main.deviceName = main.deviceId = "1";
    main.serial = kPlainS;
    main.product = kPlainP;
    FrameScreens::Screen second;
    second.id = "2";
    second.deviceName = second.deviceId = "2";
    second.serial = kS;
    second.product = kP;
    second.profile = path;
    FrameScreens::set({main, second});
}

void ValidationWorld::install(const twqz_test::WorldBuilder& b)
{
    // Open handles belong to the world about to be replaced. They are closed and forgotten first,
    // or sensor() would return a stale one.
    for (auto& s : sensors_)
        MDClose(&s.second);
    sensors_.clear();
    world_ = sim_.install(b);
}

void* ValidationWorld::sensor(int device)
{
    // A device is opened once and its handle shared by later calls; install() and the destructor
    // close it, so a caller must not.
    for (auto& s : sensors_)
        if (s.first == device)
            return s.second;
    void* h = nullptr;
    EXPECT_EQ(MDOpen(device, &h), MD_OK) << device;
    sensors_.push_back({device, h});
    return h;
}

MonitorValidator::Setup ValidationWorld::setupFor(void* sensor, const std::string& serial, const std::string& product)
{
    MonitorValidator::Setup s;
    s.serial = serial;
    s.product = product;
    s.sensor = sensor;
    // Any serial other than kS is placed on display 1.
    s.screenId = serial == kS ? "2" : "1";
    return s;
}

colour ValidationWorld::rgb(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

colour ValidationWorld::target(double r, double g, double b) const
{
    colour c = rgb(r, g, b);
    // The target XYZ is what SIM000001 reads of this very signal on display 2's monitor.
    const auto t = truth(r, g, b);
    c.X = t[0];
    c.Y = t[1];
    c.Z = t[2];
    return c;
}

std::unique_ptr<MonitorRGBValidator> ValidationWorld::validator(const MonitorValidator::Setup& setup,
                                                                const colour& white, bool hardware)
{
    // This destroys the display of any earlier validator. A validator is given only a raw pointer
    // to it, so one obtained before must no longer be used.
    display_ = std::make_unique<RecordingDisplay>(kMediator);
    if (hardware) {
        EXPECT_TRUE(display_->setupHardwarePatch(setup.serial, setup.product, setup.sensor, false));
    }
    return std::make_unique<MonitorRGBValidator>(display_.get(), setup, white);
}

std::vector<std::string> ValidationWorld::logLines() const
{
    return procs_test::ProcsTestConfig::lines(dir_.path() + "/measure.log");
}

std::vector<std::pair<int, int>> ValidationWorld::progress() const
{
    std::vector<std::pair<int, int>> out;
    for (const auto& m : FrameRecorder::messages()) {
        if (m.name != "FlexTWProgress")
            continue;
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        const int done = b.readInt();
        out.push_back({done, b.readInt()});
    }
    return out;
}

std::shared_ptr<ScriptedSensors> ValidationWorld::scriptReadings()
{
    // Any earlier script is taken out first, so that current() yields the backend below it and
    // scripts do not stack.
    twqz::meterhub::SensorBackend::install(nullptr);
    auto scripted = std::make_shared<ScriptedSensors>(twqz::meterhub::SensorBackend::current(), "SIM000001");
    twqz::meterhub::SensorBackend::install(scripted);
    return scripted;
}

std::array<double, 3> ValidationWorld::truth(double r, double g, double b) const
{
    // Reads world_ directly, so readings queued through scriptReadings() do not alter it.
    const auto xyz = world_->sensor("SIM000001")->read(world_->pipeline(kS)->evaluate({r, g, b}));
    return {xyz[0], xyz[1], xyz[2]};
}
