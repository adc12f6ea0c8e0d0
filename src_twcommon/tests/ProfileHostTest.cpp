// Profiles built from what the core host reports, checked against the simulated monitor and read back by the host.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "ProfileFiles.h"
#include "caljob/tests/CalMessages.h"
#include "dxc/DxCtrl.h"
#include "profilekit/ProfileKit.h"
#include "sim/World.h"
#include "twcommon/ProfileCreation.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

// The calibration request and the patch calls both name the monitor by this serial and product, so
// the pair has to stay the same for both.
const char* const kSerial = "10000001";
const char* const kProduct = "RK122";

// Replaces only the measured colours of the complete record; the description and the 2.2 target
// curves stay. The rows of c.measured are taken in the order red, green, blue, white, black.
tw::ProfileData dataFrom(const Completion& c)
{
    tw::ProfileData d = twcommon_test::completeData();
    PrimaryColours p{};
    colour* colours[5] = {&p.red, &p.green, &p.blue, &p.white, &p.black};
    for (int i = 0; i < 5; ++i)
        colours[i]->X = c.measured[i][0], colours[i]->Y = c.measured[i][1], colours[i]->Z = c.measured[i][2];
    d.measuredXYZ_x(p);
    return d;
}

// The profile's colour of an RGB signal, relative to the D50 PCS white.
cmsCIEXYZ predicted(const std::string& path, const double rgb[3])
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    // If no transform can be made the result stays all zero, which the caller's comparison with a
    // real reading then rejects.
    cmsCIEXYZ out{};
    if (t) {
        cmsDoTransform(t, rgb, &out, 1);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(xyz);
    cmsCloseProfile(profile);
    return out;
}

TEST(ProfileHost, AProfileOfACalibrationPredictsWhatTheSensorReads)
{
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    // The sensor is placed before the core starts, so it is already there when the first sensor is
    // opened.
    twqz::sim::World(core.simFolder()).placeSensor("SIM000001", 2, -1, -1); // on the RK122, under its own patch
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
    const std::string sensor = OpenFirstSensor(*peer);
    ASSERT_FALSE(sensor.empty());

    CalRequest r;
    r.sensor = sensor;
    r.serial = kSerial;
    r.product = kProduct;
    r.display = "1920x0";
    r.withLightness = true;
    SendCommand(*peer, "FlexTWDoCalibration", r.bytes());
    const Completion c = Completion::parse(CoreMessage::until(*peer, "FlexTWCalibrationComplete").bytes, true, false);
    ASSERT_EQ(c.result, 0);
    // Ends the calibration session before the test shows patches of its own.
    SendCommand(*peer, "FlexTWCalibrationEnd", vora::FlexByteArray());

    const std::string path = core.root() + "/calibrated.icc";
    const tw::ProfileData data = dataFrom(c);
    ASSERT_EQ(tw::profile::CreateICCProfile(data.toXMLString(true, true).c_str(),
                                            twcommon_test::policy().toXMLString(true, true).c_str(), path.c_str(), 0.0,
                                            false),
              0);

    // The white measured in this calibration, not a nominal one, is what the readings below are
    // adapted from.
    const PrimaryColours measured = data.measuredXYZ_x();
    // The patch calls below run in this process and not in the core, so the variable points them
    // at the core's simulation folder.
    twqz_test::ScopedEnv world("TWQZ_SIM_DIR", core.simFolder());
    // The profile was built from the primaries, white and black alone, so neither signal is among
    // its data. The grey tests the curves, with a relative luminance near 0.5 to the power 2.2 =
    // 0.218, and the mixed colour tests curves and matrix together.
    const double signals[][3] = {{0.5, 0.5, 0.5}, {0.8, 0.4, 0.2}};
    for (const auto& rgb : signals) {
        SCOPED_TRACE(::testing::Message() << rgb[0] << " " << rgb[1] << " " << rgb[2]);
        // The patch has to be up before the measurement is requested, as the sensor reads what is
        // shown at that moment.
        ASSERT_EQ(DxCtrlShowColorPatch(kSerial, kProduct, rgb[0], rgb[1], rgb[2], 1, 0, 960, 540, 1920, 1080), 0);
        peer->sendStrings({"FlexMDMeasureXYZ", sensor});
        const CoreMessage reading = CoreMessage::until(*peer, "ReturnFlexMDMeasureXYZ");
        ASSERT_EQ(reading.strings.size(), 7u);
        const double X = std::stod(reading.strings[2]), Y = std::stod(reading.strings[3]),
                     Z = std::stod(reading.strings[4]);
        double a[3];
        // The reading is absolute and under the monitor's own white. Adapting it to D50, with the
        // measured white at Y = 1, puts it on the scale of the profile's prediction.
        ASSERT_EQ(IccProfMeasuredXYZToAdaptedXYZByBradford(X, Y, Z, 0, 0, 0, measured.white.X, measured.white.Y,
                                                           measured.white.Z, &a[0], &a[1], &a[2]),
                  IccProfErrNone);
        const cmsCIEXYZ p = predicted(path, rgb);
        // Within 1 % in luminance and 0.002 in chromaticity: the sensor's noise and the calibration's own error.
        EXPECT_NEAR(p.Y, a[1], 0.01 * a[1]);
        EXPECT_NEAR(p.X / (p.X + p.Y + p.Z), a[0] / (a[0] + a[1] + a[2]), 0.002);
        EXPECT_NEAR(p.Y / (p.X + p.Y + p.Z), a[1] / (a[0] + a[1] + a[2]), 0.002);
    }
    DxCtrlHideColorPatch(kSerial, kProduct);
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}

TEST(ProfileHost, TheHostReadsASavedProfileBackAsItWasBuilt)
{
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    // The profile is saved here because the request below gives only a bare file name, which the
    // host looks up in its own folder.
    const std::string folder = core.root() + "/icc";
    ::mkdir(folder.c_str(), 0700);
    const tw::ProfileData data = twcommon_test::completeData();
    ASSERT_EQ(tw::profile::CreateICCProfile(data.toXMLString(true, true).c_str(),
                                            twcommon_test::policy().toXMLString(true, true).c_str(),
                                            (folder + "/Built.icc").c_str(), 0.0, false),
              0);
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
    // The connection has to be authorised, and the reply taken off the stream, before the profile
    // is requested.
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    ASSERT_TRUE(peer->nextFrame().isBytes());
    peer->sendStrings({"FlexTWGetICCProfileData", "Built.icc"});
    const CoreMessage f = CoreMessage::until(*peer, "ReturnFlexTWGetICCProfileData");
    // The checks below rely on this layout: result at 1, description at 2, luminance at 5, then
    // white, red, green and blue as "x|y" from 6, and the three curves from 10.
    ASSERT_EQ(f.strings.size(), 13u) << ::testing::PrintToString(f.strings);
    EXPECT_EQ(f.strings[1], "0");
    EXPECT_EQ(f.strings[2], "RK122(10000001)_TW_Mode");
    EXPECT_NEAR(std::stod(f.strings[5]), 100.0, 1e-3);

    PrimaryColours built = data.measuredXYZ_x();
    const colour* colours[4] = {&built.white, &built.red, &built.green, &built.blue};
    for (int i = 0; i < 4; ++i) {
        const std::string& xy = f.strings[6 + i];
        // The expected chromaticities come from the colours before adaptation, so the host has to
        // undo the step to D50. For the white, x is 95.05 / 303.95 = 0.3127, where D50 would give
        // about 0.3457.
        const double sum = colours[i]->X + colours[i]->Y + colours[i]->Z;
        EXPECT_NEAR(std::stod(xy.substr(0, xy.find('|'))), colours[i]->X / sum, 2e-3) << i;
        EXPECT_NEAR(std::stod(xy.substr(xy.find('|') + 1)), colours[i]->Y / sum, 2e-3) << i;
    }
    for (int i = 10; i < 13; ++i)
        EXPECT_EQ(f.strings[i], "0|2.2") << i;
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}

} // namespace
