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
#include "sim/MonitorState.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace {

const char* kModels = R"(
  <models>
    <model product="RK120" modes="preset" presets="7 10 28 29 30 32"
           width="1920" height="1200" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3000 0.3150"/>
      <luminance steps="0 2048 4095" cd="20 230 420"/>
      <features>Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor LuminanceWarning 6ColorsHue 6ColorsSaturation MaxCandela SystemChromaticity ColorPatch</features>
    </model>
    <model product="RK119" modes="preset" presets="3 7 10 28 29 30"
           width="1920" height="1200" lut8="256" lut10="1024" matrices="3" grid="9">
      <primaries red="0.6700 0.3200" green="0.2700 0.6800" blue="0.1500 0.0600" white="0.3100 0.3250"/>
      <luminance steps="0 50 100" cd="35 200 380"/>
      <sensor device="305" x="880" y="0" width="200" height="120"
              mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
      <features>Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit 3DLUT Flavor LuminanceWarning
        6ColorsHue 6ColorsSaturation MaxCandela SystemChromaticity ColorPatch SensorMeasurementRect</features>
    </model>
    <model product="RK122" modes="preset" presets="3 4 7 10 18 19 20 21 28 29 30 32 34"
           width="1920" height="1200" lut8="256" lut10="1024" frontLUT="4096" matrices="3" grid="17"
           calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <tone red="2.20" green="2.24" blue="2.17"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <black cd="0.12"/>
      <sensor device="304" x="1800" y="0" width="120" height="120" mismatch="1 0 0 0 1 0 0 0 1"
              noiseRelative="0" noiseAbsolute="0"/>
      <features>Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor 6ColorsHue 6ColorsSaturation 6ColorsLightness BlackLevel SystemChromaticity ColorDisable
        FlatfieldTCStatus FlatfieldBrightImproveSetting ColorPatch ColorPatchFixed SensorMeasurementRect
        SelfCalibration SelfCorrection SelfCalibrationSchedule CalibrationExecutionTime UsageTimeEachBrightness
        BackLightLightingTime DimmerOut</features>
      <value name="ContrastForStep" min="0" max="100" default="100"/>
      <value name="CurrentCalibrationPM" default="28"/>
    </model>
    <model product="RK111" modes="preset" presets="3 7 10" width="1920" height="1200" lut8="256"
           matrices="1" grid="9" calRecordSize="2048" calRecords="1">
      <primaries red="0.6400 0.3300" green="0.2950 0.6150" blue="0.1500 0.0600" white="0.3127 0.3290"/>
      <tone red="2.18" green="2.22" blue="2.25"/>
      <luminance steps="0 100" cd="25 360"/>
      <black cd="0.25"/>
      <features>Brightness Contrast Gain ColorMatrix LUT 3DLUT Flavor 6ColorsHue 6ColorsSaturation BlackLevel
        SystemChromaticity ColorDisable KeyLockSetting CalData FirmwareVersion CalibrationExecutionTime</features>
      <value name="ContrastForStep" min="0" max="100" default="100"/>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/>
    <display id="2" x="1920" y="0" width="1920" height="1200" gammaSize="1024"/>
    <display id="3" x="3840" y="0" width="1920" height="1200" gammaSize="1024"/>
    <display id="4" x="5760" y="0" width="1920" height="1200" gammaSize="1024"/>
    <display id="5" x="7680" y="0" width="1920" height="1200" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="40000003" product="RK120" display="1" plugged="1"/>
    <monitor serial="10000001" product="RK122" display="2" plugged="1"/>
    <monitor serial="20000001" product="RK111" display="3" plugged="1"/>
    <monitor serial="1234" product="RK111" display="4" plugged="1"/>
    <monitor serial="30000002" product="RK119" display="5" plugged="1"/>
  </monitors>
  <sensors>
    <sensor serial="SIM000001" name="Reference" device="1" display="3" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
    <sensor serial="SIM000007" name="Timed" device="7" display="3" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
    <sensor serial="SIM000155" name="Spectroradiometer" device="155" display="3" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
    <sensor serial="SIM000158" name="Spectroradiometer" device="158" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
  </sensors>
)";

const int32_t kSensorIds[4] = {1, 7, 155, 158};

} // namespace

CalJob::CalJob()
{
    const std::string root = dir_.path();
    env_.push_back(std::make_unique<twqz_test::ScopedEnv>("TWQZ_COMMON_DATA_DIR", root + "/data"));
    env_.push_back(std::make_unique<twqz_test::ScopedEnv>("TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES));
    useWorld();
    configure(false);
    FrameRecorder::clear();
    for (const char* screen : {"1", "2", "3", "4", "5"})
        FrameRecorder::setScreenDeviceName(screen, screen);
}

CalJob::~CalJob()
{
    endCalibration();
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::setAsyncObserver(nullptr);
    for (const char* text : {"1", "7", "155", "158", "304", "305"})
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

void CalJob::useWorld(const std::string& hooks)
{
    for (void*& s : sensors_)
        if (s)
            MDClose(&s);
    folder_ = dir_.path() + "/sim" + std::to_string(++worlds_);
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ + "/world.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<world version=\"1\">\n"
                                             "  <time scale=\"0\" measurementMs=\"0\"/>\n  <noise seed=\"1\"/>\n"
                                             "  <hooks journal=\"1\">"
                                          << hooks << "</hooks>\n"
                                          << kModels << "</world>\n";
    for (auto [s, p] : {std::pair{kPlainS, kPlainP},
                        {kFrontS, kFrontP},
                        {kLibS, kLibP},
                        {kShortS, kPlainP},
                        {kSwingLibS, kSwingLibP}})
        twqz::sim::MonitorState::create(folder_ + "/monitor-" + s + ".xml", s, p);
    simEnv_.reset();
    simEnv_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", folder_);
    DxCtrlRelease();
    DxCtrlFind(nullptr, 0);
    const char* texts[4] = {"1", "7", "155", "158"};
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
    twqz::sim::World::current()->hooks().clearJournal();
}

std::string CalJob::fault(const char* function, int call, uint32_t code)
{
    return std::string("<fault function=\"") + function + "\" call=\"" + std::to_string(call) + "\" code=\"" +
           std::to_string(code) + "\"/>";
}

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

void CalJob::endCalibration() { FlexTWCalibrationEnd()(kMediator, static_cast<const unsigned char*>(nullptr), 0ul); }

void CalJob::cancelCalibration()
{
    FlexTWCancelCalibration()(kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
}

Completion CalJob::run(const CalRequest& r)
{
    doCalibration(r);
    endCalibration();
    auto all = sent("FlexTWCalibrationComplete");
    EXPECT_EQ(all.size(), 1u) << "one completion per run";
    if (all.empty())
        return Completion();
    Completion c = Completion::parse(all.back().bytes, r.withLightness, r.selfCorrection != 0);
    if (c.result != 0 && std::getenv("CALJOB_TRACE")) {
        const auto journal = twqz::sim::World::current()->hooks().journal();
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
        EXPECT_EQ(b.bytesAvailable(), 0u);
        out.push_back(p);
    }
    return out;
}

std::vector<int32_t> CalJob::completionResults() const
{
    std::vector<int32_t> out;
    for (const auto& m : sent("FlexTWCalibrationComplete")) {
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        out.push_back(b.readInt());
    }
    return out;
}
