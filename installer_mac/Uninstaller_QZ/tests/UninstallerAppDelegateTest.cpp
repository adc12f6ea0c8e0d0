/*
 * Checks the uninstaller's dialogue and its trust rule by driving the delegate through string
 * streams, so that a whole session is one input string and one output string. One test runs a
 * script through the real PkexecAuthoriser; the others put RecordingAuthoriser behind the delegate
 * and compare the calls it recorded. The scripts are real files in a fresh TrustedDir, because the
 * delegate checks them on disk before it asks the authoriser for anything. Tests that need a
 * trusted script skip where TrustedDir::unusable gives a reason.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AuthoriserPort.h"
#include "EnglishTexts.h"
#include "PkexecAuthoriser.h"
#include "TrustedDir.h"
#include "UninstallScript.h"
#include "UninstallerAppDelegate.h"

namespace fs = std::filesystem;

namespace {

// Records every call; grants or refuses as told, and hands out a pipe holding what the script would print.
class RecordingAuthoriser : public AuthoriserPort {
public:
    bool create() override
    {
        calls.push_back("create");
        return true;
    }
    bool copyRights(const std::string& right, const std::string& value) override
    {
        calls.push_back("copyRights " + right + " " + value);
        // With no answer left the request is refused, so a test that sets no grants cannot reach
        // the execute step.
        return grants.empty() ? false : take();
    }
    int executeWithPrivileges(const std::string& program) override
    {
        calls.push_back("execute " + program);
        int fds[2];
        // The whole output is written before anyone reads, so it has to fit in the pipe's buffer
        // or the write would block. Closing the write end gives the reader its end of file after
        // the last byte; the read end passes to the caller, which closes it.
        if (::pipe(fds) != 0)
            return -1;
        (void)!::write(fds[1], output.data(), output.size());
        ::close(fds[1]);
        return fds[0];
    }
    int wait() override
    {
        calls.push_back("wait");
        return status;
    }
    void free() override { calls.push_back("free"); }

    std::vector<bool> grants; // one answer per request, in order
    std::string output;
    int status = 0;
    std::vector<std::string> calls;

private:
    bool take()
    {
        const bool granted = grants.front();
        grants.erase(grants.begin());
        return granted;
    }
};

void write(const std::string& path, const std::string& text, mode_t mode)
{
    // The temporary stream is closed at the end of this statement, so the text is written before
    // the mode changes. The mode needs its own chmod because the umask cuts the bits a new file
    // gets.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

} // namespace

// Gives each test its own folder, script and authoriser. RecordingAuthoriser never runs script_,
// so for most tests the file matters only for its owner, its mode and its path.
class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = dir_.file("uninstall");
        write(script_, "#!/bin/sh\necho removed\n", 0755);
    }
    // Plays one session from first message to exit and returns all it printed. Input that runs out
    // counts as Cancel, so a session ends even when its last answer leads back to the choice.
    std::string run(const std::string& input, int expectedResult = 0)
    {
        std::istringstream in(input);
        std::ostringstream out;
        UninstallerAppDelegate delegate(texts_, authoriser_, script_, in, out);
        EXPECT_EQ(delegate.run(), expectedResult);
        return out.str();
    }

    TrustedDir dir_;
    std::string script_;
    EnglishTexts texts_;
    RecordingAuthoriser authoriser_;
};

// Needs no root and so has no skip: none of these inputs reaches the trust check, which comes only
// after an uninstall click.
TEST_F(UninstallerTest, CancelOrTheEndOfInputQuitsRunningNothing)
{
    // The empty string is the end of input at the first prompt; "what" is an unknown answer that
    // brings the choice back before "c" ends it.
    for (const char* input : {"c\n", "Cancel\n", "", "what\nc\n"}) {
        SCOPED_TRACE(input);
        authoriser_.calls.clear();
        const std::string shown = run(input);
        EXPECT_EQ(shown.find(texts_.text("MessageInitial")), 0u) << shown;
        EXPECT_NE(shown.find("[U] Uninstall    [C] Cancel"), std::string::npos) << shown;
        EXPECT_TRUE(authoriser_.calls.empty());
    }
}

TEST_F(UninstallerTest, ARefusedAuthorisationRunsNothingAndAsksAgainAndAGrantedOneRunsTheScriptToItsEnd)
{
    if (!TrustedDir::unusable().empty())
        GTEST_SKIP() << TrustedDir::unusable();
    authoriser_.grants = {false, true};
    authoriser_.output = std::string(300, 'x') + "\nmore\nlast line\n";
    const std::string shown = run("u\nu\nu\n");
    const std::string right = "copyRights system.privilege.admin " + script_;
    EXPECT_EQ(authoriser_.calls, (std::vector<std::string>{"create", right, "free", "create", right,
                                                           "execute " + script_, "wait", "free"}));
    // Asked twice, then quit once the script ended: the third answer is never read.
    std::size_t asked = 0;
    // The script's output in this test holds no "> ", so it adds nothing to the count of prompts.
    for (std::size_t at = shown.find("> "); at != std::string::npos; at = shown.find("> ", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u);
    // All the script wrote is shown, and the last line says how it went.
    EXPECT_NE(shown.find(authoriser_.output), std::string::npos);
    // The closing line is 25 characters long with its newline. The output is longer than 300, so
    // neither subtraction can wrap below zero.
    EXPECT_EQ(shown.substr(shown.size() - 25), "Tintwise QZ was removed.\n") << shown.substr(shown.size() - 200);
}

TEST_F(UninstallerTest, AFailedScriptIsReportedInTheLastLineAndTheExitStatus)
{
    if (!TrustedDir::unusable().empty())
        GTEST_SKIP() << TrustedDir::unusable();
    struct Case {
        int status;
        const char* lastLine;
    };
    // A shell reports a process killed by signal 9 as 128 + 9 = 137, and the delegate prints that
    // number as it is. With -1 no number is printed, but the result is still 1.
    for (const Case& c : {Case{0, "Tintwise QZ was removed.\n"},
                          Case{2, "The removal failed: the uninstall script ended with status 2.\n"},
                          Case{128 + 9, "The removal failed: the uninstall script ended with status 137.\n"},
                          Case{-1, "The removal failed: how the uninstall script ended is not known.\n"}}) {
        SCOPED_TRACE(c.status);
        authoriser_.grants = {true};
        authoriser_.status = c.status;
        authoriser_.output = "dpkg: error processing package twqz (--purge)\n";
        const std::string shown = run("u\n", c.status == 0 ? 0 : 1);
        const std::string last = c.lastLine;
        // Stops the test on a shorter output, where the subtraction below would wrap and substr
        // would throw.
        ASSERT_GE(shown.size(), last.size());
        EXPECT_EQ(shown.substr(shown.size() - last.size()), last) << shown;
    }
}

TEST_F(UninstallerTest, AScriptThatPrintsNothingEndsTheWaitWhenItEnds)
{
    if (!TrustedDir::unusable().empty())
        GTEST_SKIP() << TrustedDir::unusable();
    authoriser_.grants = {true};
    const std::string shown = run("u\n");
    EXPECT_EQ(authoriser_.calls.back(), "free");
    EXPECT_EQ(authoriser_.calls.size(), 5u);
    EXPECT_NE(shown.find("Tintwise QZ was removed."), std::string::npos);
}

// The real pipe and process: a script that keeps writing after its first line is read to its end, so it is never
// killed by a closed pipe, and its exit status comes back.
TEST_F(UninstallerTest, PkexecAuthoriserReadsAWordyScriptToItsEndAndReturnsItsStatus)
{
    if (!TrustedDir::unusable().empty())
        GTEST_SKIP() << TrustedDir::unusable();
    const std::string authorise = dir_.file("authorise");
    // Replaces itself with the program it is given, so the script's exit status becomes its own.
    write(authorise, "#!/bin/sh\nexec \"$@\"\n", 0755);
    for (int status : {0, 3}) {
        SCOPED_TRACE(status);
        const std::string marker = dir_.file("finished");
        // A marker left by the round before would make this round pass even if its script was cut
        // short.
        fs::remove(marker);
        // The numbers 1 to 100000 with their newlines come to 588,895 bytes, far more than a pipe
        // holds by default, so the script reaches its marker only if its output is read all along.
        write(script_,
              "#!/bin/sh\necho Removing\nsleep 0.2\nseq 1 100000\necho finished > " + marker + "\nexit " +
                  std::to_string(status) + "\n",
              0755);
        PkexecAuthoriser authoriser(authorise);
        authoriser_.calls.clear();
        std::istringstream in("u\n");
        std::ostringstream out;
        UninstallerAppDelegate delegate(texts_, authoriser, script_, in, out);
        EXPECT_EQ(delegate.run(), status == 0 ? 0 : 1);
        EXPECT_TRUE(fs::exists(marker)) << "the script did not get to its end";
        EXPECT_NE(out.str().find("\n100000\n"), std::string::npos);
        // The delegate has already called wait and free by now, so this also checks that the
        // status can still be asked for afterwards.
        EXPECT_EQ(authoriser.wait(), status);
    }
}

TEST(UninstallScriptTrust, OnlyAScriptThatItAndEveryFolderAboveItLeaveToRootIsRun)
{
    if (!TrustedDir::unusable().empty())
        GTEST_SKIP() << TrustedDir::unusable();
    // Each case spoils one thing of <dir>/opt/twqz/share/twqz/uninstall; "script" is the path handed over.
    struct Case {
        const char* what;
        // The path comes by reference, so a case can change how the script is named as well as
        // what lies on disk.
        std::function<void(const std::string& top, std::string& script)> spoil;
    };
    auto chmodAt = [](const std::string& path, mode_t mode) { ::chmod(path.c_str(), mode); };
    auto chownAt = [](const std::string& path) { (void)!::chown(path.c_str(), 1234, 1234); };
    const std::vector<Case> cases = {
        {"script writable by others", [&](auto&, auto& s) { chmodAt(s, 0757); }},
        {"script writable by its group", [&](auto&, auto& s) { chmodAt(s, 0775); }},
        {"script not root's", [&](auto&, auto& s) { chownAt(s); }},
        {"script a link",
         [](auto&, auto& s) {
             ::rename(s.c_str(), (s + ".real").c_str());
             (void)!::symlink((s + ".real").c_str(), s.c_str());
         }},
        {"script missing", [](auto&, auto& s) { ::unlink(s.c_str()); }},
        {"script a folder",
         [](auto&, auto& s) {
             ::unlink(s.c_str());
             ::mkdir(s.c_str(), 0755);
         }},
        {"its folder writable by others", [&](auto& t, auto&) { chmodAt(t + "/opt/twqz/share/twqz", 0757); }},
        {"its folder writable by its group", [&](auto& t, auto&) { chmodAt(t + "/opt/twqz/share/twqz", 0775); }},
        {"its folder not root's", [&](auto& t, auto&) { chownAt(t + "/opt/twqz/share/twqz"); }},
        {"a folder above writable by others", [&](auto& t, auto&) { chmodAt(t + "/opt/twqz", 0777); }},
        {"a folder above writable by its group", [&](auto& t, auto&) { chmodAt(t + "/opt", 0775); }},
        {"a folder above sticky and open to all", [&](auto& t, auto&) { chmodAt(t + "/opt", 01777); }},
        {"a folder above not root's", [&](auto& t, auto&) { chownAt(t + "/opt/twqz"); }},
        {"the top folder of the tree writable by others", [&](auto& t, auto&) { chmodAt(t, 0777); }},
        {"named through a linked folder",
         [](auto& t, auto& s) {
             (void)!::symlink((t + "/opt/twqz").c_str(), (t + "/linked").c_str());
             // Leads to the same untouched file, so the link in the path is the only ground for
             // refusing it.
             s = t + "/linked/share/twqz/uninstall";
         }},
        {"named with ..", [](auto& t, auto& s) { s = t + "/opt/twqz/bin/../share/twqz/uninstall"; }},
        {"named by a relative path", [](auto& t, auto& s) { s = fs::relative(s, t).string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrustedDir dir;
        fs::create_directories(dir.file("opt/twqz/share/twqz"));
        fs::create_directories(dir.file("opt/twqz/bin"));
        // The umask cuts the modes of new folders, so they are set outright. The tree then passes
        // the check below, and the later refusal can come only from what the case spoiled.
        for (const char* folder : {"opt", "opt/twqz", "opt/twqz/share", "opt/twqz/share/twqz", "opt/twqz/bin"})
            ::chmod(dir.file(folder).c_str(), 0755);
        std::string script = dir.file("opt/twqz/share/twqz/uninstall");
        write(script, "#!/bin/sh\n", 0755);
        std::string reason;
        ASSERT_TRUE(UninstallScript::trusted(script, &reason)) << reason;

        // From the tree's top, so that a relative name would find the script.
        const fs::path before = fs::current_path();
        fs::current_path(dir.path());
        c.spoil(dir.path(), script);
        EXPECT_FALSE(UninstallScript::trusted(script, &reason));
        EXPECT_FALSE(reason.empty());

        RecordingAuthoriser authoriser;
        authoriser.grants = {true};
        // The refused "u" brings the choice back, and "c" then ends the session.
        std::istringstream in("u\nc\n");
        std::ostringstream out;
        EnglishTexts texts;
        UninstallerAppDelegate(texts, authoriser, script, in, out).run();
        // Has to come before the end of the round, when dir removes the folder the process stands
        // in and the next current_path() would fail.
        fs::current_path(before);
        EXPECT_NE(out.str().find("Nothing was run: "), std::string::npos) << out.str();
        // A grant was waiting, so an empty record shows that the trust check stopped the click
        // before create.
        EXPECT_TRUE(authoriser.calls.empty());
    }
}
