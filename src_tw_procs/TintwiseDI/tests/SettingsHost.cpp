/*
 * Puts the monitor-settings commands before a real core process. worldBuilder() describes ten
 * simulated monitors on two displays, and start() writes that world into the core's folder,
 * launches the core, connects a peer and authorizes it. After that a test sends a command with
 * ask(), takes the next message as its reply and decodes it through body() or codeOf(). The
 * simulated world is shared with the core through the folder, so store() can change monitor state
 * or plant faults behind the core's back and read afterwards what the core did. A test must call
 * start() before using any of these.
 */
#include "TintwiseDI/tests/SettingsHost.h"

#include <filesystem>
#include <map>

#include "sim/DisplayState.h"
#include "sim/Sensor.h"
#include "sim/WorldConfig.h"
#include "vora/FlexHandshake.h"

// The members are initialised before this body runs, so dir_ exists and TWQZ_SHARED_DIR already
// names the folder created here. The folder has to be there before the core starts and inherits
// that variable.
SettingsHost::SettingsHost() { std::filesystem::create_directories(dir_.path() + "/locks"); }

SettingsHost::~SettingsHost()
{
    // A test that never called start() has no process to stop and no exit code to judge.
    if (!core_)
        return;
    // peer_ is still null when start() gave up on the port. Otherwise the connection is closed
    // before the core is told to stop.
    if (peer_)
        peer_->close();
    // A core that ends with anything but 0 fails the test, even when the test's own body passed.
    EXPECT_EQ(core_->stop(), 0);
}

twqz_test::WorldBuilder SettingsHost::worldBuilder()
{
    using twqz_test::ModelSpec;
    twqz_test::WorldBuilder b;
    b.journal();
    b.model(
        ModelSpec(kColourP, R"(modes="colour" modeCount="4" lut8="256")")
            .luminance("0 255", "30 400")
            .features("Flavor Brightness GamutIndex Clipping XYZFormat MediaEmu 3DLUT ColorMatrix 6ColorsHue "
                      "6ColorsSaturation 6ColorsLightness PresetMode ColorTemperatureIndex GammaIndex HLGSystemGamma "
                      "HLGSystemGammaClipping SystemChromaticity")
            .value("InputPorts", R"(default="1 2 3")")
            .value("KeyLockState", R"(default="2")"));
    // The order of the presets matters: a mode index in a request is a position in this list, so
    // index 2 means preset 10. Its length of seven is also the number of entries that makes a
    // main-window request whole.
    b.model(
        ModelSpec(kPresetP, R"(modes="preset" presets="4 7 10 28 29 30 34" lut8="256")")
            .features(
                "Brightness Contrast LUT ColorMatrix Clipping GamutIndex ColorTemperatureIndex GammaIndex XYZFormat "
                "6ColorsHue 6ColorsSaturation")
            .value("InputPorts", R"(default="1 2")"));
    b.model(ModelSpec(kFirmware112P, R"(modes="preset")")
                .features("FirmwareVersion")
                .value("FirmwareVersion", R"(default="10004 10002 0")"));
    b.model(ModelSpec(kFirmware115P, R"(modes="preset")")
                .features("FirmwareVersion")
                .value("FirmwareVersion", R"(default="10001 10002 0")"));
    b.model(ModelSpec(kPlainP, R"(modes="preset")").features("Brightness"));
    b.model(ModelSpec(kCandelaP, R"(modes="preset")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
                .luminance("0 255", "30 400")
                .features("Brightness Candela ColorTemperatureIndex GamutIndex"));
    b.model(ModelSpec(kTenP, R"(modes="colour" modeCount="10" lut8="256" selfTargets="10")")
                .sensor(R"(device="305")")
                .features("Flavor Brightness Contrast LUT ColorMatrix 6ColorsHue 6ColorsSaturation PresetMode "
                          "ColorTemperatureIndex GammaIndex GamutIndex MediaEmu 3DLUT CalibrationAlertTime "
                          "SelfCalibration SelfCalibrationSchedule SystemChromaticity")
                .value("InputPorts", R"(default="1 2")"));
    b.model(ModelSpec(kSelfP, R"(modes="colour" modeCount="4" lut8="256" selfTargets="3")")
                .features("Flavor Brightness Contrast LUT ColorMatrix 6ColorsHue 6ColorsSaturation PresetMode "
                          "ColorTemperatureIndex GammaIndex GamutIndex MediaEmu 3DLUT CalibrationAlertTime "
                          "SelfCalibration SelfCalibrationV5 SelfTargetEnable SelfCalibrationScheduleV2")
                .value("InputPorts", R"(default="1 2")"));
    b.model(ModelSpec(kPrefP, R"(modes="preset")").features("Brightness FlatfieldPriority KeyLockSetting"));
    b.model(ModelSpec(kNetP, R"(modes="preset" presets="1 2 3 4 5 6 7 28 29 30" selfIndexCount="5")")
                .features("SelfCalibration SelfCalibrationSchedule SystemChromaticity")
                .value("InputPorts", R"(default="1 2")"));
    b.display(1, 0, 1920, 1080, true);
    b.display(2, 1920, 1920, 1080);
    // The first element spells out std::pair because the list's element type is deduced from it;
    // the plain braces after it then convert to that type. The whole group goes on display 1,
    // which leaves display 2 to the candela monitor and the sensor.
    for (const auto& [serial, product] : {std::pair{kColourS, kColourP},
                                          {kPresetS, kPresetP},
                                          {kFirmware112S, kFirmware112P},
                                          {kFirmware115S, kFirmware115P},
                                          {kPlainS, kPlainP},
                                          {kSelfS, kSelfP},
                                          {kTenS, kTenP},
                                          {kPrefS, kPrefP},
                                          {kNetS, kNetP}})
        b.monitor(serial, product, 1);
    b.monitor(kCandelaS, kCandelaP, 2);
    b.referenceSensor(2, "Reference Colorimeter", twqz_test::kExactSensor);
    return b;
}

void SettingsHost::start(const twqz_test::WorldBuilder& world)
{
    // The process object comes first because it owns the folder that the world is installed into.
    // Starting it comes last, so the core finds the monitors in place.
    core_ = std::make_unique<CoreProcess>(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}});
    twqz::sim::World::install(core_->simFolder(), world.xml());
    const unsigned short port = core_->start();
    // Port 0 means the core did not come up. Its output becomes the failure message, and peer_
    // stays null, which the destructor allows for.
    ASSERT_NE(port, 0) << core_->output();
    peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
    peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    // The answer to the authorization must be taken off the connection here, or the first ask()
    // would mistake it for its own reply.
    ASSERT_TRUE(peer_->nextFrame().isBytes());
    // Started last, so that calls the core makes while coming up do not disturb the counts in a
    // test.
    journal().start();
}

vora::FlexByteArray SettingsHost::monitor(const std::string& serial, const std::string& product)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    return a;
}

void SettingsHost::send(const char* command, const vora::FlexByteArray& args) { SendCommand(*peer_, command, args); }

// Replies are matched by order alone: this returns whatever message comes next. A send() whose
// reply is not read would shift the following replies by one, which is why tests check the name
// too.
CoreMessage SettingsHost::ask(const char* command, const vora::FlexByteArray& args)
{
    send(command, args);
    return CoreMessage::next(*peer_);
}

CoreMessage SettingsHost::ask(const char* command, const std::string& serial, const std::string& product)
{
    return ask(command, monitor(serial, product));
}

// Each call builds a new array, so reading begins again at the code.
vora::FlexByteArray SettingsHost::body(const CoreMessage& m)
{
    return vora::FlexByteArray(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
}

int32_t SettingsHost::codeOf(const CoreMessage& m, const std::string& name)
{
    // These are EXPECTs because a fatal assertion cannot be used in a function that returns a
    // value. After a mismatch the first four bytes are still read and returned.
    EXPECT_EQ(m.name, name);
    EXPECT_EQ(m.bytes.size(), 4u) << name;
    return body(m).readInt();
}

std::shared_ptr<twqz::sim::World> SettingsHost::store() const
{
    return std::make_shared<twqz::sim::World>(core_->simFolder());
}

// `call` is the ordinal of the call to hit, and `code` is what that call returns. It need not be
// an error: for a function that returns a size, it is the size.
void SettingsHost::fault(const std::string& function, int32_t code, long call)
{
    twqz::sim::FaultSpec f;
    f.function = function;
    f.call = call;
    f.code = code;
    store()->addFault(f);
}

twqz::sim::Vec3 SettingsHost::measured(const twqz::sim::Vec3& signal)
{
    auto world = store();
    // Nothing here puts the former background back, so display 2 keeps showing the signal after
    // the reading.
    world->display(2)->setBackground(signal);
    return world->sensor("SIM000001")->measure();
}

// Element 1 of the XYZ reading is Y, the luminance; a signal of 1 in the three channels is full
// white.
double SettingsHost::measuredWhiteY() { return measured({1, 1, 1})[1]; }
