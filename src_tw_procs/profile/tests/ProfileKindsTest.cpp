// One profile of every kind the system writes, read back by LittleCMS and, in version 2, by the outside ICC tools.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <Poco/File.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "IccCheck.h"
#include "MediaEmulation/VDevEmu.h"
#include "ProfileFiles.h"
#include "VemuTestProfiles.h"
#include "applytarget/HLGProfileTable.h"
#include "config/DetailConfig.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "profile/IccProfHelpers.h"
#include "profilekit/ProfileKit.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "twcommon/ProfileCreation.h"
#include "twqz_test/TempDir.h"
#include "utils/ModeProfiles.h"
#include "vemu/LibVemu.h"

namespace {

using Rgb = std::array<double, 3>;

// The serial and product also make up the file names that modeProfile() looks for, so they have to
// match the monitor that SetUp() puts into the world.
constexpr const char* kSerial = "20000001";
constexpr const char* kProduct = "RK111";

// A measured device: wide-gamut primaries, gamma 2.4, white 160 cd/m2 over a black of 0.2 cd/m2.
XYZColour deviceReading(const RGBColour& p)
{
    // Each channel goes through the 2.4 power on its own before the matrix mixes them, so the
    // device is strictly additive. Full drive 255 gives 1 and 0 gives 0.
    const double r = std::pow(p.R / 255, 2.4), g = std::pow(p.G / 255, 2.4), b = std::pow(p.B / 255, 2.4);
    // The black is added on top of the light and has the white's chromaticity. The Y weights sum
    // to 1, so full white reads 160 + 0.2 = 160.2 and 0,0,0 reads 0.2.
    return XYZColour{160 * (0.4866 * r + 0.2657 * g + 0.1982 * b) + 0.2 * 0.9505,
                     160 * (0.2290 * r + 0.6917 * g + 0.0793 * b) + 0.2, 160 * (0.0451 * g + 1.0439 * b) + 0.2 * 1.089,
                     0, 0};
}

// Keeps the order of the patches, since the profile calls below get the readings without the
// device values and can match them by position only.
std::vector<XYZColour> readings(const std::vector<RGBColour>& patches)
{
    std::vector<XYZColour> out;
    for (const RGBColour& p : patches)
        out.push_back(deviceReading(p));
    return out;
}

// The device profiles of media emulation, from readings of the device.
bool deviceProfile(const std::string& path, double version, bool lutBased)
{
    // The same n has to go to the patch list and to the calls that take the grid, because they
    // receive it as a flat array.
    const int n = 9;
    const std::vector<XYZColour> grid = readings(vemutest::patchList(LIBVEMU_PATCHLIST_GRID, n));
    const std::vector<XYZColour> tone = readings(vemutest::toneList());
    if (lutBased)
        return VDEVEMU_CreateLUTBasedIccProfile(path.c_str(), 0, version, "Device", "Copyright", n, 17, n, grid.data(),
                                                int(grid.size()), tone.data(), int(tone.size()));
    // The feature record holds bare pointers into these two vectors, 256 slots per channel (blue
    // starts at 512), so both must stay alive and unresized until the profile has been created
    // from f.
    std::vector<int32_t> levels(3 * 256);
    std::vector<double> values(3 * 256);
    VSUBPIXEL_DEVICE_FEATURE f{};
    VSUBPIXEL_TONE_TABLE* tables[3] = {&f.redTone, &f.greenTone, &f.blueTone};
    for (size_t c = 0; c < 3; ++c)
        *tables[c] = VSUBPIXEL_TONE_TABLE{0, levels.data() + 256 * c, values.data() + 256 * c};
    // Fills the tone tables and the rest of f from the grid. A failure leaves nothing to build
    // from and ends up as an empty path in at().
    if (!VDEVEMU_SetDevFeatureFromMeasuredData(n, grid.data(), &f))
        return false;
    const std::vector<XYZColour> list = readings(vemutest::patchList(LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE));
    return VDEVEMU_CreateMatrixBasedIccProfile(path.c_str(), 0, version, "Device", "Copyright", f, list.data(),
                                               int(list.size()), tone.data(), int(tone.size()));
}

// The profile library's display profiles of a profile record.
bool libraryProfile(const std::string& path, const std::string& version, const std::string& tone, double hlg,
                    bool tenBit)
{
    // Only the version, the tone kind and the HLG arguments vary between the library's kinds; the
    // measured data is the same for all of them.
    tw::ProfilePolicy p = twcommon_test::policy(version, tone);
    p.ReflectBlackLevels = {true, true};
    return tw::profile::CreateICCProfile(twcommon_test::completeData().toXMLString(true, true).c_str(),
                                         p.toXMLString(true, true).c_str(), path.c_str(), hlg, tenBit) == 0;
}

// The plug-in's display profiles as a profile request or an applied target builds them, black folded in.
bool pluginProfile(const std::string& path, uint32_t version, IccProfTRCType kind, uint32_t hlg)
{
    // The colours of the profile library's record.
    const PrimaryColours p = twcommon_test::completeData().measuredXYZ_x();
    // Black as a fraction of white, which both curve forms below fold in.
    const double k = p.black.Y / p.white.Y;
    IccProfTRC curve;
    curve.kind = kind;
    curve.gamma = 2.2;
    // The table lifts the output of the power: entry 0 is k and entry 1023 is (1 - k) + k = 1, so
    // the white stays at 1.
    if (kind == IccProfTRCTable)
        for (int i = 0; i < 1024; ++i)
            curve.table.push_back(std::pow(i / 1023.0, 2.2) * (1 - k) + k);
    // Type 2 is (a x + b)^g + c, with the parameters in the order g, a, b, c. Scaling the input by
    // 1 - k and adding k outside the power leaves the white slightly below 1, unlike the table.
    if (kind == IccProfTRCParametric) {
        curve.parametricType = 2;
        curve.parameters[0] = 2.2, curve.parameters[1] = 1 - k, curve.parameters[3] = k;
    }
    IccProfCreateOptionType option;
    option.version = version;
    option.reflectBlackLevels = true;
    const int32_t h =
        IccProf_CreateTWProfile(p.red, p.green, p.blue, p.white, p.black, curve, curve, curve, "Display", option);
    // A zero handle means that no profile was made, so there is nothing to close.
    if (h == 0)
        return false;
    IccProfTRC curves[3] = {curve, curve, curve};
    bool ok = true;
    // The error is caught here so that the handle is still closed below. A failed append also
    // skips the save, so no half-built profile is reported as written.
    try {
        if (hlg)
            HLGProfileTable::append(h, p, hlg, true, curves);
    } catch (IccProfError) {
        ok = false;
    }
    ok = ok && IccProfSave(h, path.c_str()) == IccProfErrNone;
    IccProfClose(h);
    return ok;
}

// A parametric curve with the black folded in, ((1 - k) x)^2.2 + k, ends below 1 at the white (k = 0.5 / 100).
const double kLiftedParametricWhite = std::pow(1 - 0.005, 2.2) + 0.005;

// One row of the test: how to write a profile and what to expect when it is read back. The writer
// runs only when the test reaches the row.
struct Kind {
    std::string name;
    // Selects the major version expected in the header and whether the outside tools are run on
    // the file.
    bool version2;
    // Writes the profile; answers its path, empty when it was not written.
    std::function<std::string(const std::string& folder)> write;
    // The white's Y in the PCS.
    double white = 1.0;
};

// Turns the success flag of a writer into the path convention of Kind::write. The name has to be
// the one the writer used for its file.
std::string at(const std::string& folder, const std::string& name, bool written)
{
    return written ? folder + "/" + name + ".icc" : std::string();
}

// Each version adds 11 kinds: three library tones, library HLG, three plug-in curves, plug-in HLG,
// two device profiles and one agent mode. With the current mode copy that makes 23, of which 12
// are version 2.
std::vector<Kind> everyKind(const std::function<std::string(const std::string&)>& modeProfile)
{
    std::vector<Kind> kinds;
    for (const std::string v : {"2.2", "4.2"}) {
        const bool v2 = v == "2.2";
        for (const std::string tone : {"Gamma value", "LUT", "Parametric"})
            kinds.push_back({"library " + tone + " " + v, v2,
                             [=](const std::string& dir) {
                                 // The writers run after these loops have ended, so they capture
                                 // by value; a reference to v or tone would dangle by then.
                                 const std::string name = "library " + tone + " " + v;
                                 return at(dir, name, libraryProfile(dir + "/" + name + ".icc", v, tone, 0, false));
                             },
                             tone == "Parametric" ? kLiftedParametricWhite : 1.0});
        // Parametric is asked for here too, but the expected white stays at the default 1.0, not
        // at the lifted value of the plain parametric kind.
        kinds.push_back({"library HLG " + v, v2, [=](const std::string& dir) {
                             return at(dir, "hlg", libraryProfile(dir + "/hlg.icc", v, "Parametric", 1.2, true));
                         }});
        const uint32_t version = v2 ? 0x02200000u : 0x04200000u;
        // Indexed by the curve kind, so the names must stay in the order of the enumerator values.
        const char* curveNames[3] = {"gamma", "table", "parametric"};
        for (IccProfTRCType kind : {IccProfTRCGamma, IccProfTRCTable, IccProfTRCParametric})
            kinds.push_back({std::string("plug-in ") + curveNames[kind] + " " + v, v2,
                             [=](const std::string& dir) {
                                 return at(dir, "plugin", pluginProfile(dir + "/plugin.icc", version, kind, 0));
                             },
                             kind == IccProfTRCParametric ? kLiftedParametricWhite : 1.0});
        kinds.push_back({"plug-in HLG " + v, v2, [=](const std::string& dir) {
                             return at(dir, "plugin-hlg",
                                       pluginProfile(dir + "/plugin-hlg.icc", version, IccProfTRCParametric, 2));
                         }});
        for (const bool lut : {false, true})
            kinds.push_back({std::string("device ") + (lut ? "LUT " : "matrix ") + v, v2, [=](const std::string& dir) {
                                 return at(dir, "device", deviceProfile(dir + "/device.icc", std::stod(v), lut));
                             }});
        // The agent's 2.2 mode is parametric, its 4.2 mode a table.
        kinds.push_back({"agent colour mode " + v, v2, [=](const std::string&) { return modeProfile(v); },
                         v2 ? kLiftedParametricWhite : 1.0});
    }
    // Counted as version 2 with a lifted white because modeProfile() gives the monitor's mode the
    // name of the 2.2 mode, and the copy follows that mode.
    kinds.push_back({"agent current colour mode copy", true, [=](const std::string&) { return modeProfile("current"); },
                     kLiftedParametricWhite});
    return kinds;
}

// Relative colorimetric PCS values of device values through LittleCMS.
std::vector<Rgb> pcsOf(const std::string& path, const std::vector<Rgb>& rgb)
{
    vemutest::ProfileEngine engine(path);
    std::vector<Rgb> out;
    for (const Rgb& v : rgb) {
        // The patches run from 0 to 1 while the engine takes 0 to 255, hence the scaling. The
        // results keep the order of the patches, which the comparison with the outside tool relies
        // on.
        const cmsCIEXYZ x = engine.pcs(RGBColour{v[0] * 255, v[1] * 255, v[2] * 255});
        out.push_back({x.X, x.Y, x.Z});
    }
    return out;
}

// A 5 x 5 x 5 grid and a few dark greys, device values 0..1.
std::vector<Rgb> checkPatches()
{
    // 125 grid colours and 3 greys give 128 patches. The greys lie below the first grid step of
    // 0.25, where the black handling shows most.
    std::vector<Rgb> rgb;
    for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < 5; ++b)
                rgb.push_back({r / 4.0, g / 4.0, b / 4.0});
    for (double v : {0.02, 0.05, 0.1})
        rgb.push_back({v, v, v});
    return rgb;
}

// Gives the agent a simulated monitor and a private profile folder. The agent's profiles are
// written on the first request and shared by the three kinds that ask for them.
class ProfileKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
        world.modelOf(kProduct).addFeatures("SelfCorrection SelfCalibrationSchedule");
        world_.install(world);
        folder_ = device_test::privateProfileFolders(world_.sim());
        // The configuration is a process-wide instance, so TearDown() has to reset it or later
        // tests would inherit a folder that belongs to this one.
        tw::netagent::config::DetailConfig::Inst().ProfileDirectory = {folder_, true};
    }
    void TearDown() override { tw::netagent::config::DetailConfig::Inst().reset(); }

    // The agent's profile of a colour mode ("2.2" or "4.2") or the copy of the current mode's, written once.
    std::string modeProfile(const std::string& which)
    {
        const std::string prefix = folder_ + "/" + kProduct + "(" + kSerial + ")_TW_";
        // Set before the work starts, so a failed attempt is not repeated: later calls just find
        // no file and return an empty path.
        if (!written_) {
            written_ = true;
            auto controller = tw::netagent::device::MonitorControl::GetMonitorControl(kSerial, kProduct);
            unsigned index = 0;
            // The index is used only after it was read successfully, since the conditions are
            // evaluated from left to right. The name must equal that of the first mode below.
            if (controller.isNull() || tw::netagent::device::IsDeviceFailure(controller->getColorModeIndex(&index)) ||
                tw::netagent::device::IsDeviceFailure(controller->setColorModeName("Mode 2.2", index)))
                return {};
            tw::ColorModeSettings settings;
            tw::CalibrationModeResult results;
            unsigned i = 0;
            for (const std::string v : {"2.2", "4.2"}) {
                tw::ColorModeSettingsObject m;
                m.Type = {"Calibration", true};
                // Settings and result are paired by index: 0 for the 2.2 mode and 1 for the 4.2
                // mode. The result further down takes the same i and only then steps it.
                m.Index = {i, true};
                m.Name = {"Mode " + v, true};
                m.Availability = {1u, true};
                tw::ProfilePolicy policy = twcommon_test::policy(v, v == "2.2" ? "Parametric" : "LUT");
                policy.ReflectBlackLevels = {true, true};
                m.ProfilePolicy = {policy, true};
                settings.items.value.push_back(m);
                tw::CalibrationModeResultObject r;
                r.Index = {i++, true};
                r.ProfileData = {twcommon_test::completeData(), true};
                results.items.value.push_back(r);
            }
            // The loop filled only the values; the presence flags are set separately.
            settings.items.present = results.items.present = true;
            tw::rizazoru::CreateProfilesWithMonitorInfo(kSerial, kProduct, settings, results);
        }
        // For example RK111(20000001)_TW_Mode 2.2.icc, or RK111(20000001)_TW_CurrentColorMode.icc
        // for the copy.
        const std::string path = prefix + (which == "current" ? "CurrentColorMode" : "Mode " + which) + ".icc";
        // The file's existence decides success, as the creating call reports nothing here.
        return Poco::File(path).exists() ? path : std::string();
    }

    device_test::DeviceWorld world_;
    std::string folder_;
    bool written_ = false;
};

TEST_F(ProfileKinds, EveryKindOpensTransformsAndPassesTheOutsideTools)
{
    // Missing tools fail the test but do not end it, so the LittleCMS checks still run for every
    // kind.
    const bool outside = icctest::haveIccDump() && icctest::haveProfCheck();
    if (!outside)
        ADD_FAILURE() << "the outside ICC tools are not installed (scripts/packages.txt)";
    const std::vector<Rgb> patches = checkPatches();
    const std::vector<Kind> kinds = everyKind([this](const std::string& which) { return modeProfile(which); });
    size_t checked = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A fresh folder for each kind, because several kinds use the same file name, such as
        // plugin.icc for the three plug-in curves of both versions.
        twqz_test::TempDir dir;
        const std::string path = kind.write(dir.path());
        ASSERT_FALSE(path.empty()) << "not written";

        twcommon_test::OpenedProfile opened(path);
        ASSERT_NE(opened.h, nullptr) << "LittleCMS cannot open it";
        // The major version is the top byte: 0x04200000 >> 24 is 4.
        EXPECT_EQ(cmsGetEncodedICCversion(opened.h) >> 24, kind.version2 ? 2u : 4u);
        vemutest::ProfileEngine engine(path);
        ASSERT_TRUE(engine.ready()) << "no transform to the PCS";
        const cmsCIEXYZ white = engine.pcs(RGBColour{255, 255, 255});
        // The PCS white is D50, scaled by the kind's expected Y. The lifted white is about 0.994,
        // so its gap of 0.006 to 1.0 is twice the tolerance and a mix-up of the two is caught.
        EXPECT_NEAR(white.X, 0.9642 * kind.white, 0.003);
        EXPECT_NEAR(white.Y, 1.0 * kind.white, 0.003);
        EXPECT_NEAR(white.Z, 0.8249 * kind.white, 0.003);
        if (!kind.version2 || !outside)
            continue;

        std::string dump;
        EXPECT_EQ(icctest::iccDump(path, dump), 0) << dump;
        EXPECT_EQ(dump.find("Error"), std::string::npos) << dump;
        // Every tag but the private localised description, whose type its owner defines.
        for (const std::string& tag : icctest::unreadableTags(dump))
            EXPECT_EQ(tag, "dscm") << dump;
        // The start value -1 would pass both limits below, so it is the result of profCheck that
        // reports a failed run.
        double avg = -1, max = -1;
        std::string verdict;
        EXPECT_TRUE(icctest::profCheck(path, patches, pcsOf(path, patches), avg, max, verdict)) << verdict;
        // The two engines read the same profile alike.
        EXPECT_LT(avg, 0.5) << verdict;
        EXPECT_LT(max, 2.0) << verdict;
        ++checked;
    }
    // Guards against kinds silently skipping the outside tools: 12 are expected when the tools are
    // there and 0 when they are not.
    const auto version2 = std::count_if(kinds.begin(), kinds.end(), [](const Kind& k) { return k.version2; });
    EXPECT_EQ(checked, outside ? size_t(version2) : 0u) << "every version 2 kind went through the outside tools";
}

} // namespace
