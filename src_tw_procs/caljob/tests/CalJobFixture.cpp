/*
 * Builds a simulated world for each calibration test, drives the job through its real command
 * handlers and decodes what they sent. The constructor installs the world, opens its sensors and
 * writes the configuration; the destructor ends a run still going before it takes these away.
 * Tests start a run with doCalibration and then call endCalibration, which waits for the worker,
 * so the messages read from FrameRecorder afterwards are complete. run does both and returns the
 * parsed completion.
 */
#include "caljob/tests/CalJobFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TWProcsConfig.h"
#include "caljob/CalibrationThread.h"
#include "caljob/FlexTWCalibrationEnd.h"
#include "caljob/FlexTWCancelCalibration.h"
#include "caljob/FlexTWDoCalibration.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "patch/TWPatchWindows.h"
#include "sim/Hooks.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace {

// Paired by index with the texts in useWorld, which also fixes the slots in sensors_: id 155 goes
// to slot 2.
const int32_t kSensorIds[4] = {1, 7, 155, 158};

} // namespace

CalJob::CalJob()
{
    const std::string root = dir_.path();
    sim_.setEnvs({{"TWQZ_COMMON_DATA_DIR", root + "/data"}, {"TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES}});
    useWorld();
    configure(false);
    FrameRecorder::clear();
    for (const char* screen : {"1", "2", "3", "4", "5", "6"})
        FrameRecorder::setScreenDeviceName(screen, screen);
}

// Ending the run comes first, because the worker may still use the sensors, the recorder's
// callbacks and the configuration released below.
CalJob::~CalJob()
{
    endCalibration();
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::setAsyncObserver(nullptr);
    for (const char* text : {"1", "7", "155", "158", "304", "305", "9"})
        FrameRecorder::setColorSensorHandle(text, nullptr);
    FrameRecorder::forgetScreens();
    FrameRecorder::clear();
    TW_ReleaseNativeColorPatch();
    for (void*& s : sensors_)
        if (s)
            MDClose(&s);
    TWProcsConfig::Inst()->release();
    DxCtrlRelease();
}

void CalJob::useWorld(const std::string& hooks) { useWorld(twqz_test::WorldBuilder::calibrationJob().hooks(hooks)); }

twqz_test::WorldBuilder CalJob::swingWorld()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::calibrationJob();
    b.display(6, 1920L * 5, 1920, 1200);
    caljob_test::addSwingMonitor(b, 6);
    // The sequence library loads 10-bit tables into the front LUT: the RK119 gets one, so its runs get past the
    // monitor's preparation to the sensor's.
    b.modelOf(kSwingLibP).set("frontLUT", "1024").addFeatures("FrontLUT");
    return b;
}

// Sensors opened in the previous world are closed before it is replaced, and the monitors are then
// searched again so that the handles looked up below belong to the new world.
void CalJob::useWorld(const twqz_test::WorldBuilder& world)
{
    for (void*& s : sensors_)
        if (s)
            MDClose(&s);
    sim_.install(world);
    DxCtrlRelease();
    DxCtrlFind(nullptr, 0);
    const char* texts[4] = {"1", "7", "155", "158"};
    // The text is what a request names; the recorder maps it to the open handle, which
    // FlexTWDoCalibration::read then looks up.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MDOpen(kSensorIds[i], &sensors_[i]), MD_OK) << kSensorIds[i];
        FrameRecorder::setColorSensorHandle(texts[i], sensors_[i]);
    }
    void* hid = nullptr;
    EXPECT_GE(DxCtrlGetHIDHandle(kFrontS, kFrontP, &hid), 0);
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &sensors_[4]), MD_OK);
    FrameRecorder::setColorSensorHandle("304", sensors_[4]);
    hid = nullptr;
    EXPECT_GE(DxCtrlGetHIDHandle(kSwingLibS, kSwingLibP, &hid), 0);
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &sensors_[5]), MD_OK);
    FrameRecorder::setColorSensorHandle("305", sensors_[5]);
    hid = nullptr;
    // Worlds without the swing monitor are valid, so a failed lookup here is not a test failure.
    if (DxCtrlGetHIDHandle(kSwingS, kSwingP, &hid) >= 0) {
        EXPECT_EQ(MDOpenWithHIDHandle(hid, &sensors_[6]), MD_OK);
        FrameRecorder::setColorSensorHandle("9", sensors_[6]);
    }
    // Drops the calls made by this setup, so that calls() counts what the test itself causes.
    twqz::sim::World::current()->hooks().clearJournal();
}

std::string CalJob::fault(const char* function, int call, uint32_t code)
{
    return std::string("<fault function=\"") + function + "\" call=\"" + std::to_string(call) + "\" code=\"" +
           std::to_string(code) + "\"/>";
}

// The tabs around the name make it match a whole journal field, so a function whose name merely
// begins with the given one is not counted.
int CalJob::calls(const std::string& function) const
{
    int n = 0;
    for (const std::string& line : twqz::sim::World::current()->hooks().journal())
        if (line.find("\t" + function + "\t") != std::string::npos)
            ++n;
    return n;
}

void CalJob::configure(bool softwarePatch)
{
    const std::string folder = TWProcsConfig::configurationDirectory();
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the file is
    // completely written before load reads it.
    std::ofstream(folder + "/config_twcore.xml")
        << "<config><measureLog>" << dir_.path() << "/measure.log</measureLog><useSoftwarePatch>"
        << (softwarePatch ? "true" : "false") << "</useSoftwarePatch></config>";
    TWProcsConfig::Inst()->load();
}

void CalJob::doCalibration(const CalRequest& r, void* mediator)
{
    const vora::FlexByteArray b = r.bytes();
    EXPECT_FALSE(FlexTWDoCalibration()(mediator ? mediator : kMediator, b.data(), b.size()));
}

void CalJob::endCalibration(void* caller)
{
    FlexTWCalibrationEnd()(caller ? caller : kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
}

void CalJob::cancelCalibration(void* caller)
{
    FlexTWCancelCalibration()(caller ? caller : kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
}

Completion CalJob::run(const CalRequest& r)
{
    doCalibration(r);
    endCalibration();
    // endCalibration has waited for the worker, so the completion is already recorded here.
    auto all = sent("FlexTWCalibrationComplete");
    EXPECT_EQ(all.size(), 1u) << "one completion per run";
    if (all.empty())
        return Completion();
    // The message does not say which optional blocks it holds; the request that caused it does.
    Completion c = Completion::parse(all.back().bytes, r.withLightness, r.selfCorrection != 0);
    if (c.result != 0 && std::getenv("CALJOB_TRACE")) {
        const auto journal = twqz::sim::World::current()->hooks().journal();
        // Prints the last 60 entries: a journal of 200 starts at 140. The comparison keeps the
        // unsigned subtraction from wrapping when there are fewer.
        for (std::size_t i = journal.size() > 60 ? journal.size() - 60 : 0; i < journal.size(); ++i)
            std::fprintf(stderr, "%s\n", journal[i].c_str());
    }
    return c;
}

std::vector<FrameRecorder::Message> CalJob::sent(const std::string& name) const
{
    std::vector<FrameRecorder::Message> out;
    for (const auto& m : FrameRecorder::messages())
        if (m.name == name)
            out.push_back(m);
    return out;
}

std::vector<int32_t> CalJob::startReplies() const
{
    std::vector<int32_t> out;
    for (const auto& m : sent("FlexTWDoCalibrationResult")) {
        EXPECT_EQ(m.bytes.size(), 4u);
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        out.push_back(b.readInt());
    }
    return out;
}

std::vector<Progress> CalJob::progress() const
{
    std::vector<Progress> out;
    for (const auto& m : sent("FlexTWCalibrationProgress")) {
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        Progress p;
        p.phase = b.readInt();
        p.a = b.readInt();
        p.b = b.readInt();
        p.rgb = b.readInt();
        p.X = b.readDouble();
        p.Y = b.readDouble();
        p.Z = b.readDouble();
        // A progress message holds exactly these four ints and three doubles.
        EXPECT_EQ(b.bytesAvailable(), 0u);
        out.push_back(p);
    }
    return out;
}

// Reads just the leading result, which failed and successful completions both have, so no layout
// flags are needed.
std::vector<int32_t> CalJob::completionResults() const
{
    std::vector<int32_t> out;
    for (const auto& m : sent("FlexTWCalibrationComplete")) {
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        out.push_back(b.readInt());
    }
    return out;
}
