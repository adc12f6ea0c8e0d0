/*
 * Checks which temporaries get swept from a folder and which stay. The tests create temporaries or
 * plant files with chosen names, run removeStale on the folder, and compare the count it returns
 * with what is left on disk. Whether someone still holds the file decides, shown by an open
 * descriptor here and by a child process before and after it is killed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tempfile/TemporaryFile.h"
#include "twqz_test/TempDir.h"

namespace fs = std::filesystem;
using twqz::TemporaryFile;

namespace {

void touch(const std::string& path) { std::ofstream(path) << "partial"; }

} // namespace

TEST(TemporaryFile, IsMadeBesideItsTargetAndRenamedIntoPlaceWhileHeld)
{
    twqz_test::TempDir dir;
    const std::string target = dir.file("Display.icc");
    std::string name;
    const int fd = TemporaryFile::create(target, &name);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(target).parent_path());
    EXPECT_TRUE(TemporaryFile::isProfileTemporary(fs::path(name).filename().string())) << name;
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Held: a cleaner leaves it, even while the save is renaming it into place.
    EXPECT_EQ(TemporaryFile::removeStale(dir.path()), 0u);
    EXPECT_TRUE(fs::exists(name));
    ASSERT_EQ(::rename(name.c_str(), target.c_str()), 0);
    ::close(fd);
    // Nobody holds the file any more, but it now carries its final name, which is not of the
    // temporary form.
    EXPECT_EQ(TemporaryFile::removeStale(dir.path()), 0u);
    EXPECT_TRUE(fs::exists(target));
}

TEST(TemporaryFile, OnlyProfileTemporariesNobodyHoldsAreRemoved)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    // The true rows end in .icc or .icm, in either case, then a dot and six letters or digits. The
    // false rows each miss part of that, such as a seventh character, a hyphen or no name before
    // .icc.
    const Case cases[] = {
        {"Display.icc.Ab12Cd", true},  {"Display.ICM.abcdef", true},
        {"a.icc.000000", true},        {"Display.icc", false},
        {"Display.icc.tmp", false},    {"Display.icc.Ab12Cd7", false},
        {"Display.txt.Ab12Cd", false}, {".icc.Ab12Cd", false},
        {"Display.icc.Ab-2Cd", false}, {"Display.icc.tmp-Ab12Cd", false},
    };
    twqz_test::TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(TemporaryFile::isProfileTemporary(c.name), c.temporary) << c.name;
        touch(dir.file(c.name));
    }
    // A link and a folder of that form are never followed or removed.
    touch(dir.file("kept"));
    fs::create_symlink(dir.file("kept"), dir.file("Link.icc.Ab12Cd"));
    fs::create_directory(dir.file("Folder.icc.Ab12Cd"));

    // Three rows are marked true; the link and the folder match by name but are not counted.
    EXPECT_EQ(TemporaryFile::removeStale(dir.path()), 3u);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir.file(c.name)), !c.temporary) << c.name;
    EXPECT_TRUE(fs::is_symlink(dir.file("Link.icc.Ab12Cd")));
    EXPECT_TRUE(fs::exists(dir.file("kept")));
    EXPECT_TRUE(fs::is_directory(dir.file("Folder.icc.Ab12Cd")));
    EXPECT_EQ(TemporaryFile::removeStale(dir.file("missing")), 0u);
}

TEST(TemporaryFile, ATemporaryOfAKilledProcessIsStaleAndOneOfALiveProcessIsNot)
{
    twqz_test::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string name;
        // The descriptor is left open on purpose, as it is what holds the temporary while the
        // child lives.
        const char ok = TemporaryFile::create(dir.file("Display.icc"), &name) >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child has tried to create its temporary, so the first sweep cannot run too
    // early.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    EXPECT_EQ(TemporaryFile::removeStale(dir.path()), 0u);
    ::kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal; once the child is reaped its descriptors are closed too.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(TemporaryFile::removeStale(dir.path()), 1u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
