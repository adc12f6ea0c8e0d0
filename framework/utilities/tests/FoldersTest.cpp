// Standard folders in a private home, the running module's folders, path components.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/Folders.h"

namespace {

// Repeated here because the one in Folders.cpp is local to that file.
bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every folder variable points into one private folder or is cleared.
class FoldersTest : public ::testing::Test {
protected:
    // The guards stay in env_ until the test object is destroyed, so a value set here holds for
    // the whole test.
    void set(const char* name, const std::string& value) { env_.emplace_back(new twqz_test::ScopedEnv(name, value)); }
    void SetUp() override
    {
        // An empty value is not an absolute path, so these folders fall back to their defaults and
        // settings of the machine do not leak into the tests.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "TWQZ_USER_ICC_DIR",
                                 "TWQZ_COMMON_ICC_DIR", "TWQZ_COMMON_DATA_DIR"})
            set(name, "");
        set("TWQZ_HOME", dir_.path());
        set("TMPDIR", dir_.file("tmp"));
    }

    // Declared before env_ and therefore destroyed after it: the variables are released while the
    // folder still exists.
    twqz_test::TempDir dir_;
    std::vector<std::unique_ptr<twqz_test::ScopedEnv>> env_;
};

TEST_F(FoldersTest, UserFoldersFollowTheLinuxDefaultsUnderTheHomeAndAreCreated)
{
    const std::string home = dir_.path();
    // The common ICC and data folders are left out because their defaults lie outside the private
    // home.
    const std::pair<std::string (*)(), std::string> cases[] = {
        {&vora::GetUserDirectory, home},
        {&vora::GetTemporaryDirectory, home + "/tmp"},
        {&vora::GetUserPreferencesDirectory, home + "/.config"},
        {&vora::GetUserApplicationDataDirectory, home + "/.local/share"},
        {&vora::GetDesktopDirectory, home + "/Desktop"},
        {&vora::GetUserICCProfilesDirectory, home + "/.local/share/icc"},
        {&vora::GetVORAUserDBDirectory, home + "/.local/share/VORA/db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // The call has to come before the directory check, since it is what creates the folder.
        EXPECT_EQ(c.first(), c.second);
        EXPECT_TRUE(isDirectory(c.second));
    }
}

TEST_F(FoldersTest, EachFolderMovesWithItsOneVariable)
{
    struct Case {
        const char* variable;
        std::string (*folder)();
    };
    const Case cases[] = {
        {"TWQZ_HOME", &vora::GetUserDirectory},
        {"TMPDIR", &vora::GetTemporaryDirectory},
        {"XDG_CONFIG_HOME", &vora::GetUserPreferencesDirectory},
        {"XDG_DATA_HOME", &vora::GetUserApplicationDataDirectory},
        {"XDG_DESKTOP_DIR", &vora::GetDesktopDirectory},
        {"TWQZ_USER_ICC_DIR", &vora::GetUserICCProfilesDirectory},
        {"TWQZ_COMMON_ICC_DIR", &vora::GetCommonICCProfilesDirectory},
        {"TWQZ_COMMON_DATA_DIR", &vora::GetCommonApplicationDataDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // The "moved" level is missing at first as well, so the first folder created needs two new
        // levels.
        const std::string moved = dir_.file(std::string("moved/") + c.variable);
        // The user's home is never created; the others are.
        if (std::string(c.variable) == "TWQZ_HOME")
            std::filesystem::create_directories(moved);
        // The added slash must not come back in the result, which shows that trailing separators
        // are dropped.
        twqz_test::ScopedEnv env(c.variable, moved + "/");
        EXPECT_EQ(c.folder(), moved);
        EXPECT_TRUE(isDirectory(moved));
        // A relative value is not a folder to move to.
        twqz_test::ScopedEnv relative(c.variable, "relative/path");
        // The function uses its default now. For the common folders that is a system path, which
        // may differ between machines, so the test only rules out the relative value.
        EXPECT_NE(c.folder(), "relative/path");
    }
}

TEST_F(FoldersTest, DatabaseFoldersAreCreatedLevelByLevel)
{
    set("TWQZ_COMMON_DATA_DIR", dir_.file("common"));
    // "common" does not exist yet: looking up the base folder creates it, and the database folder
    // adds two levels below.
    EXPECT_EQ(vora::GetVORADBDirectory(), dir_.file("common") + "/VORA/db");
    EXPECT_TRUE(isDirectory(dir_.file("common/VORA/db")));
    // An existing folder is kept as it is.
    std::ofstream(dir_.file("common/VORA/db/kept")) << "x";
    // All levels exist by now, so creating them fails harmlessly and the same path comes back.
    EXPECT_EQ(vora::GetVORADBDirectory(), dir_.file("common") + "/VORA/db");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("common/VORA/db/kept")));
}

TEST_F(FoldersTest, FolderThatCannotBeCreatedIsEmptyAndSoIsItsDatabaseFolder)
{
    // A plain file in the middle of the path stops creation even for root, which missing
    // permissions would not. The level "plain-file" passes as existing, then "below" fails because
    // its parent is no directory.
    std::ofstream(dir_.file("plain-file")) << "x";
    set("TWQZ_COMMON_DATA_DIR", dir_.file("plain-file/below"));
    EXPECT_EQ(vora::GetCommonApplicationDataDirectory(), "");
    // The empty base must pass through as it is; appending to it would give "/VORA/db" at the
    // root.
    EXPECT_EQ(vora::GetVORADBDirectory(), "");
    set("TWQZ_HOME", dir_.file("no-such-home"));
    EXPECT_EQ(vora::GetUserDirectory(), "");
    // With XDG_DATA_HOME cleared the data folder depends on the home, so the missing home empties
    // this one too.
    EXPECT_EQ(vora::GetVORAUserDBDirectory(), "");
}

TEST(PathTest, LastComponentPrefersTheBackslash)
{
    struct Case {
        const char* path;
        const char* last;
        const char* rest;
    };
    // In the first case the backslash wins although a slash follows it. "name" has no separator
    // and comes back whole from both functions, while "folder/" ends in one and has an empty last
    // component.
    const Case cases[] = {
        {"a/b\\c/d", "c/d", "a/b"},
        {"/usr/share/color", "color", "/usr/share"},
        {"name", "name", "name"},
        {"folder/", "", "folder"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(vora::GetLastPathComponent(c.path), c.last);
        EXPECT_EQ(vora::RemoveLastPathComponent(c.path), c.rest);
    }
}

TEST(PathTest, MakeDirectoryCreatesOneLevelOnly)
{
    twqz_test::TempDir dir;
    EXPECT_TRUE(vora::MakeDirectory(dir.file("one")));
    // An existing folder counts as failure, unlike in the folder getters, which accept it.
    EXPECT_FALSE(vora::MakeDirectory(dir.file("one")));
    // The parent "two" is missing and is not created on the way.
    EXPECT_FALSE(vora::MakeDirectory(dir.file("two/three")));
    EXPECT_TRUE(isDirectory(dir.file("one")));
}

// Runs a copy of the probe program at a given place and reads its three lines.
std::vector<std::string> probeAt(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The probe learns its place from /proc/self/exe, which names the file behind a symbolic link.
    // It therefore has to be a real copy at the wanted path.
    std::filesystem::copy_file(OVSTD_MODULE_PROBE, path, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> lines;
    // The quotes let the shell take a path with spaces; a path that contains a single quote would
    // break the command.
    FILE* out = ::popen(("'" + path + "'").c_str(), "r");
    // No lines at all make the caller's comparison fail, so a probe that cannot start does not
    // pass unnoticed.
    if (!out)
        return lines;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    ::pclose(out);
    return lines;
}

TEST(ModuleFoldersTest, BundleAndBareExecutableGiveTheirFoldersAndNames)
{
    twqz_test::TempDir dir;
    const std::string bundle = dir.file("Applications/My.Tool.app");
    // The dot inside "My.Tool" shows that only the bundle's own extension is cut from the name.
    EXPECT_EQ(probeAt(bundle + "/Contents/MacOS/My.Tool"),
              (std::vector<std::string>{bundle + "/Contents/MacOS", dir.file("Applications"), "My.Tool"}));
    // Outside a bundle the executable's folder and the module's folder are the same.
    EXPECT_EQ(probeAt(dir.file("bin/tool.x86")), (std::vector<std::string>{dir.file("bin"), dir.file("bin"), "tool"}));
    EXPECT_EQ(probeAt(dir.file("bin/plain")), (std::vector<std::string>{dir.file("bin"), dir.file("bin"), "plain"}));
}

} // namespace
