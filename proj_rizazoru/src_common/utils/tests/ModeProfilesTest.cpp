// The per-colour-mode display profiles of a simulated colour-mode monitor: written, applied, copied and pruned.
#include <gtest/gtest.h>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProfileFiles.h"
#include "config/DetailConfig.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "twcommon/DisplayProfiles.h"
#include "twcommon/ProfileCreation.h"
#include "utils/ModeProfiles.h"

namespace rc = tw::netagent;
using rc::device::MonitorControl;

namespace {

constexpr const char* kSerial = "20000001";
constexpr const char* kProduct = "RK111";
const std::string kPrefix = "RK111(20000001)_TW_";

tw::ColorModeSettingsObject mode(unsigned index, const std::string& name)
{
    tw::ColorModeSettingsObject m;
    m.Type = {"Calibration", true};
    m.Index = {index, true};
    m.Name = {name, true};
    m.Availability = {1u, true};
    m.ProfilePolicy = {twcommon_test::policy(), true};
    return m;
}

tw::CalibrationModeResultObject result(unsigned index)
{
    tw::CalibrationModeResultObject r;
    r.Index = {index, true};
    r.ProfileData = {twcommon_test::completeData(), true};
    return r;
}

tw::ColorModeSettings settingsOf(const std::vector<tw::ColorModeSettingsObject>& modes)
{
    tw::ColorModeSettings s;
    s.items = {modes, true};
    return s;
}

tw::CalibrationModeResult resultsOf(const std::vector<tw::CalibrationModeResultObject>& results)
{
    tw::CalibrationModeResult r;
    r.items = {results, true};
    return r;
}

std::string readFile(const std::string& path)
{
    std::string text;
    Poco::FileInputStream in(path);
    Poco::StreamCopier::copyToString(in, text);
    return text;
}

std::string description(const std::string& path)
{
    twcommon_test::OpenedProfile p(path);
    if (!p.h)
        return "(no profile)";
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(p.h, cmsSigProfileDescriptionTag));
    if (!mlu)
        return "(no description)";
    char text[512] = {};
    cmsMLUgetASCII(mlu, "en", "US", text, sizeof text);
    return text;
}

std::vector<unsigned char> rawTag(const std::string& path, cmsTagSignature tag)
{
    twcommon_test::OpenedProfile p(path);
    if (!p.h || !cmsIsTag(p.h, tag))
        return {};
    std::vector<unsigned char> bytes(cmsReadRawTag(p.h, tag, nullptr, 0));
    cmsReadRawTag(p.h, tag, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    return bytes;
}

} // namespace

class ModeProfilesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A colour-mode monitor with a controller, and the RK122 beside it.
        twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
        world.modelOf(kProduct).addFeatures("SelfCorrection SelfCalibrationSchedule");
        world_.install(world);
        folder_ = device_test::privateProfileFolders(world_.sim());
        rc::config::DetailConfig::Inst().ProfileDirectory = {folder_, true};
        controller_ = MonitorControl::GetMonitorControl(kSerial, kProduct);
        ASSERT_FALSE(controller_.isNull());
    }
    void TearDown() override { rc::config::DetailConfig::Inst().reset(); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string modePath(const std::string& mode) const { return path(kPrefix + mode + ".icc"); }
    std::string currentPath() const { return path(kPrefix + "CurrentColorMode.icc"); }
    void touch(const std::string& file) const { Poco::FileOutputStream(file) << "old"; }
    bool exists(const std::string& file) const { return Poco::File(file).exists(); }
    // The names in the profile folder.
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (Poco::DirectoryIterator it(folder_), end; it != end; ++it)
            out.insert(it.name());
        return out;
    }
    // Names the current colour mode and makes its profile.
    void currentMode(const std::string& name)
    {
        unsigned index = 0;
        ASSERT_FALSE(rc::device::IsDeviceFailure(controller_->getColorModeIndex(&index)));
        ASSERT_FALSE(rc::device::IsDeviceFailure(controller_->setColorModeName(name, index)));
    }
    std::string assignments() const
    {
        const std::string file = world_.root() + "/colorsync/displays.txt";
        return exists(file) ? readFile(file) : std::string();
    }

    device_test::DeviceWorld world_;
    std::string folder_;
    Poco::SharedPtr<MonitorControl> controller_;
};

TEST_F(ModeProfilesTest, OnlyModesWithProfileDataAreWrittenAndTheOldFilesGo)
{
    touch(modePath("Mode 1"));
    const std::string otherMonitor = path("RK122(10000001)_TW_Mode 1.icc");
    const std::string lookAlike = path("XRK111(20000001)_TW_Mode 1.icc");
    const std::string unrelated = path("Display.icc");
    for (const std::string& f : {otherMonitor, lookAlike, unrelated})
        touch(f);
    Poco::File(path(kPrefix + "folder")).createDirectory();

    EXPECT_EQ(rc::CreateProfilesWithMonitorInfo(kSerial, kProduct,
                                                settingsOf({mode(0, "Mode 0"), mode(1, "Mode 1"), mode(2, "Mode 2")}),
                                                resultsOf({result(2), result(0)})),
              rc::ProfileFolderDone);
    EXPECT_TRUE(exists(modePath("Mode 0")));
    EXPECT_TRUE(exists(modePath("Mode 2")));
    EXPECT_FALSE(exists(modePath("Mode 1"))) << "an older file of this monitor goes";
    for (const std::string& f : {otherMonitor, lookAlike, unrelated})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_TRUE(Poco::File(path(kPrefix + "folder")).isDirectory());
    for (std::string m : {"Mode 0", "Mode 2"}) {
        twcommon_test::OpenedProfile p(modePath(m));
        EXPECT_NE(p.h, nullptr) << m;
        struct stat st {};
        ASSERT_EQ(stat(modePath(m).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << m;
    }
}

TEST_F(ModeProfilesTest, OnlyIndexesBelowTheModeCountAreLookedFor)
{
    EXPECT_EQ(rc::CreateProfilesWithMonitorInfo(kSerial, kProduct,
                                                settingsOf({mode(1, "One"), mode(2, "Two"), mode(3, "Three")}),
                                                resultsOf({result(1), result(2), result(3)})),
              rc::ProfileFolderDone);
    EXPECT_TRUE(exists(modePath("One")));
    EXPECT_TRUE(exists(modePath("Two")));
    EXPECT_FALSE(exists(modePath("Three")));
}

TEST_F(ModeProfilesTest, AModeThatIsOffOrHasNoPolicyGetsNoProfile)
{
    struct Case {
        const char* name;
        std::function<void(tw::ColorModeSettingsObject&)> change;
    };
    const Case cases[] = {
        {"availability 0",
         [](tw::ColorModeSettingsObject& m) {
             m.Availability = {0u, true};
         }},
        {"availability absent",
         [](tw::ColorModeSettingsObject& m) {
             m.Availability = {0u, false};
         }},
        {"no profile policy", [](tw::ColorModeSettingsObject& m) { m.ProfilePolicy.present = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw::ColorModeSettingsObject m = mode(0, "Off");
        c.change(m);
        rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf({m}), resultsOf({result(0)}));
        EXPECT_FALSE(exists(modePath("Off")));
    }
}

TEST_F(ModeProfilesTest, TheHLGSystemGammaComesFromTheModesGammaInHundredths)
{
    const std::string reference12 = path("reference-1.2.icc");
    ASSERT_EQ(tw::profile::CreateICCProfile(twcommon_test::completeData().toXMLString(true, true).c_str(),
                                            twcommon_test::policy().toXMLString(true, true).c_str(),
                                            reference12.c_str(), 1.2, false),
              0);
    tw::ColorModeSettingsObject hlg = mode(0, "HLG");
    hlg.TargetSetting.value.Gamma.value.Red.Type = "HLG";
    hlg.TargetSetting.value.Gamma.value.HLGSystemGamma = 120;
    hlg.TargetSetting.present = true;
    tw::ColorModeSettingsObject pq = mode(1, "PQ");
    pq.Type = {"Standard", true};
    pq.ParameterSetting.value.Gamma.value.Type = "Fixed";
    pq.ParameterSetting.value.Gamma.value.Fixed = "PQ";
    pq.ParameterSetting.value.Gamma.value.HLGSystemGamma = 120;
    pq.ParameterSetting.present = true;
    tw::ColorModeSettingsObject standardHlg = mode(2, "Standard HLG");
    standardHlg.Type = {"Standard", true};
    standardHlg.ParameterSetting.value.Gamma.value.Type = "Fixed";
    standardHlg.ParameterSetting.value.Gamma.value.Fixed = "HLG";
    standardHlg.ParameterSetting.value.Gamma.value.HLGSystemGamma = 120;
    standardHlg.ParameterSetting.present = true;
    rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf({hlg, pq, standardHlg}),
                                      resultsOf({result(0), result(1), result(2)}));

    const std::vector<unsigned char> expected = rawTag(reference12, cmsSigAToB0Tag);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rawTag(modePath("HLG"), cmsSigAToB0Tag), expected);
    EXPECT_EQ(rawTag(modePath("Standard HLG"), cmsSigAToB0Tag), expected);
    ASSERT_TRUE(exists(modePath("PQ")));
    EXPECT_TRUE(rawTag(modePath("PQ"), cmsSigAToB0Tag).empty()) << "PQ is written without the HLG tables";
}

TEST_F(ModeProfilesTest, TheCurrentModesProfileIsAssignedThroughACopyOfItsOwn)
{
    currentMode("Adobe RGB");
    rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf({mode(0, "Adobe RGB"), mode(1, "Other")}),
                                      resultsOf({result(0), result(1)}));
    const std::string modeFile = modePath("Adobe RGB");
    ASSERT_TRUE(exists(modeFile));
    touch(currentPath());
    ::chmod(currentPath().c_str(), 0444);

    EXPECT_EQ(rc::ApplyCurrentColorModeProfile(kSerial, kProduct), rc::ErrorCodeProfileApplied);
    EXPECT_EQ(description(currentPath()), kPrefix + "Adobe RGB_Current");
    EXPECT_EQ(description(modeFile), "RK122(10000001)_TW_Mode") << "the mode's own profile is unchanged";
    EXPECT_NE(assignments().find(modeFile), std::string::npos) << assignments();
    struct stat st {};
    ASSERT_EQ(stat(currentPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ModeProfilesTest, AMissingModeProfileWritesNothing)
{
    currentMode("Nowhere");
    const auto before = names();
    EXPECT_EQ(rc::ApplyCurrentColorModeProfile(kSerial, kProduct), rc::ErrorCodeProfileFileMissing);
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(assignments().empty());
}

TEST_F(ModeProfilesTest, KeptPathsMatchWithoutRegardToCase)
{
    touch(modePath("Kept"));
    touch(modePath("Gone"));
    std::string upper = modePath("Kept");
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(rc::RemoveExisitingProfiles(kSerial, kProduct, {upper}), rc::ProfileFolderDone);
    EXPECT_TRUE(exists(modePath("Kept")));
    EXPECT_FALSE(exists(modePath("Gone")));
}

TEST_F(ModeProfilesTest, ModeNamesFromTheServerStayInsideTheProfileFolder)
{
    const std::string outside = world_.root() + "/evil.icc";
    const std::vector<std::string> hostile = {"../../evil", "a/b", "x\ny", "..", "sub\\dir"};
    std::vector<tw::ColorModeSettingsObject> modes;
    std::vector<tw::CalibrationModeResultObject> results;
    for (unsigned i = 0; i < hostile.size(); ++i) {
        modes.push_back(mode(i, hostile[i]));
        results.push_back(result(i));
    }
    rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf(modes), resultsOf(results));
    EXPECT_FALSE(exists(outside));
    const std::set<std::string> written = names();
    for (std::string n : {".._.._evil", "a_b", "x_y", "sub_dir"})
        EXPECT_EQ(written.count(kPrefix + n + ".icc"), 1u) << n;
    EXPECT_EQ(written.size(), 4u) << "\"..\" names no file";
}

TEST_F(ModeProfilesTest, AMissingProfileFolderIsAResultNotAnException)
{
    touch(path("a file"));
    // Never set, the option would name the working folder: that is no profile folder either.
    for (const std::string& folder : {folder_ + "/missing", path("a file"), std::string()}) {
        SCOPED_TRACE(folder);
        rc::config::DetailConfig::Inst().ProfileDirectory = {folder, !folder.empty()};
        currentMode("Mode 0");
        EXPECT_EQ(rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf({mode(0, "Mode 0")}),
                                                    resultsOf({result(0)})),
                  rc::ProfileFolderUnusable);
        EXPECT_EQ(rc::RemoveExisitingProfiles(kSerial, kProduct, {}), rc::ProfileFolderUnusable);
        EXPECT_EQ(rc::ApplyCurrentColorModeProfile(kSerial, kProduct), rc::ErrorCodeProfileFileMissing);
    }
    EXPECT_FALSE(exists(folder_ + "/missing"));
    EXPECT_EQ(names(), (std::set<std::string>{"a file"}));
}

TEST_F(ModeProfilesTest, TheProfileInUseStaysWhenTheCurrentModeHasNone)
{
    currentMode("Unprofiled");
    const std::string inUse = modePath("Legacy");
    ASSERT_EQ(tw::profile::CreateICCProfile(twcommon_test::completeData().toXMLString(true, true).c_str(),
                                            twcommon_test::policy().toXMLString(true, true).c_str(), inUse.c_str(), 0.0,
                                            false),
              0);
    ASSERT_TRUE(tw::profile::ApplyICCProfileByMonitorSerialProduct(kSerial, kProduct, inUse.c_str()));
    touch(modePath("Stale"));
    rc::CreateProfilesWithMonitorInfo(kSerial, kProduct, settingsOf({mode(0, "Mode 0")}), resultsOf({result(0)}));
    EXPECT_TRUE(exists(inUse));
    EXPECT_TRUE(exists(modePath("Mode 0")));
    EXPECT_FALSE(exists(modePath("Stale")));
    EXPECT_FALSE(exists(currentPath())) << "no current-mode copy without the mode's profile";
}
