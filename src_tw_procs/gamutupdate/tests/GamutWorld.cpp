/*
 * Builds a simulated world of five monitors, plays the front end for the update commands and
 * decodes what they send back. The constructor installs the world, loads a configuration, opens
 * two sensors, registers their handles under the texts the commands use and answers the patch
 * requests. The command helpers pack their arguments into byte arrays and call the handlers
 * directly; the replies gather in FrameRecorder, where setup, completions and progress look for
 * them. FrameRecorder, TWProcsConfig and DxCtrl keep state outside the fixture, so the destructor
 * has to take back what the constructor put there.
 */
#include "gamutupdate/tests/GamutWorld.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TWProcsConfig.h"
#include "dxc/DxCtrl.h"
#include "gamutupdate/FlexTWGamutUpdateBeginUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateCancelUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateCleanup.h"
#include "gamutupdate/FlexTWGamutUpdateEndUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateSetup.h"
#include "meterhub/MeterHub.h"
#include "patch/TWPatchWindows.h"
#include "sim/DisplayState.h"
#include "sim/Hooks.h"
#include "vora/FlexByteArray.h"

namespace {

// Five monitors side by side, each with contrast steps but RK119, the exact reference colorimeter on display 1.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    const twqz_test::Attributes contrast = {{"min", "0"}, {"max", "100"}, {"default", "100"}};
    // Holds what the models share. One that differs says so in a later set, such as RK122 with its
    // grid of 17 or RK111 with a single matrix.
    auto model = [](const char* product, const char* presets, const char* width, const char* height) {
        return ModelSpec(product, {{"modes", "preset"},
                                   {"presets", presets},
                                   {"width", width},
                                   {"height", height},
                                   {"lut8", "256"},
                                   {"lut10", "1024"},
                                   {"matrices", "3"},
                                   {"grid", "9"}});
    };
    // Used by RK120, RK118 and RK122. RK119 and RK111 list their own features, as RK119 has a
    // FrontLUT and RK111 no MaxCandela.
    const std::string common = "Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit 3DLUT Flavor "
                               "LuminanceWarning SystemChromaticity ColorDisable ColorPatch";
    twqz_test::WorldBuilder b;
    // A fixed seed keeps the simulated readings the same from run to run.
    b.seed(3);
    b.model(model("RK120", "3 7 10 28 29 30 32", "3840", "2160")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3000 0.3150")
                .luminance("0 50 100", "30 230 420")
                .features(common + " HLGSystemGamma")
                .value("ContrastForStep", contrast));
    // The mismatch makes the built-in sensor read differently from the exact colorimeter, so there
    // is something to correct, and zero noise lets the tests use narrow tolerances.
    b.model(model("RK118", "3 7 10 28 29 30", "2560", "1440")
                .primaries("0.6700 0.3200", "0.2700 0.6800", "0.1500 0.0600", "0.3100 0.3250")
                .luminance("0 50 100", "35 200 380")
                .sensor(R"(device="301" x="1180" y="0" width="200" height="120" )"
                        R"(mismatch="1.02 0.01 0  0 0.99 0.01  0 0.01 1.03" noiseRelative="0" )"
                        R"(noiseAbsolute="0")")
                .features(common + " SensorMeasurementRect")
                .value("ContrastForStep", contrast));
    b.model(model("RK122", "3 4 7 10 28 29 30 32", "3840", "2160")
                .set(R"(frontLUT="4096" grid="17" selfTargets="10" selfIndexCount="5")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
                .luminance("0 50 100", "30 230 520")
                .sensor(R"(device="304" x="3720" y="0" width="120" height="120" )"
                        R"(mismatch="1.045 0.032 -0.018  0.021 0.968 0.012  -0.011 0.041 1.083" )"
                        R"(noiseRelative="0" noiseAbsolute="0")")
                .features(common + " SelfCorrection SelfCalibration StandardModeSelfCorrectionTargetFactory "
                                   "SensorMeasurementRect")
                .value("ContrastForStep", contrast));
    // The luminance points lie at 0, 2048 and 4095, not at 0 to 100 as for the other models, and
    // there is no ContrastForStep value.
    b.model(model("RK119", "7 10 28 29 30 32", "2560", "1440")
                .set("frontLUT", "1024")
                .primaries("0.6700 0.3200", "0.2700 0.6800", "0.1500 0.0600", "0.3100 0.3250")
                .luminance("0 2048 4095", "20 230 420")
                .features("Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu Flavor "
                          "LuminanceWarning 6ColorsHue MaxCandela SystemChromaticity ColorPatch"));
    b.model(model("RK111", "3 7 10", "1920", "1200")
                .set("matrices", "1")
                .primaries("0.6400 0.3300", "0.2950 0.6150", "0.1500 0.0600", "0.3127 0.3290")
                .luminance("0 100", "25 360")
                .features("Brightness Contrast Gain ColorMatrix LUT 3DLUT SystemChromaticity ColorDisable ColorPatch")
                .value("ContrastForStep", contrast));
    // Each display starts where the one before it ends: 3840, then 3840 + 2560 = 6400, 6400 + 3840
    // = 10240 and 10240 + 2560 = 12800.
    b.display(1, 0, 3840, 2160, true)
        .display(2, 3840, 2560, 1440)
        .display(3, 6400, 3840, 2160)
        .display(4, 10240, 2560, 1440)
        .display(5, 12800, 1920, 1200);
    // Serial, product and display number are repeated in the kRK constants below, so the two must
    // be changed together.
    b.monitor("50000001", "RK120", 1)
        .monitor("50000002", "RK118", 2)
        .monitor("50000003", "RK122", 3)
        .monitor("50000004", "RK119", 4)
        .monitor("50000005", "RK111", 5);
    b.referenceSensor(1, "Reference Colorimeter", twqz_test::kExactSensor);
    return b;
}

// Splits at tabs. An empty field between two tabs is kept, so later fields keep their index, but
// an empty one at the end of the line is dropped.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t'))
        out.push_back(f);
    return out;
}

std::vector<unsigned char> bytesOf(const vora::FlexByteArray& b)
{
    return std::vector<unsigned char>(b.data(), b.data() + b.size());
}

} // namespace

// These are made-up addresses that serve as identities: two different values stand for two
// connections.
void* const GamutWorld::kMediator = reinterpret_cast<void*>(0x6A01);
void* const GamutWorld::kOtherMediator = reinterpret_cast<void*>(0x6A02);

// The last text selects the sensor: "7" is registered for the reference colorimeter and "B" for
// the built-in sensor of RK118.
const GamutWorld::Monitor GamutWorld::kRK120 = {"50000001", "RK120", 1, "7"};
const GamutWorld::Monitor GamutWorld::kRK118 = {"50000002", "RK118", 2, "B"};
const GamutWorld::Monitor GamutWorld::kRK122 = {"50000003", "RK122", 3, "7"};
const GamutWorld::Monitor GamutWorld::kRK119 = {"50000004", "RK119", 4, "7"};
const GamutWorld::Monitor GamutWorld::kRK111 = {"50000005", "RK111", 5, "7"};

GamutWorld::GamutWorld()
{
    // The world has to be in place first, since the monitors and sensors opened below are found in
    // it.
    world_ = sim_.install(world());
    sim_.setEnvs({{"TWQZ_COMMON_DATA_DIR", dir_.path() + "/data"}, {"TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES}});
    // A system without the native patch window: a software patch is a request to the front end.
    sim_.setEnv("TWQZ_SYSTEM_VERSION", "0x1070");
    // Monitors found for an earlier world are let go before this one is searched.
    DxCtrlRelease();
    DxCtrlFind(nullptr, 0);
    configure(false);
    void* colorimeter = nullptr;
    // The ASSERT macros return from the function and cannot be used in a constructor, so the
    // checks here are EXPECT.
    EXPECT_EQ(MDOpen(1, &colorimeter), MD_OK);
    // The colorimeter must stay the first entry, because whiteY measures with sensors_[0].
    sensors_.push_back(colorimeter);
    FrameRecorder::setColorSensorHandle("7", colorimeter);
    void* hid = nullptr;
    void* swing = nullptr;
    EXPECT_GE(DxCtrlGetHIDHandle(kRK118.serial, kRK118.product, &hid), 0);
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &swing), MD_OK);
    sensors_.push_back(swing);
    FrameRecorder::setColorSensorHandle("B", swing);
    // Screen "1" resolves to device "1" and so on, matching the display number that beginFor sends
    // as text.
    for (int id = 1; id <= 5; ++id)
        FrameRecorder::setScreenDeviceName(std::to_string(id), std::to_string(id));
    FrameRecorder::setSyncAnswer([this](const FrameRecorder::Message& m) {
        // The front end shows the patch on the whole screen of the display the patch delegate named.
        if (m.name == "FlexTWShowColorPatch") {
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            // Separate declarators are evaluated from left to right, so red, green and blue are
            // read in message order.
            const double r = b.readDouble(), g = b.readDouble(), bl = b.readDouble();
            // The patch goes on all five displays at 3840 by 2160, the largest size among them.
            // Its leading 1 is the number hidePatch is given below.
            for (int id = 1; id <= 5; ++id)
                world_->display(id)->showPatch(twqz::sim::ShownPatch{1, 0, 0, 3840, 2160, {r, g, bl}});
            if (onPatchRequest)
                onPatchRequest(m);
        } else if (m.name == "FlexTWHideColorPatch") {
            for (int id = 1; id <= 5; ++id)
                world_->display(id)->hidePatch(1);
        }
        // Other synchronous messages get the same answer of 1 with nothing done.
        return 1;
    });
    // Drops whatever the setting up has recorded, so a test starts with an empty list.
    FrameRecorder::clear();
}

GamutWorld::~GamutWorld()
{
    // The answer captures this fixture, so it must be gone before the fixture is.
    FrameRecorder::setSyncAnswer(nullptr);
    FrameRecorder::setColorSensorHandle("7", nullptr);
    FrameRecorder::setColorSensorHandle("B", nullptr);
    FrameRecorder::forgetScreens();
    FrameRecorder::clear();
    TW_ReleaseNativeColorPatch();
    // The sensors are closed before DxCtrl is released, as one of them was opened on a HID handle
    // obtained from it.
    for (void*& s : sensors_)
        MDClose(&s);
    TWProcsConfig::Inst()->release();
    DxCtrlRelease();
}

void GamutWorld::configure(bool softwarePatch)
{
    const std::string folder = TWProcsConfig::configurationDirectory();
    // With -p an existing folder is no error, which matters when useSoftwarePatch configures a
    // second time.
    const std::string mkdir = "mkdir -p '" + folder + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    // The stream is a temporary, destroyed at the end of this statement, so the file is complete
    // and closed before load reads it.
    std::ofstream(folder + "/config_twcore.xml")
        << "<config><measureLog>" << dir_.path() << "/measure.log</measureLog><useSoftwarePatch>"
        << (softwarePatch ? "true" : "false") << "</useSoftwarePatch></config>";
    TWProcsConfig::Inst()->load();
}

void GamutWorld::useSoftwarePatch() { configure(true); }

// Fills in only what identifies the monitor, its sensor and its screen. The rest keeps the
// defaults, such as a luminance of 150, for a test to change.
GamutWorld::Begin GamutWorld::beginFor(const Monitor& m)
{
    Begin b;
    b.serial = m.serial;
    b.product = m.product;
    b.sensor = m.sensor;
    b.screen = std::to_string(m.display);
    return b;
}

int32_t GamutWorld::setup(void* mediator)
{
    // Only messages after this index are searched, so a second setup cannot pick up the reply to
    // the first.
    const size_t before = FrameRecorder::messages().size();
    // The cast picks the byte array form; a bare nullptr would fit the form with const char** just
    // as well and be ambiguous.
    FlexTWGamutUpdateSetup()(mediator, static_cast<const unsigned char*>(nullptr), 0ul);
    const auto all = FrameRecorder::messages();
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].name == "ReturnFlexTWGamutUpdateSetup") {
            EXPECT_EQ(all[i].mediator, mediator);
            EXPECT_EQ(all[i].kind, FrameRecorder::BytesAsync);
            EXPECT_EQ(all[i].bytes.size(), 4u);
            vora::FlexByteArray b(all[i].bytes.data(), static_cast<unsigned>(all[i].bytes.size()));
            return b.readInt();
        }
    ADD_FAILURE() << "no setup reply";
    // The job table never issues 0, so this value cannot be mistaken for a live handle.
    return 0;
}

// The fields go out without names or tags, so their order and types are the message format: one
// left out or moved would shift all that follow.
void GamutWorld::begin(int32_t handle, const Begin& a, void* mediator)
{
    vora::FlexByteArray b;
    b.writeInt(handle);
    b.writeString(a.serial);
    b.writeString(a.product);
    b.writeDouble(a.luminance, 6);
    b.writeString(a.sensor);
    b.writeInt(a.correlationID);
    b.writeBool(a.useMatrix);
    b.writeInt(a.matrixID);
    b.writeString(a.screen);
    b.writeInt(a.correctionType);
    b.writeInt(a.exIndex);
    const auto bytes = bytesOf(b);
    FlexTWGamutUpdateBeginUpdate()(mediator, bytes.data(), bytes.size());
}

void GamutWorld::end(int32_t handle, void* mediator)
{
    vora::FlexByteArray b;
    b.writeInt(handle);
    const auto bytes = bytesOf(b);
    FlexTWGamutUpdateEndUpdate()(mediator, bytes.data(), bytes.size());
}

void GamutWorld::cancel(int32_t handle, void* mediator)
{
    vora::FlexByteArray b;
    b.writeInt(handle);
    const auto bytes = bytesOf(b);
    FlexTWGamutUpdateCancelUpdate()(mediator, bytes.data(), bytes.size());
}

void GamutWorld::cleanup(int32_t handle, int32_t keep, void* mediator)
{
    vora::FlexByteArray b;
    b.writeInt(handle);
    b.writeInt(keep);
    const auto bytes = bytesOf(b);
    FlexTWGamutUpdateCleanup()(mediator, bytes.data(), bytes.size());
}

// The job still exists when this returns. The caller uses the handle for further commands and
// finally for cleanup.
int32_t GamutWorld::run(const Begin& args)
{
    const int32_t handle = setup();
    begin(handle, args);
    end(handle);
    return handle;
}

// Decodes the recorded messages anew at each call and removes none. On a failure values stays
// empty, so a test must check the result before it indexes them.
std::vector<GamutWorld::Completion> GamutWorld::completions(void* mediator)
{
    std::vector<Completion> out;
    for (const auto& m : FrameRecorder::messages()) {
        if (m.name != "FlexTWGamutUpdateComplete" || m.mediator != mediator)
            continue;
        EXPECT_EQ(m.kind, FrameRecorder::BytesAsync);
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        Completion c;
        c.result = b.readInt();
        if (c.result == 0) {
            // A success carries the result and 14 doubles, 4 + 14 * 8 = 116 bytes; a failure is
            // just the 4 bytes of its code.
            EXPECT_EQ(m.bytes.size(), 4u + 14u * 8u);
            for (int i = 0; i < 14; ++i)
                c.values.push_back(b.readDouble());
        } else {
            EXPECT_EQ(m.bytes.size(), 4u);
        }
        out.push_back(c);
    }
    return out;
}

std::vector<std::pair<int32_t, int32_t>> GamutWorld::progress()
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& m : FrameRecorder::messages()) {
        if (m.name != "FlexTWProgress")
            continue;
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        // Read into a variable of its own because the order in which function arguments are
        // evaluated is not fixed, and two reads in one call could swap step and total.
        const int32_t step = b.readInt();
        out.emplace_back(step, b.readInt());
    }
    return out;
}

void GamutWorld::startJournal()
{
    world_->setJournal(true);
    // Clearing after switching on lets a test call this again to begin a new section of the
    // journal.
    world_->hooks().clearJournal();
}

std::vector<std::string> GamutWorld::argsOf(const std::string& function)
{
    std::vector<std::string> out;
    for (const std::string& line : world_->hooks().journal()) {
        auto f = fields(line);
        // The third field is the function and the fourth its arguments. A line with fewer than
        // four fields is passed over, so a call without arguments is not counted.
        if (f.size() >= 4 && f[2] == function)
            out.push_back(f[3]);
    }
    return out;
}

std::vector<double> GamutWorld::valuesOf(const std::string& function)
{
    std::vector<double> out;
    for (const std::string& a : argsOf(function))
        out.push_back(std::stod(a.substr(a.rfind(' ') + 1)));
    return out;
}

// The colorimeter must already stand on this monitor's display, as it is not moved here.
double GamutWorld::whiteY(const Monitor& m)
{
    unsigned w = 0, h = 0;
    EXPECT_EQ(DxCtrlGetNativeResolution(m.serial, m.product, &w, &h), 0);
    // The patch covers the middle half of the screen each way: on 3840 by 2160 it starts at (960,
    // 540) and measures 1920 by 1080.
    EXPECT_EQ(DxCtrlShowColorPatch(m.serial, m.product, 1, 1, 1, 1, 0, int(w / 4), int(h / 4), int(w / 2), int(h / 2)),
              0);
    colour c{};
    EXPECT_EQ(MDMeasureXYZ(sensors_[0], &c), MD_OK);
    DxCtrlHideColorPatch(m.serial, m.product);
    return c.Y;
}
