/*
 * Checks whole-file replacement as a caller sees it: the content, mode and group after a save, the
 * old file surviving a failed one, and leftover temporaries going with the next. Each test works
 * in its own directory and looks at the disk afterwards, in places counting entries to show that
 * nothing extra was left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tempfile/TemporaryFile.h"
#include "tempfile/WholeFile.h"
#include "twqz_test/TempDir.h"
#include "twqz_test/UnwritableFolder.h"

namespace fs = std::filesystem;
using twqz::TemporaryFile;
using twqz::WholeFile;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives 0 when the file cannot be examined. The mask keeps the setuid, setgid and sticky bits, so
// a stray one fails the comparison.
unsigned modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(WholeFile, ReplacesTheFileWithTheModeAskedForWhateverItHadBefore)
{
    struct Case {
        const char* name;
        mode_t mode;
        unsigned before; // 0: no file yet
        unsigned after;
    };
    // Fixes the process-wide mask so that the expected modes do not depend on the environment: a
    // plain create asks for 0666, and 0666 without 022 is 0644.
    const mode_t mask = ::umask(022);
    const Case cases[] = {
        {"new owner-only", 0600, 0, 0600},
        {"loose file tightened", 0600, 0666, 0600},
        {"new readable", 0644, 0, 0644},
        {"as a plain create", WholeFile::kCreateMode, 0, 0644},
        {"plain create over owner-only", WholeFile::kCreateMode, 0600, 0644},
    };
    twqz_test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("settings.xml");
        fs::remove(path);
        if (c.before) {
            // Writing over this in place without truncating would leave its tail behind the new
            // text.
            std::ofstream(path) << "old text that is longer than the new";
            // The stream's create is subject to the mask, so 0666 has to be set explicitly.
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        }
        ASSERT_TRUE(WholeFile::replace(path, std::string("new"), c.mode));
        EXPECT_EQ(readAll(path), "new");
        EXPECT_EQ(modeOf(path), c.after);
        EXPECT_EQ(WholeFile::modeOr(path, 0), c.after);
    }
    ::umask(mask);
    EXPECT_EQ(WholeFile::modeOr(dir.file("missing"), 0640), 0640u);
    // A folder gives the fallback too, not its own mode.
    EXPECT_EQ(WholeFile::modeOr(dir.path(), 0640), 0640u);
    // Only the file itself is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WholeFile, AGroupItCannotBeGivenLeavesItOwnerOnly)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("config.xml");
    ASSERT_TRUE(WholeFile::replace(path, std::string("x"), 0660, ::getegid()));
    EXPECT_EQ(modeOf(path), 0660u);
    if (::geteuid() != 0) {
        // A group the user is not in (root may give any).
        ASSERT_TRUE(WholeFile::replace(path, std::string("x"), 0660, 0));
        // The group bits are dropped, as they would otherwise open the file to a group other than
        // the one asked for.
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

TEST(WholeFile, ASaveThatCannotBeMadeSaysSoAndLeavesTheOldFile)
{
    twqz_test::TempDir dir;
    const std::string folder = dir.file("kept");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string path = folder + "/Connection.xml";
    std::ofstream(path) << "old";
    {
        twqz_test::UnwritableFolder unwritable(folder);
        // Makes sure the folder really refuses writes, since the failure expected below depends on
        // it.
        ASSERT_TRUE(unwritable.holds());
        // Cleared first, so a value seen afterwards was set during the failed replace.
        errno = 0;
        EXPECT_FALSE(WholeFile::replace(path, std::string("new"), 0600));
        EXPECT_NE(errno, 0);
    }
    EXPECT_EQ(readAll(path), "old");
    EXPECT_FALSE(WholeFile::replace(dir.file("missing/Connection.xml"), std::string("new"), 0600));
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // A folder in the file's place is not replaced.
    ASSERT_TRUE(fs::create_directory(dir.file("folder.xml")));
    EXPECT_FALSE(WholeFile::replace(dir.file("folder.xml"), std::string("new"), 0600));
    EXPECT_TRUE(fs::is_directory(dir.file("folder.xml")));
    // A path ending in a slash names no file.
    EXPECT_FALSE(WholeFile::replace(folder + "/", std::string("new"), 0600));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(WholeFile, TemporariesOfTheFileNobodyHoldsGoWithTheNextSave)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("Proxy.xml");
    // Only the first two are Proxy.xml, a dot and six letters or digits. The others have another
    // base name, a suffix of three or seven characters, or an extra leading letter.
    for (const char* name : {"Proxy.xml.Ab12Cd", "Proxy.xml.000000", "Other.xml.Ab12Cd", "Proxy.xml.new",
                             "Proxy.xml.Ab12Cd7", "xProxy.xml.Ab12Cd"})
        std::ofstream(dir.file(name)) << "partial";
    std::string heldName;
    const int held = TemporaryFile::create(path, &heldName);
    ASSERT_GE(held, 0);

    ASSERT_TRUE(WholeFile::replace(path, std::string("new"), 0644));
    EXPECT_FALSE(fs::exists(dir.file("Proxy.xml.Ab12Cd")));
    EXPECT_FALSE(fs::exists(dir.file("Proxy.xml.000000")));
    // Another file's, other names, and the one a running save holds stay.
    for (const char* name : {"Other.xml.Ab12Cd", "Proxy.xml.new", "Proxy.xml.Ab12Cd7", "xProxy.xml.Ab12Cd"})
        EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_TRUE(fs::exists(heldName));
    ::close(held);
    // Closing the descriptor made the held temporary stale, and it is the only one of this file
    // left, hence 1.
    EXPECT_EQ(TemporaryFile::removeStaleOf(path), 1u);
    EXPECT_EQ(readAll(path), "new");
}
