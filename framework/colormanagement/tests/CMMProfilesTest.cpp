/*
 * Exercises the listing and removal of profiles in the user and system folders, the naming of
 * colour modules by signature, and the number separators of the C locale. The fixture starts each
 * test with fresh folders, so the exact counts and positions depend on the files the test writes
 * itself. User profiles are listed before system ones.
 */
#include <cstring>
#include <filesystem>
#include <fstream>

#include "CMMFixture.h"
#include "TestProfiles.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"

namespace fs = std::filesystem;

using CMMProfiles = CMMFixture;

TEST_F(CMMProfiles, ModuleNamesBySignature)
{
    // An unknown signature is spelled from its high byte down: 0x61626364 gives 61 'a', 62 'b', 63
    // 'c', 64 'd'.
    struct Case {
        unsigned sig;
        const char* name;
    } cases[] = {
        {0x6170706Cu, "Apple CMM"},      // 'appl'
        {0x6C636D73u, "Little CMS CMM"}, // 'lcms'
        {0x46462020u, "Fuji Film CMM"},  // 'FF  '
        {0x61626364u, "abcd"},           // unknown
        {0x61620064u, "ab"},             // a zero byte ends the text
    };
    for (const auto& c : cases)
        EXPECT_EQ(vora::GetCMMName(c.sig), c.name) << std::hex << c.sig;

    ASSERT_EQ(vora::CMMGetCMMCount(), 1u);
    vora::CMMCMMInfo info[2];
    // The nonzero filling means that a zero found at name[35] was written by the call.
    std::memset(info, 0x55, sizeof info);
    // The result is 0 although an entry was filled, so it is not a number of entries as in
    // CMMGetProfilePaths.
    EXPECT_EQ(vora::CMMGetCMMs(info, 2), 0u);
    EXPECT_EQ(info[0].signature, 0x6C636D73u);
    EXPECT_STREQ(info[0].name, "Little CMS CMM");
    EXPECT_EQ(info[0].name[35], 0);
}

TEST_F(CMMProfiles, PathsFillAtMostMaxEntriesAndSkipLongOnes)
{
    for (int i = 0; i < 5; ++i)
        twqz_test_icc::writeSRGB(userFolder() + "/p" + std::to_string(i) + ".icc");
    EXPECT_EQ(vora::CMMGetProfileCount(), 5u);
    vora::CMMProfilePath paths[5];
    // Zeroed so that a still empty paths[2] shows the call stopped at the limit of 2.
    std::memset(paths, 0, sizeof paths);
    ASSERT_EQ(vora::CMMGetProfilePaths(paths, 2), 2u);
    EXPECT_EQ(std::string(paths[0].path), userFolder() + "/p0.icc");
    EXPECT_EQ(std::string(paths[1].path), userFolder() + "/p1.icc");
    EXPECT_EQ(paths[2].path[0], 0);

    // A path of 512 characters or more does not fit an entry and uses none.
    std::string deep = systemFolder();
    // Each round adds 101 characters, which passes 520 in total while each added folder name stays
    // at 100, short enough for the file system.
    while (deep.size() < 520)
        deep += "/" + std::string(100, 'd');
    fs::create_directories(deep);
    twqz_test_icc::writeSRGB(deep + "/long.icc");
    twqz_test_icc::writeSRGB(systemFolder() + "/z.icc");
    // The count includes long.icc, the listing does not: 5 user files, long.icc and z.icc make 7,
    // of which 6 are returned. The count is enough to size the array, but the returned number says
    // how many entries are filled.
    EXPECT_EQ(vora::CMMGetProfileCount(), 7u);
    vora::CMMProfilePath all[7];
    ASSERT_EQ(vora::CMMGetProfilePaths(all, 7), 6u);
    EXPECT_EQ(std::string(all[5].path), systemFolder() + "/z.icc");
}

TEST_F(CMMProfiles, RemoveDeletesOnlyRegularFilesInTheProfileFolders)
{
    vora::CMMGetProfileCount(); // creates the user folder
    std::string inUser = userFolder() + "/mine.icc", inSystem = systemFolder() + "/sys.icc";
    std::string outside = srgb("outside.icc");
    twqz_test_icc::writeSRGB(inUser);
    twqz_test_icc::writeSRGB(inSystem);
    fs::create_symlink(outside, userFolder() + "/link.icc");
    fs::create_directories(userFolder() + "/folder.icc");

    struct Case {
        std::string path;
        const char* why;
    } refused[] = {
        {outside, "a file outside the folders"},
        {userFolder() + "/../outside.icc", "a path that climbs out of the folder"},
        {userFolder() + "/link.icc", "a link, even inside the folder"},
        {userFolder() + "/folder.icc", "a folder"},
        {userFolder() + "/missing.icc", "no file"},
        {userFolder(), "the folder itself"},
        {"", "an empty path"},
    };
    for (const auto& c : refused)
        EXPECT_CODE(vora::kErrorGeneral, vora::CMMRemoveProfile("1", c.path.c_str())) << c.why;
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMRemoveProfile("1", nullptr));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(userFolder() + "/link.icc"));

    EXPECT_CODE(vora::kErrorSuccess, vora::CMMRemoveProfile("1", inUser.c_str()));
    EXPECT_FALSE(fs::exists(inUser));
    // Dots alone are no reason to refuse. This path leaves the user folder but ends in the system
    // folder, and where it ends is what counts.
    std::string viaDots = userFolder() + "/../system-icc/sys.icc";
    EXPECT_CODE(vora::kErrorSuccess, vora::CMMRemoveProfile("", viaDots.c_str()));
    EXPECT_FALSE(fs::exists(inSystem));
}

TEST_F(CMMProfiles, NumberSeparatorsOfTheCLocale)
{
    twqz_test::ScopedEnv all("LC_ALL", "C");
    // Both buffers start with text, so the empty grouping string cannot be a leftover.
    char decimal[10] = "x", grouping[10] = "y";
    ASSERT_TRUE(vora::GetNumberSeparators(decimal, grouping));
    EXPECT_STREQ(decimal, ".");
    EXPECT_STREQ(grouping, "");
    EXPECT_EQ(vora::CMMGetDCCState(nullptr), 0u);
    EXPECT_EQ(vora::CMMSetDCCState(1), 0u);
}
