/*
 * Checks the reading of a mounts table written to a temporary file, and the text printed when no
 * user session is there to start a program in.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LinuxWorkspace.h"
#include "twqz_test/TempDir.h"

TEST(LinuxWorkspace, LocalVolumesAreTheDiskFileSystemsOfTheMountsTable)
{
    twqz_test::TempDir dir;
    const std::string mounts = dir.file("mounts");
    // The stream is a temporary, closed at the end of this statement, so the whole table is on
    // disk before it is read. The last line has a single field and must be passed over.
    std::ofstream(mounts) << "/dev/vda1 / ext4 rw,relatime 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "tmpfs /run tmpfs rw 0 0\n"
                             "/dev/sdb1 /media/Second\\040Disk vfat rw 0 0\n"
                             "server:/x /net/x nfs rw 0 0\n"
                             "/dev/sdc1 /mnt/data xfs rw 0 0\n"
                             "garbage\n";
    std::ostringstream out;
    LinuxWorkspace workspace(mounts, out);
    EXPECT_EQ(workspace.mountedLocalVolumePaths(), (std::vector<std::string>{"/", "/media/Second Disk", "/mnt/data"}));
    EXPECT_TRUE(LinuxWorkspace("/missing", out).mountedLocalVolumePaths().empty());
}

TEST(LinuxWorkspace, WithoutAUserSessionTheCommandThatStartsTheApplicationIsPrinted)
{
    // In a session openFile would really try to start the program, so the test runs only without
    // one.
    if (LinuxWorkspace::inUserSession())
        GTEST_SKIP() << "runs in a user session";
    std::ostringstream out;
    EXPECT_TRUE(LinuxWorkspace("/proc/self/mounts", out).openFile("/opt/twqz/bin/twqz_ovcore"));
    EXPECT_EQ(out.str(), "Start the application with: /opt/twqz/bin/twqz_ovcore\n");
}
