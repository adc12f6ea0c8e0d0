#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AuthoriserPort.h"
#include "EnglishTexts.h"
#include "UninstallScript.h"
#include "UninstallerAppDelegate.h"
#include "twqz_test/TempDir.h"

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
        return grants.empty() ? false : take();
    }
    int executeWithPrivileges(const std::string& program) override
    {
        calls.push_back("execute " + program);
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        (void)!::write(fds[1], output.data(), output.size());
        ::close(fds[1]);
        return fds[0];
    }
    void free() override { calls.push_back("free"); }

    std::vector<bool> grants; // one answer per request, in order
    std::string output;
    std::vector<std::string> calls;

private:
    bool take()
    {
        const bool granted = grants.front();
        grants.erase(grants.begin());
        return granted;
    }
};

bool runningAsRoot() { return ::getuid() == 0; }

} // namespace

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = dir_.file("uninstall");
        std::ofstream(script_) << "#!/bin/sh\necho removed\n";
        ::chmod(script_.c_str(), 0755);
    }
    std::string run(const std::string& input)
    {
        std::istringstream in(input);
        std::ostringstream out;
        UninstallerAppDelegate delegate(texts_, authoriser_, script_, in, out);
        EXPECT_EQ(delegate.run(), 0);
        return out.str();
    }

    twqz_test::TempDir dir_;
    std::string script_;
    EnglishTexts texts_;
    RecordingAuthoriser authoriser_;
};

TEST_F(UninstallerTest, CancelOrTheEndOfInputQuitsRunningNothing)
{
    for (const char* input : {"c\n", "Cancel\n", "", "what\nc\n"}) {
        SCOPED_TRACE(input);
        authoriser_.calls.clear();
        const std::string shown = run(input);
        EXPECT_EQ(shown.find(texts_.text("MessageInitial")), 0u) << shown;
        EXPECT_NE(shown.find("[U] Uninstall    [C] Cancel"), std::string::npos) << shown;
        EXPECT_TRUE(authoriser_.calls.empty());
    }
}

TEST_F(UninstallerTest, ARefusedAuthorisationRunsNothingAndAsksAgainAndAGrantedOneRunsTheScriptOnce)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "the script must belong to root";
    authoriser_.grants = {false, true};
    authoriser_.output = std::string(300, 'x') + "\nmore\n";
    const std::string shown = run("u\nu\nu\n");
    const std::string right = "copyRights system.privilege.admin " + script_;
    EXPECT_EQ(authoriser_.calls,
              (std::vector<std::string>{"create", right, "free", "create", right, "execute " + script_, "free"}));
    // Asked twice, then quit after the first line: the third answer is never read.
    std::size_t asked = 0;
    for (std::size_t at = shown.find("> "); at != std::string::npos; at = shown.find("> ", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u);
}

TEST_F(UninstallerTest, AScriptThatPrintsNothingEndsTheWaitWhenItEnds)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "the script must belong to root";
    authoriser_.grants = {true};
    run("u\n");
    EXPECT_EQ(authoriser_.calls.back(), "free");
    EXPECT_EQ(authoriser_.calls.size(), 4u);
}

TEST_F(UninstallerTest, OnlyARootOwnedScriptOnlyRootCanChangeIsRun)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"writable by others", [](const std::string& p) { ::chmod(p.c_str(), 0757); }},
        {"writable by its group", [](const std::string& p) { ::chmod(p.c_str(), 0775); }},
        {"not root's", [](const std::string& p) { (void)!::chown(p.c_str(), 1234, 1234); }},
        {"a link",
         [](const std::string& p) {
             ::rename(p.c_str(), (p + ".real").c_str());
             (void)!::symlink((p + ".real").c_str(), p.c_str());
         }},
        {"missing", [](const std::string& p) { ::unlink(p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twqz_test::TempDir dir;
        const std::string script = dir.file("uninstall");
        std::ofstream(script) << "#!/bin/sh\n";
        ::chmod(script.c_str(), 0755);
        if (!runningAsRoot() && std::string(c.what) != "missing")
            continue;
        c.spoil(script);
        std::string reason;
        EXPECT_FALSE(UninstallScript::trusted(script, &reason));
        EXPECT_FALSE(reason.empty());

        RecordingAuthoriser authoriser;
        authoriser.grants = {true};
        std::istringstream in("u\nc\n");
        std::ostringstream out;
        UninstallerAppDelegate(texts_, authoriser, script, in, out).run();
        EXPECT_NE(out.str().find("Nothing was run: "), std::string::npos) << out.str();
        EXPECT_TRUE(authoriser.calls.empty());
    }
    // A folder others can change is refused too.
    if (runningAsRoot()) {
        ::chmod(dir_.path().c_str(), 0777);
        std::string reason;
        EXPECT_FALSE(UninstallScript::trusted(script_, &reason));
        ::chmod(dir_.path().c_str(), 0700);
        EXPECT_TRUE(UninstallScript::trusted(script_, &reason)) << reason;
    }
}
