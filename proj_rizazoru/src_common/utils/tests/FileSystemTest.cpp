/*
 * Checks where the data folder is made and with which modes, and which files count as trusted: the
 * caller's own, writable by nobody else. Each test works in a TestWorld with the common folder
 * redirected through TWQZ_COMMON_DATA_DIR.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testworld/TestWorld.h"
#include "utils/FileSystem.h"

namespace {

mode_t modeOf(const std::string& path)
{
    // The mask drops the file type and keeps the permission bits. A missing path gives 0, which
    // the tests use as "does not exist".
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

TEST(FileSystemTest, DataFolderLiesUnderTheCommonFolderAndIsMadeOnlyWhenAsked)
{
    twqz_test::TestWorld world;
    const std::string common = world.setFolder("TWQZ_COMMON_DATA_DIR", "common");
    const std::string expected = common + "/VORA/Tintwise RizAzoru";

    // The call with false has to come first: after the call with true the folder exists, and the
    // check for mode 0 would prove nothing.
    EXPECT_EQ(tw::netagent::GetDefaultApplicationDataDirectory(false), expected);
    EXPECT_EQ(modeOf(expected), 0u);
    EXPECT_EQ(tw::netagent::GetDefaultApplicationDataDirectory(true), expected);
    EXPECT_EQ(modeOf(common + "/VORA"), 0755u);
    EXPECT_EQ(modeOf(expected), 0755u);
    // MakeDirectory returns false for a folder that is already there.
    EXPECT_FALSE(tw::netagent::MakeDirectory(expected));
}

TEST(FileSystemTest, NoCommonFolderGivesAnEmptyDataFolder)
{
    twqz_test::TestWorld world;
    // A plain file as the parent makes creating the folder fail even for root, whom permissions
    // alone would not stop.
    const std::string blocker = world.root() + "/plain-file";
    std::ofstream(blocker) << "x";
    world.setEnv("TWQZ_COMMON_DATA_DIR", blocker + "/below");
    EXPECT_EQ(tw::netagent::GetDefaultApplicationDataDirectory(true), "");
}

TEST(FileSystemTest, FileModesAndTrust)
{
    twqz_test::TestWorld world;
    const std::string file = world.root() + "/settings.xml";
    std::ofstream(file) << "<x/>";

    ASSERT_TRUE(tw::netagent::SetReadWriteAttributeToFile(file));
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_TRUE(tw::netagent::IsFileTrusted(file));
    ASSERT_TRUE(tw::netagent::SetOwnerOnlyAttributeToFile(file));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_TRUE(tw::netagent::IsFileTrusted(file));

    // Write permission for the group (0664), for others (0646) and for both (0666) each costs the
    // trust; reading by them, as in 0644 above, does not.
    for (mode_t loose : {0664, 0646, 0666}) {
        SCOPED_TRACE(loose);
        ASSERT_EQ(::chmod(file.c_str(), loose), 0);
        EXPECT_FALSE(tw::netagent::IsFileTrusted(file));
    }
    // Another account's file is not trusted however tight its mode; only root can make one here.
    if (::geteuid() == 0) {
        // The tight mode is restored first, so that only the changed owner can cause the refusal.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(tw::netagent::IsFileTrusted(file));
    }
    EXPECT_FALSE(tw::netagent::IsFileTrusted(world.root() + "/missing.xml"));
    EXPECT_FALSE(tw::netagent::SetReadWriteAttributeToFile(world.root() + "/missing.xml"));
}

} // namespace
