/*
 * Runs the toolkit's C functions, its result type and its dictionary look-ups against a simulated
 * display world kept in a temporary folder. The fixture points the colour-sync and ICC folders
 * into that folder, so a profile set by one call is there for the next to read. Text is fetched
 * with the null-buffer size query first. The last test starts a copied program inside a made-up
 * bundle, because the folders reported depend on where the executable lies.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lcms2.h>
#include <unistd.h>

#include "DictValue.h"
#include "Result.h"
#include "colorsync/SimColorSync.h"
#include "ozk/ozk.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/TempDir.h"

namespace cs = twqz::colorsync;

namespace {

class OzkToolkit : public ::testing::Test {
protected:
    OzkToolkit()
    {
        sim_.useFresh();
        sim_.setEnvs({{"TWQZ_COLORSYNC_DIR", dir_.file("cs")}, {"TWQZ_USER_ICC_DIR", dir_.file("icc")}});
    }

    // Writes a real sRGB profile with Little CMS under the given name and returns its full path,
    // which the tests compare with what the toolkit reports.
    std::string profile(const std::string& name)
    {
        std::string p = dir_.file(name);
        cmsHPROFILE h = cmsCreate_sRGBProfile();
        cmsSaveProfileToFile(h, p.c_str());
        cmsCloseProfile(h);
        return p;
    }

    // The profile path ozk_cm_get_profile gives, or its code as text.
    std::string profileOf(std::uint32_t display)
    {
        // Both calls lead to one return at the end, so the handle is released on failure as well
        // as on success.
        ozk_screen* s = ozk_dev_screen_create(display);
        unsigned long n = 0;
        std::int32_t rc = ozk_cm_get_profile(s, nullptr, &n);
        std::string out = "code " + std::to_string(rc);
        if (rc == OZK_OK) {
            std::vector<char> buf(n);
            rc = ozk_cm_get_profile(s, buf.data(), &n);
            out = rc == OZK_OK ? std::string(buf.data()) : "code " + std::to_string(rc);
        }
        ozk_dev_screen_release(s);
        return out;
    }

    // dir_ must stay declared before sim_: members are built in declaration order, and sim_ takes
    // dir_.path() in its initialiser.
    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
};

const std::string kFailed = "code " + std::to_string(OZK_FAILURE);

} // namespace

TEST_F(OzkToolkit, VersionWord) { EXPECT_EQ(ozk_get_version(), 0x00010000u); }

TEST_F(OzkToolkit, FindScreensGivesOneHandlePerActiveDisplay)
{
    // Display 2 gone, its monitor on none.
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    // The world is rebuilt with one display, so the count below must be 1 and its handle must
    // carry id 1.
    b.withoutDisplays().display(1, 0, 1920, 1200, true);
    b.monitorOf("10000001").set("display", "0");
    sim_.installAt(sim_.folder(), b.xml());

    ozk_screen** screens = nullptr;
    unsigned count = 0;
    ASSERT_EQ(ozk_dev_find_screens(&screens, &count), OZK_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(screens[0]->display_id, 1u);
    ozk_dev_release_screens(screens, count); // LeakSanitizer checks both are freed

    EXPECT_EQ(ozk_dev_find_screens(nullptr, &count), OZK_NULL_ARGUMENT);
    EXPECT_EQ(ozk_dev_find_screens(&screens, nullptr), OZK_NULL_ARGUMENT);
    ozk_dev_screen_release(nullptr);
}

TEST_F(OzkToolkit, SetProfileThenGetItWithTheSizeQuery)
{
    std::string path = profile("display2.icc");
    ozk_screen* s = ozk_dev_screen_create(2);
    ASSERT_EQ(ozk_cm_set_profile(s, path.c_str()), OZK_OK);

    unsigned long n = 0;
    ASSERT_EQ(ozk_cm_get_profile(s, nullptr, &n), OZK_OK);
    EXPECT_EQ(n, path.size() + 1);
    // Filled with 'x' so that the comparison holds only if the call writes the closing zero
    // itself.
    std::vector<char> buf(n, 'x');
    ASSERT_EQ(ozk_cm_get_profile(s, buf.data(), &n), OZK_OK);
    EXPECT_EQ(std::string(buf.data()), path);
    EXPECT_EQ(n, path.size() + 1);
    // n counts the closing zero, so n - 1 has room for the characters but not for it.
    unsigned long small = n - 1;
    EXPECT_EQ(ozk_cm_get_profile(s, buf.data(), &small), OZK_BUFFER_TOO_SMALL);

    EXPECT_EQ(ozk_cm_get_profile(nullptr, nullptr, &n), OZK_NULL_ARGUMENT);
    EXPECT_EQ(ozk_cm_get_profile(s, buf.data(), nullptr), OZK_NULL_ARGUMENT);
    EXPECT_EQ(ozk_cm_set_profile(s, nullptr), OZK_NULL_ARGUMENT);
    EXPECT_EQ(ozk_cm_set_profile(nullptr, path.c_str()), OZK_NULL_ARGUMENT);
    ozk_dev_screen_release(s);

    // Making a handle does not check the id, so an unknown display shows up only in the profile
    // calls.
    ozk_screen* unknown = ozk_dev_screen_create(99);
    EXPECT_EQ(ozk_cm_set_profile(unknown, path.c_str()), OZK_FAILURE);
    EXPECT_EQ(ozk_cm_get_profile(unknown, nullptr, &n), OZK_FAILURE);
    ozk_dev_screen_release(unknown);
}

TEST_F(OzkToolkit, FactoryProfileOnlyWithoutAnyCustomProfiles)
{
    cs::SimColorSync sim;
    std::string factory = profile("factory.icc"), other = profile("other.icc");
    EXPECT_EQ(profileOf(1), kFailed); // nothing assigned, no factory profile
    sim.setFactoryProfile(1, factory);
    EXPECT_EQ(profileOf(1), factory);
    // Custom profiles without an entry for the default id: no fall-back to the factory one.
    ASSERT_TRUE(sim.setCustomProfiles(*sim.displayUUID(1), {{"5", cs::DictValue::url(other)}}));
    EXPECT_EQ(profileOf(1), kFailed);
}

TEST_F(OzkToolkit, ResultsAndDictionaryLookUps)
{
    ozk::Result<std::string, ozk::Error> good(std::string("x"));
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.value(), "x");
    // A failed result still holds a default-made value; value() throws the stored error rather
    // than return it.
    ozk::Result<ozk::Void, ozk::Error> bad(ozk::Error(OZK_FAILURE));
    EXPECT_FALSE(bad.ok());
    try {
        bad.value();
        ADD_FAILURE() << "no throw";
    } catch (const ozk::Error& e) {
        EXPECT_EQ(e.code(), OZK_FAILURE);
    }

    // The key "t" stands at both levels with different texts, so the nested look-up shows that it
    // read the inner dictionary.
    cs::Dictionary d{{"t", cs::DictValue::text("a")},
                     {"u", cs::DictValue::url("/p")},
                     {"d", cs::DictValue::dict({{"t", cs::DictValue::text("b")}})}};
    using ozk::util::cfdict_get_value;
    EXPECT_EQ(cfdict_get_value<std::string>(d, "t"), "a");
    EXPECT_FALSE(cfdict_get_value<std::string>(d, "u"));
    EXPECT_EQ(cfdict_get_value<cs::Url>(d, "u")->path, "/p");
    EXPECT_FALSE(cfdict_get_value<cs::Url>(d, "t"));
    EXPECT_EQ(cfdict_get_value<std::string>(*cfdict_get_value<cs::Dictionary>(d, "d"), "t"), "b");
    EXPECT_FALSE(cfdict_get_value<cs::Dictionary>(d, "missing"));
}

TEST_F(OzkToolkit, FoldersOfABareExecutableAndOfOneInABundle)
{
    unsigned long n = 0;
    ASSERT_EQ(ozk_fs_get_executable_dir(nullptr, &n), OZK_OK);
    std::vector<char> buf(n);
    unsigned long tooSmall = n - 1;
    EXPECT_EQ(ozk_fs_get_executable_dir(buf.data(), &tooSmall), OZK_BUFFER_TOO_SMALL);
    ASSERT_EQ(ozk_fs_get_executable_dir(buf.data(), &n), OZK_OK);
    std::string exeDir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(std::string(buf.data()), exeDir);
    EXPECT_EQ(ozk_fs_get_executable_dir(buf.data(), nullptr), OZK_NULL_ARGUMENT);
    EXPECT_EQ(ozk_fs_get_app_bundle_dir(nullptr, nullptr), OZK_NULL_ARGUMENT);

    std::string macos = dir_.file("Apps/Tool.app/Contents/MacOS");
    std::filesystem::create_directories(macos);
    // The probe has to run as a process of its own from inside the bundle, since /proc/self/exe
    // names the process that reads it.
    std::filesystem::copy_file(OZK_PROBE, macos + "/Tool");
    FILE* p = ::popen((macos + "/Tool").c_str(), "r");
    ASSERT_TRUE(p);
    char line[4096];
    std::string out;
    while (std::fgets(line, sizeof line, p))
        out += line;
    // The probe exits with 1 or 2 when a folder call fails, so a zero status means that its size
    // queries and reads succeeded.
    ASSERT_EQ(::pclose(p), 0) << out;
    // The second line is Apps, not Tool.app: the bundle URL ends in Tool.app and the export cuts
    // its last component.
    EXPECT_EQ(out, macos + "\n" + dir_.file("Apps") + "\n");
}
