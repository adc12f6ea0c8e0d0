/*
 * Tests the profile calls first against small shell scripts in the helper's place, then against
 * the real helper over simulated displays. The scripts let a test choose the output and exit
 * status and read back the arguments that arrived. Between them the tests cover exact passing of
 * arguments and output, the size limit of the caller's buffer, its contents after a failure, and
 * the command lines the real helper must reject.
 */
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/libtwutil.h"
#include "testworld/TestWorld.h"
#include "twqz_test/TempDir.h"
#include "utility/TWProfileHelperProcess.h"

namespace {

class FakeHelperTest : public ::testing::Test {
protected:
    // A helper program written as a script; it records its arguments, one a line.
    std::string helper(const std::string& body)
    {
        // The counter gives each script its own file, so a test can hold several at once. They
        // share one argument file, which each run overwrites, so recorded() shows the latest run.
        const std::string path = dir_.file("helper" + std::to_string(++count_));
        // The quoted "$@" keeps spaces and empty arguments intact. The stream is a temporary, so
        // the script is written out and closed before it can be run.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args() << "'\n"
                            << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string args() const { return dir_.file("args"); }
    std::string recorded() const
    {
        std::ifstream in(args());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    twqz_test::TempDir dir_;
    int count_ = 0;
};

TEST_F(FakeHelperTest, OutputArrivesWholeAndUnchanged)
{
    // The output comes in two writes that must be joined, and its final newline must survive.
    const std::string program = helper("printf '/profiles/'\nprintf 'My Display.icc\\n'\nexit 0");
    char buffer[256];
    std::strcpy(buffer, "");
    ASSERT_EQ(TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), "10000001", "RK122", buffer,
                                                                  sizeof buffer),
              1);
    EXPECT_STREQ(buffer, "/profiles/My Display.icc\n");
    // The empty buffer travels as an empty fourth argument, hence the blank line at the end.
    EXPECT_EQ(recorded(), "GetICCProfile\n10000001\nRK122\n\n");
}

TEST_F(FakeHelperTest, ArgumentsReachTheHelperAsGivenWithoutAShell)
{
    const std::string program = helper("exit 0");
    const std::string marker = dir_.file("ran");
    // A shell reading this path would split it at the space and the semicolon and run both touch
    // commands, so the marker file would appear.
    const std::string path = "/tmp/a b;$(touch " + marker + ")`touch " + marker + "`.icc";
    EXPECT_EQ(TWUTIL_ApplyProfileWithSerialWith64bitProcess(program.c_str(), "1234 5", "RK\"122'", path.c_str()), 1);
    EXPECT_EQ(recorded(), "ApplyICCProfile\n1234 5\nRK\"122'\n" + path + "\n");
    struct stat st;
    EXPECT_NE(::stat(marker.c_str(), &st), 0);
}

TEST_F(FakeHelperTest, FailuresGiveFalseAndLeaveTheBuffer)
{
    // The first case prints a usable path and then exits with 1, so output from a failed helper
    // must not reach the buffer. In the second, $$ is the script's own process id, so it ends by a
    // signal and not by an exit status.
    struct Case {
        const char* what;
        std::string program;
    } cases[] = {
        {"exit status 1", helper("printf '/p.icc'\nexit 1")},
        {"killed", helper("kill -9 $$")},
        {"missing program", dir_.file("no-such-helper")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[64];
        std::strcpy(buffer, "kept");
        EXPECT_EQ(
            TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(c.program.c_str(), "s", "p", buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "kept");
        EXPECT_EQ(TWUTIL_ApplyProfileWithSerialWith64bitProcess(c.program.c_str(), "s", "p", "/p.icc"), 0);
    }
}

TEST_F(FakeHelperTest, PathMustFitWithItsTerminator)
{
    // The buffer holds 1024 bytes: 1023 characters and the terminator fit exactly, 1024 need one
    // byte more. Length 0 is a success with an empty path.
    struct Case {
        std::size_t length;
        unsigned char expected;
    } cases[] = {{1023, 1}, {1024, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The slash counts towards the length, so 1023 means "/" and 1022 letters. For length 0
        // this script is not run; a plain "exit 0" takes its place below.
        const std::string program =
            helper("printf '%s' '/" + std::string(c.length ? c.length - 1 : 0, 'a') + "'" + (c.length ? "" : " ''"));
        std::vector<char> buffer(1024, 'z');
        // The buffer's text is sent to the helper, so it must start as an empty string. The same
        // byte shows afterwards that a failed call wrote nothing.
        buffer[0] = '\0';
        const unsigned char ok =
            c.length == 0
                ? TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(helper("exit 0").c_str(), "s", "p", buffer.data(),
                                                                      1024)
                : TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), "s", "p", buffer.data(), 1024);
        EXPECT_EQ(ok, c.expected);
        if (ok)
            EXPECT_EQ(std::strlen(buffer.data()), c.length);
        else
            EXPECT_EQ(buffer[0], '\0');
    }
}

TEST_F(FakeHelperTest, LargeOutputDoesNotBlockTheHelper)
{
    // 200000 bytes are more than a pipe holds by default on Linux (65536), so the helper would
    // hang in its write if the caller waited for its exit before reading.
    const std::string program = helper("head -c 200000 /dev/zero | tr '\\0' 'p'");
    std::vector<char> buffer(300000, '\0');
    ASSERT_EQ(TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), "s", "p", buffer.data(),
                                                                  static_cast<unsigned>(buffer.size())),
              1);
    EXPECT_EQ(std::strlen(buffer.data()), 200000u);
}

TEST_F(FakeHelperTest, OutputThatIsNotUtf8IsTheEmptyPath)
{
    // The script's printf turns \377 into the byte 0xFF, which cannot occur in UTF-8.
    const std::string program = helper("printf '/p\\377.icc'");
    char buffer[64];
    std::strcpy(buffer, "kept");
    // The call still succeeds, so the old text is replaced by the empty path and not kept as after
    // a failure.
    ASSERT_EQ(TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), "s", "p", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
}

// The real helper beside the test program, over the simulated displays.
TEST(ProfileHelperTest, AppliedProfileIsReadBack)
{
    twqz_test::TestWorld home;
    home.useFresh();
    // The real helper is a separate process, so the variables naming its folders are set before it
    // is started.
    home.setEnvs({{"TWQZ_COLORSYNC_DIR", home.root() + "/colorsync"}, {"TWQZ_HOME", home.root()}});
    const std::string profile = home.setFolder("TWQZ_USER_ICC_DIR", "icc") + "/Display 2.icc";
    // A real profile is saved because applying a file that does not exist fails. The space in its
    // name also has to survive the trip.
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(p, profile.c_str()));
    cmsCloseProfile(p);

    EXPECT_TRUE(TW_CMMApplyProfileWithSerialWith64bitProcess("10000001", "RK122", profile.c_str()));
    char buffer[1024] = "";
    ASSERT_TRUE(TW_CMMGetAppliedProfileWithSerialWith64bitProcess("10000001", "RK122", buffer, sizeof buffer));
    // Applying and reading are two runs of the helper, so the setting must have been stored
    // outside the process to come back.
    EXPECT_EQ(std::string(buffer), profile);

    // The product is a known one, so the unknown serial alone must make both calls fail.
    EXPECT_FALSE(TW_CMMApplyProfileWithSerialWith64bitProcess("99999999", "RK122", profile.c_str()));
    std::strcpy(buffer, "kept");
    EXPECT_FALSE(TW_CMMGetAppliedProfileWithSerialWith64bitProcess("99999999", "RK122", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "kept");
}

} // namespace

namespace {

TEST(ProfileHelperTest, OtherCommandLinesFail)
{
    twqz_test::TestWorld home;
    home.useFresh();
    home.setEnv("TWQZ_COLORSYNC_DIR", home.root() + "/colorsync");
    // In order: no arguments, too few, a profile file that does not exist, an unknown command and
    // one argument too many. The unknown command has the right number of arguments, so only its
    // name can reject it.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"GetICCProfile", "10000001"},
        {"ApplyICCProfile", "10000001", "RK122", "/no/such/profile.icc"},
        {"RemoveICCProfile", "10000001", "RK122", ""},
        {"GetICCProfile", "10000001", "RK122", "", "extra"},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0] + " x" + std::to_string(args.size()));
        // Runs the helper directly, because the profile functions send four arguments each time
        // and could not produce most of these lines.
        EXPECT_FALSE(twutil::runAndWait(ProfileHelperProgramPath(), args));
    }
}

} // namespace
